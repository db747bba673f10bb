#include "generic/generic_tag.h"

#include <algorithm>

#include "core/text.h"

namespace tw {

namespace {

// Vorbis comment and APE item names are the same field in any letter case.
bool names_ignore_case(TagFormat format) { return format == TagFormat::vorbis_comments || format == TagFormat::ape; }

// Whether an item is of the key in a tag of this format.
auto item_of_key(TagFormat format, const GenericKey& key) {
    const auto* text = std::get_if<std::string>(&key);
    const bool ignoring_case = text && names_ignore_case(format);
    return [&key, text, ignoring_case](const GenericItem& item) {
        const auto* item_text = std::get_if<std::string>(&item.key);
        if (ignoring_case && item_text) return equals_ignoring_ascii_case(*item_text, *text);
        return item.key == key;
    };
}

}  // namespace

bool GenericTag::holds(const GenericKey& key) const {
    return std::any_of(items_.begin(), items_.end(), item_of_key(format_, key));
}

void GenericTag::remove(const GenericKey& key) {
    const auto matches = item_of_key(format_, key);
    added_ = std::min(added_, items_.size());  // the list may have been edited directly
    const auto added_begin = items_.end() - static_cast<std::ptrdiff_t>(added_);
    added_ -= static_cast<std::size_t>(std::count_if(added_begin, items_.end(), matches));
    std::erase_if(items_, matches);
}

bool GenericTag::add_text(const GenericKey& key, std::string text) {
    if (const auto* named = std::get_if<NamedKey>(&key); named && !has_field(format_, *named)) return false;
    remove(key);
    items_.push_back(GenericItem{key, TextValue{std::move(text)}});
    ++added_;
    return true;
}

GenericTag& editable_tag(TaggedFile& file) {
    const TagFormat primary = file.primary_format;
    auto it =
        std::find_if(file.tags.begin(), file.tags.end(), [&](const GenericTag& t) { return t.format() == primary; });
    if (it != file.tags.end()) return *it;
    if (!file.tags.empty() && file.tags.front().format() != file.seldom_read_format) return file.tags.front();
    file.tags.emplace_back(primary);
    return file.tags.back();
}

}  // namespace tw
