#include "generic/vorbis_mapping.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace tw {

namespace {

// What the generic tag cannot hold itself: the vendor, the pictures, and the
// fields exactly as read (names in their stored letter case).
struct VorbisExtras {
    std::string vendor;
    std::vector<Bytes> pictures;
    std::vector<VorbisField> fields;
};

using Name = std::pair<NamedKey, std::string_view>;
constexpr std::array kNames = {
    Name{NamedKey::title, "TITLE"},     Name{NamedKey::artist, "ARTIST"},
    Name{NamedKey::album, "ALBUM"},     Name{NamedKey::year, "DATE"},
    Name{NamedKey::comment, "COMMENT"}, Name{NamedKey::track_number, "TRACKNUMBER"},
    Name{NamedKey::genre, "GENRE"},     Name{NamedKey::bpm, "BPM"},
    Name{NamedKey::rating, "RATING"},
};

GenericKey key_of(const std::string& name) {
    for (auto [key, n] : kNames)
        if (equals_ignoring_ascii_case(n, name)) return key;
    return name;
}

std::optional<std::string> name_of(const GenericKey& key) {
    if (const auto* named = std::get_if<NamedKey>(&key)) {
        for (auto [k, n] : kNames)
            if (k == *named) return std::string(n);
        return std::nullopt;
    }
    const auto& text = std::get<std::string>(key);
    // "=" ends a field name; such a key cannot be a field.
    if (text.find('=') != std::string::npos) return std::nullopt;
    return text;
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
        ItemValue value = is_valid_utf8(f.value) ? ItemValue{TextValue{f.value}} : ItemValue{BinaryValue{to_bytes(f.value)}};
        tag.items().push_back(GenericItem{key_of(f.name), std::move(value)});
    }
    tag.extras = VorbisExtras{block.vendor, block.pictures, block.fields};
    tag.mark_as_read();
    return tag;
}

VorbisComments generic_to_vorbis(const GenericTag& tag) {
    VorbisComments block;
    const auto* extras = std::any_cast<VorbisExtras>(&tag.extras);
    if (extras) {
        block.vendor = extras->vendor;
        block.pictures = extras->pictures;
        if (tag.unchanged()) {
            block.fields = extras->fields;
            return block;
        }
    }
    for (const GenericItem& item : tag.items()) {
        auto name = name_of(item.key);
        if (!name) continue;  // no Vorbis field holds it
        block.fields.push_back(VorbisField{std::move(*name), value_of(item.value)});
    }
    return block;
}

}  // namespace tw
