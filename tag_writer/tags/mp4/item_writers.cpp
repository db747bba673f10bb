#include "tags/mp4/item_writers.h"

#include "tags/mp4/genre_conversion.h"

namespace tw::mp4 {

namespace {

constexpr FourCC kRate = fourcc("rate");

Item text_item(Identity identity, std::string text) {
    return Item{std::move(identity), {Utf8Text{std::move(text)}}, {}};
}

}  // namespace

std::optional<Item> tempo_item(std::uint32_t bpm) {
    if (bpm > kMaxTempo) return std::nullopt;
    return Item{kTempo, {SignedInt{static_cast<std::int32_t>(bpm), 2}}, {}};
}

void write_mp4_bpm(std::optional<std::uint32_t> bpm, ItemList& list) {
    remove_items(list, kTempo);
    remove_items(list, mp4_freeform_ident("BPM"));
    if (!bpm) return;
    if (auto tempo = tempo_item(*bpm)) put_in(list, std::move(*tempo));
    put_in(list, text_item(mp4_freeform_ident("BPM"), std::to_string(*bpm)));
}

void write_mp4_rating(bool write, std::uint8_t raw, ItemList& list) {
    remove_items(list, kRate);
    remove_items(list, mp4_freeform_ident("RATING"));
    if (!write) return;
    put_in(list, text_item(kRate, std::to_string(raw)));
    put_in(list, text_item(mp4_freeform_ident("RATING"), std::to_string(raw)));
}

void write_mp4_genre(const std::optional<std::string>& genre, ItemList& list) {
    remove_items(list, kGenreCode);
    if (genre) put_in(list, text_item(kGenreCode, *genre));
}

void write_mp4_tags(const std::optional<std::string>& keywords, ItemList& list) {
    for (const char* name : {"TAGS", "TAG", "KEYWORDS"}) remove_items(list, mp4_freeform_ident(name));
    if (keywords) put_in(list, text_item(mp4_freeform_ident("TAGS"), *keywords));
}

}  // namespace tw::mp4
