#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "containers/container_row.h"
#include "generic/ape_mapping.h"
#include "tags/id3v1_genres.h"

namespace tw {

namespace {

GenericKey itunes_named(std::string_view name) { return "----:com.apple.iTunes:" + std::string(name); }

// Where each value lies in a tag format whose fields go by name, in the order
// they are read: the field the command writes there first, then those it
// clears.
struct NamedFields {
    std::vector<GenericKey> rating = {}, bpm = {}, genre = {}, tags = {};
    bool ignoring_case = false;
};

// Whether set-tags edits the comments of the container's files on the
// comment road, or on the generic road (Speex files).
bool takes_comment_road(const ContainerRow& container) {
    const auto& extensions = container.extensions;
    return std::any_of(extensions.begin(), extensions.end(),
                       [](const Extension& e) { return e.preferred_road == Road::vorbis_comments; });
}

// set-tags writes "TAGS" into the comments it edits on the comment road (FLAC,
// Ogg Vorbis and Opus files), and the iTunes name on the generic road (a
// Speex file's), where it clears "TAGS" in that letter case only. A podcast's
// keywords are no keyword list of the user's, though those files' command
// clears them too.
const NamedFields& vorbis_fields(const ContainerRow& container) {
    static const NamedFields fields{
        .rating = {NamedKey::rating, itunes_named("RATING")},
        .bpm = {NamedKey::bpm, itunes_named("BPM")},
        .genre = {NamedKey::genre},
        .tags = {std::string("TAGS"), itunes_named("TAGS"), std::string("TAG"), std::string("KEYWORDS"),
                 itunes_named("TAG"), itunes_named("KEYWORDS")},
        .ignoring_case = true,
    };
    static const NamedFields generic_road = [] {
        NamedFields swapped = fields;
        std::swap(swapped.tags[0], swapped.tags[1]);
        return swapped;
    }();
    return takes_comment_road(container) ? fields : generic_road;
}

// An APE tag keeps the BPM in "BPM", the rating and the list under iTunes names.
const NamedFields& ape_fields() {
    static const NamedFields fields{
        .rating = {itunes_named("RATING"), std::string("RATING")},
        .bpm = {std::string("BPM"), itunes_named("BPM")},
        .genre = {NamedKey::genre},
        .tags = {itunes_named("TAGS"), std::string("TAGS"), std::string("TAG"), std::string("KEYWORDS"),
                 itunes_named("TAG"), itunes_named("KEYWORDS")},
        .ignoring_case = true,
    };
    return fields;
}

// RIFF INFO has fixed fields only: IRTD for the rating, IGNR for the genre.
const NamedFields& riff_info_fields() {
    static const NamedFields fields{.rating = {NamedKey::rating}, .genre = {NamedKey::genre}};
    return fields;
}

// An ID3v1 record holds a genre byte; its item reads as the byte's name, or
// as the number where the list has no name for it, which names no genre.
const NamedFields& id3v1_fields() {
    static const NamedFields fields{.genre = {NamedKey::genre}};
    return fields;
}

const NamedFields* fields_of(TagFormat format, const ContainerRow& container) {
    switch (format) {
        case TagFormat::vorbis_comments: return &vorbis_fields(container);
        case TagFormat::ape: return &ape_fields();
        case TagFormat::riff_info: return &riff_info_fields();
        case TagFormat::id3v1: return &id3v1_fields();
        case TagFormat::id3v2:
        case TagFormat::mp4_ilst:
        case TagFormat::aiff_text: return nullptr;
    }
    return nullptr;
}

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
    const NamedFields* fields = fields_of(tag.format(), container);
    if (!fields) return values;
    const std::vector<GenericItem> items = readable_items(tag);
    const bool ci = fields->ignoring_case;
    values.rating = read_first(items, fields->rating, ci, rating_of_text);
    values.bpm = read_first(items, fields->bpm, ci, bpm_of_text);
    const bool numbered = tag.format() == TagFormat::id3v1;
    values.genre = read_first(items, fields->genre, ci, [&](std::string_view text) -> std::optional<std::string> {
        if (numbered && !id3v1_genre_number(text)) return std::nullopt;
        return std::string(text);
    });
    values.tags = keyword_list_of(values_of_first_key(items, fields->tags, ci));
    return values;
}

}  // namespace tw
