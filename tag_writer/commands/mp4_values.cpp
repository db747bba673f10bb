#include <string>
#include <vector>

#include "commands/read_fields.h"
#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "tags/mp4/item_name.h"

namespace tw {

namespace {

// The values of an item as text: texts as they are, integers in decimal.
std::string values_text(const mp4::Item& item) {
    std::string joined;
    for (const mp4::DataValue& value : item.values) {
        std::string one;
        if (const auto* utf8 = std::get_if<mp4::Utf8Text>(&value)) one = utf8->text;
        else if (const auto* utf16 = std::get_if<mp4::Utf16Text>(&value)) one = utf16->text;
        else if (const auto* signed_int = std::get_if<mp4::SignedInt>(&value)) one = std::to_string(signed_int->value);
        else if (const auto* unsigned_int = std::get_if<mp4::UnsignedInt>(&value))
            one = std::to_string(unsigned_int->value);
        else continue;
        if (!joined.empty()) joined.push_back('\0');
        joined += one;
    }
    return joined;
}

// The items as read, under their exact identities: the MP4 road matches
// codes and freeform names byte for byte, so "Bpm" is not "BPM" here.
std::vector<GenericItem> items_as_read(const GenericTag& tag) {
    std::vector<GenericItem> items;
    const auto* extras = std::get_if<Mp4Extras>(&tag.extras);
    if (!extras) return items;
    for (const mp4::Item& item : extras->read)
        items.push_back(GenericItem{mp4::item_name(item.identity), TextValue{values_text(item)}});
    return items;
}

}  // namespace

TrackValues mp4_values(const GenericTag& tag) {
    const std::vector<GenericItem> items = items_as_read(tag);
    TrackValues values;
    const ReadFields& fields = read_fields(TagFormat::mp4_ilst);
    values.rating = read_first(items, fields.rating, false, rating_of_text);
    values.bpm = read_first(items, fields.bpm, false, bpm_of_text);
    values.genre =
        read_first(items, fields.genre, false, [](std::string_view text) { return std::optional<std::string>(text); });
    // A podcast's keywords ("keyw") are no keyword list of the user's.
    values.tags = keyword_list_of(values_of_first_key(items, fields.tags, false));
    return values;
}

}  // namespace tw
