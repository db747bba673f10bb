#include "generic/id3v1_mapping.h"

#include "core/text.h"
#include "tags/id3v1.h"
#include "tags/id3v1_genres.h"

namespace tw {

namespace {

struct Id3v1Extras {
    Bytes record;
};

std::string text_of(const GenericTag& tag, NamedKey key) {
    for (const auto& item : tag.items())
        if (item.key == GenericKey{key})
            if (const auto* text = std::get_if<TextValue>(&item.value)) return text->text;
    return {};
}

std::optional<std::uint8_t> parse_track(std::string_view text) {
    unsigned value = 0;
    if (text.empty() || text.size() > 3) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

Result<GenericTag> id3v1_to_generic(ByteView record) {
    Id3v1Tag v1 = TW_TRY(parse_id3v1(record));
    GenericTag out(TagFormat::id3v1);
    auto add = [&](NamedKey key, const std::string& text) {
        if (!text.empty()) out.items().push_back(GenericItem{key, TextValue{text}});
    };
    add(NamedKey::title, v1.title);
    add(NamedKey::artist, v1.artist);
    add(NamedKey::album, v1.album);
    add(NamedKey::year, v1.year);
    add(NamedKey::comment, v1.comment);
    if (v1.track) add(NamedKey::track_number, std::to_string(*v1.track));
    if (auto name = id3v1_genre_name(v1.genre))
        add(NamedKey::genre, std::string(*name));
    else if (v1.genre != 255)
        add(NamedKey::genre, std::to_string(v1.genre));
    out.extras = Id3v1Extras{Bytes(record.begin(), record.end())};
    out.mark_as_read();
    return out;
}

Bytes generic_to_id3v1(const GenericTag& tag) {
    const auto* extras = std::any_cast<Id3v1Extras>(&tag.extras);
    if (extras && tag.unchanged()) return extras->record;
    Id3v1Tag v1;
    v1.title = text_of(tag, NamedKey::title);
    v1.artist = text_of(tag, NamedKey::artist);
    v1.album = text_of(tag, NamedKey::album);
    v1.year = text_of(tag, NamedKey::year);
    v1.comment = text_of(tag, NamedKey::comment);
    v1.track = parse_track(text_of(tag, NamedKey::track_number));
    std::string genre = text_of(tag, NamedKey::genre);
    v1.genre = genre.empty() ? std::uint8_t{255} : id3v1_genre_byte(genre);
    if (is_empty(v1)) return {};
    if (extras) return render_id3v1(v1, ByteView(extras->record));
    return render_id3v1(v1, std::nullopt);
}

}  // namespace tw
