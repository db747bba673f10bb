#include "generic/vorbis_mapping.h"

#include <utility>

#include "core/text.h"

namespace tw {

namespace {

// A free-text key names the field of that name, unless it holds "=", which
// ends a field name.
std::optional<std::string> field_name_of(const GenericKey& key) {
    auto name = kVorbisFields.name_of(key);
    if (name && name->find('=') != std::string::npos) return std::nullopt;
    return name;
}

std::string value_of(const ItemValue& value) {
    if (const auto* text = std::get_if<TextValue>(&value)) return text->text;
    if (const auto* url = std::get_if<LocatorValue>(&value)) return url->url;
    return to_string(std::get<BinaryValue>(value).bytes);
}

}  // namespace

GenericTag vorbis_to_generic(const VorbisComments& block) {
    GenericTag tag(TagFormat::vorbis_comments);
    for (const VorbisField& f : block.fields) {
        ItemValue value =
            is_valid_utf8(f.value) ? ItemValue{TextValue{f.value}} : ItemValue{BinaryValue{to_bytes(f.value)}};
        tag.items().push_back(GenericItem{kVorbisFields.key_ignoring_case(f.name), std::move(value)});
    }
    tag.extras = VorbisExtras{block.vendor, block.pictures, block.fields};
    tag.mark_as_read();
    return tag;
}

VorbisComments generic_to_vorbis(const GenericTag& tag) {
    VorbisComments block;
    const auto* extras = std::get_if<VorbisExtras>(&tag.extras);
    if (extras) {
        block.vendor = extras->vendor;
        block.pictures = extras->pictures;
        if (tag.unchanged()) {
            block.fields = extras->fields;
            return block;
        }
    }
    for (const GenericItem& item : tag.items()) {
        auto name = field_name_of(item.key);
        if (!name) continue;  // no Vorbis field holds it
        block.fields.push_back(VorbisField{std::move(*name), value_of(item.value)});
    }
    return block;
}

}  // namespace tw
