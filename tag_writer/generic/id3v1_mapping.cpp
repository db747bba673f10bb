#include "generic/id3v1_mapping.h"

#include <string>

#include "tags/id3v1_genres.h"

namespace tw {

namespace id3v1_field {

std::string read_track(const Id3v1Tag& record) { return record.track ? std::to_string(*record.track) : std::string(); }

void store_track(Id3v1Tag& record, std::string_view text) {
    record.track = std::nullopt;
    unsigned value = 0;
    if (text.empty() || text.size() > 3) return;
    for (char c : text) {
        if (c < '0' || c > '9') return;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 255) return;
    record.track = static_cast<std::uint8_t>(value);
}

std::string read_genre(const Id3v1Tag& record) {
    if (auto name = id3v1_genre_name(record.genre)) return std::string(*name);
    if (record.genre != 255) return std::to_string(record.genre);
    return {};
}

void store_genre(Id3v1Tag& record, std::string_view text) {
    record.genre = text.empty() ? std::uint8_t{255} : id3v1_genre_byte(text);
}

}  // namespace id3v1_field

namespace {

// The first text item of the key; empty when there is none.
std::string first_text(const GenericTag& tag, NamedKey key) {
    for (const auto& item : tag.items())
        if (item.key == GenericKey{key})
            if (const auto* text = std::get_if<TextValue>(&item.value)) return text->text;
    return {};
}

}  // namespace

Result<GenericTag> id3v1_to_generic(ByteView record) {
    Id3v1Tag v1 = TW_TRY(parse_id3v1(record));
    GenericTag out(TagFormat::id3v1);
    for (const Id3v1Field& field : kId3v1Fields.rows())
        if (std::string text = field.read(v1); !text.empty())
            out.items().push_back(GenericItem{field.key, TextValue{text}});
    out.extras = Id3v1Extras{Bytes(record.begin(), record.end())};
    out.mark_as_read();
    return out;
}

Bytes generic_to_id3v1(const GenericTag& tag) {
    const auto* extras = std::get_if<Id3v1Extras>(&tag.extras);
    if (extras && tag.unchanged()) return extras->record;
    Id3v1Tag v1;
    for (const Id3v1Field& field : kId3v1Fields.rows()) field.store(v1, first_text(tag, field.key));
    if (is_empty(v1)) return {};
    if (extras) return render_id3v1(v1, ByteView(extras->record));
    return render_id3v1(v1, std::nullopt);
}

}  // namespace tw
