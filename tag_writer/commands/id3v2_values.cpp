#include <string>
#include <vector>

#include "commands/read_fields.h"
#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "tags/id3v2/popularimeter.h"

namespace tw {

namespace {

// The frames of the tag that hold text, as items: those the generic tag holds
// and the user-text frames it carries as read (a four-byte description such
// as "TAGS" makes no item).
std::vector<GenericItem> text_items(const GenericTag& tag, const Id3v2Extras* extras) {
    std::vector<GenericItem> items = tag.items();
    if (!extras) return items;
    for (const id3v2::Frame& frame : extras->carried) {
        if (frame.id != "TXXX") continue;
        auto description = id3v2::user_frame_description(frame);
        auto value = id3v2::user_frame_value(frame);
        if (description && value) items.push_back(GenericItem{*description, TextValue{*value}});
    }
    return items;
}

// Every POPM frame of the tag, items and carried frames alike.
std::vector<id3v2::PopularimeterContent> popularimeters(const GenericTag& tag, const Id3v2Extras* extras) {
    std::vector<id3v2::PopularimeterContent> found;
    for (const GenericItem& item : tag.items()) {
        const auto* body = std::get_if<BinaryValue>(&item.value);
        if (item.key != GenericKey{NamedKey::rating} || !body) continue;
        if (auto view = id3v2::popularimeter_of(id3v2::Frame{"POPM", 0, id3v2::RawContent{body->bytes}}))
            found.push_back(std::move(*view));
    }
    if (extras)
        for (const id3v2::Frame& frame : extras->carried)
            if (auto view = id3v2::popularimeter_of(frame)) found.push_back(std::move(*view));
    return found;
}

// Our POPM frame, then the TXXX frames of our rating text, then another
// player's POPM frame: set-rating writes the first two and clears the TXXX
// frame "RATING" in any letter case, which is read after the exact one.
std::optional<StarRating> id3v2_rating(const std::vector<id3v2::PopularimeterContent>& popms,
                                       const std::vector<GenericItem>& items, std::string_view own_owner) {
    for (const auto& popm : popms)
        if (popm.owner == own_owner)
            if (auto rating = rating_of_own_raw(popm.rating)) return rating;
    const auto& rating_keys = read_fields(TagFormat::id3v2).rating;
    const std::vector<GenericKey> texts(rating_keys.begin() + 1, rating_keys.end());
    if (auto rating = read_first(items, texts, false, rating_of_text)) return rating;
    if (auto rating = read_first(items, texts, true, rating_of_text)) return rating;
    for (const auto& popm : popms)
        if (popm.owner != own_owner)
            if (auto rating = rating_of_other_player(popm.rating)) return rating;
    return std::nullopt;
}

}  // namespace

TrackValues id3v2_values(const GenericTag& tag, std::string_view own_popm_owner) {
    const auto* extras = std::get_if<Id3v2Extras>(&tag.extras);
    const std::vector<GenericItem> items = text_items(tag, extras);
    TrackValues values;
    values.rating = id3v2_rating(popularimeters(tag, extras), items, own_popm_owner);
    const ReadFields& fields = read_fields(TagFormat::id3v2);
    values.bpm = read_first(items, fields.bpm, false, bpm_of_text);
    // TCON reads as the ID3v1 list names it; a TXXX "GENRE" as it is.
    values.genre = read_first(items, {fields.genre.front()}, false, genre_of_tcon);
    if (!values.genre)
        values.genre = read_first(items, {fields.genre.begin() + 1, fields.genre.end()}, false,
                                  [](std::string_view text) { return std::optional<std::string>(text); });
    values.tags = keyword_list_of(values_of_first_key(items, fields.tags, false));
    return values;
}

}  // namespace tw
