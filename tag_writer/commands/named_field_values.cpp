#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "commands/read_fields.h"
#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "containers/container_row.h"
#include "generic/ape_mapping.h"
#include "tags/id3v1_genres.h"

namespace tw {

namespace {

// The tag's items; an APE tag's items flagged read-only, which the commands
// keep as they are, are held aside from them and read after them.
std::vector<GenericItem> readable_items(const GenericTag& tag) {
    std::vector<GenericItem> items = tag.items();
    if (const auto* ape = std::get_if<ApeExtras>(&tag.extras))
        for (const ApeItem& item : ape->read_only_items)
            if (item.kind == ApeItem::Kind::text)
                items.push_back(GenericItem{kApeFields.key_ignoring_case(item.key), TextValue{to_string(item.value)}});
    return items;
}

}  // namespace

TrackValues named_field_values(const GenericTag& tag, const ContainerRow& container) {
    TrackValues values;
    const ReadFields& fields = read_fields(tag.format(), &container);
    const std::vector<GenericItem> items = readable_items(tag);
    const bool ci = fields.ignoring_case;
    values.rating = read_first(items, fields.rating, ci, rating_of_text);
    values.bpm = read_first(items, fields.bpm, ci, bpm_of_text);
    const bool numbered = tag.format() == TagFormat::id3v1;
    values.genre = read_first(items, fields.genre, ci, [&](std::string_view text) -> std::optional<std::string> {
        if (numbered && !id3v1_genre_number(text)) return std::nullopt;
        return std::string(text);
    });
    values.tags = keyword_list_of(values_of_first_key(items, fields.tags, ci));
    return values;
}

}  // namespace tw
