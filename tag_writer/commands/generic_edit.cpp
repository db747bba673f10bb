#include "commands/generic_edit.h"

#include <algorithm>

#include "generic/id3v2_mapping.h"

namespace tw {

namespace {

// MP4 item lists take free-text keys that name a freeform item or a code.
bool mp4_takes_free_text(const std::string& key) {
    if (key.starts_with("----:")) return key.find(':', 5) != std::string::npos;
    return key.size() == 4;
}

}  // namespace

bool can_store(TagFormat format, const GenericKey& key) {
    if (const auto* named = std::get_if<NamedKey>(&key)) return has_field(format, *named);
    switch (format) {
        case TagFormat::id3v2:
        case TagFormat::ape:
        case TagFormat::vorbis_comments: return true;
        case TagFormat::mp4_ilst: return mp4_takes_free_text(std::get<std::string>(key));
        case TagFormat::id3v1:
        case TagFormat::riff_info:
        case TagFormat::aiff_text: return false;
    }
    return false;
}

bool store_text(GenericTag& tag, const GenericKey& key, std::string text) {
    if (!can_store(tag.format(), key)) return false;
    return tag.add_text(key, std::move(text));
}

namespace {

// An ID3v2 tag also holds the user texts it carries as frames ("TAGS").
bool holds_any(const GenericTag& tag, const std::vector<GenericKey>& keys) {
    const bool in_items = std::any_of(keys.begin(), keys.end(), [&](const GenericKey& key) { return tag.holds(key); });
    if (in_items || tag.format() != TagFormat::id3v2) return in_items;
    return std::any_of(keys.begin(), keys.end(), [&](const GenericKey& key) {
        const auto* text = std::get_if<std::string>(&key);
        return text && holds_carried_user_text(tag, *text);
    });
}

void clear_keys(GenericTag& tag, const std::vector<GenericKey>& cleared) {
    for (const GenericKey& key : cleared) {
        tag.remove(key);
        const auto* text = std::get_if<std::string>(&key);
        if (text && tag.format() == TagFormat::id3v2) remove_carried_user_text(tag, *text);
    }
}

}  // namespace

void keep_in_step(GenericTag& tag, const std::vector<GenericKey>& cleared, const StoreValue* store) {
    const bool held = holds_any(tag, cleared);
    clear_keys(tag, cleared);
    if (held && store) (*store)(tag);
}

void edit_generic_file(TaggedFile& file, const std::vector<GenericKey>& cleared, const StoreValue* store) {
    // A file without any tag gets its edited tag even on a clear, as every save of the road does.
    const GenericTag* const edited_before = &editable_tag(file);
    const auto edited_index = static_cast<std::size_t>(edited_before - file.tags.data());
    for (std::size_t i = 0; i < file.tags.size(); ++i) {
        GenericTag& tag = file.tags[i];
        // An APE tag beside the edited one is read by players of its own, and so
        // is a tag of the format the container's players seldom read (a leading
        // ID3v2 tag of a Monkey's Audio file): where it held the field, it keeps
        // showing the value the edited tag holds.
        const bool beside = tag.format() == TagFormat::ape || tag.format() == file.seldom_read_format;
        if (i != edited_index && beside) keep_in_step(tag, cleared, store);
        else clear_keys(tag, cleared);
    }
    if (!store) return;

    GenericTag& edited = file.tags[edited_index];
    if ((*store)(edited)) return;
    const TagFormat primary = file.primary_format;
    if (edited.format() == primary) return;
    // Only a file without a tag of its primary format edits another tag, so
    // this one is new; the save creates and places it as it does any tag of
    // that format in this container.
    file.tags.emplace_back(primary);
    (*store)(file.tags.back());
}

}  // namespace tw
