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

void edit_generic_file(TaggedFile& file, const std::vector<GenericKey>& cleared, const StoreValue* store) {
    // A file without any tag gets its edited tag even on a clear, as every save of the road does.
    editable_tag(file);
    for (GenericTag& tag : file.tags)
        for (const GenericKey& key : cleared) {
            tag.remove(key);
            const auto* text = std::get_if<std::string>(&key);
            if (text && tag.format() == TagFormat::id3v2) remove_carried_user_text(tag, *text);
        }
    if (!store) return;

    GenericTag& edited = editable_tag(file);
    if ((*store)(edited)) return;
    const TagFormat primary = primary_tag_format(file.container);
    if (edited.format() == primary) return;
    // Only a file without a tag of its primary format edits another tag, so
    // this one is new; the save creates and places it as it does any tag of
    // that format in this container.
    file.tags.emplace_back(primary);
    (*store)(file.tags.back());
}

}  // namespace tw
