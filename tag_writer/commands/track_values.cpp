#include "commands/track_values.h"

namespace tw {

void TrackValues::fill_from(const TrackValues& other) {
    if (!rating) rating = other.rating;
    if (!tags) tags = other.tags;
    if (!bpm) bpm = other.bpm;
    if (!genre) genre = other.genre;
}

TrackValues tag_values(const GenericTag& tag, const ContainerRow& container, std::string_view own_popm_owner) {
    switch (tag.format()) {
        case TagFormat::id3v2: return id3v2_values(tag, own_popm_owner);
        case TagFormat::mp4_ilst: return mp4_values(tag);
        case TagFormat::ape:
        case TagFormat::id3v1:
        case TagFormat::vorbis_comments:
        case TagFormat::riff_info:
        case TagFormat::aiff_text: return named_field_values(tag, container);
    }
    return {};
}

TrackValues file_values(const TaggedFile& file, const ContainerRow& container, std::string_view own_popm_owner) {
    const TagFormat primary = file.primary_format;
    TrackValues values;
    for (const GenericTag& tag : file.tags)
        if (tag.format() == primary) values.fill_from(tag_values(tag, container, own_popm_owner));
    for (const GenericTag& tag : file.tags)
        if (tag.format() != primary) values.fill_from(tag_values(tag, container, own_popm_owner));
    return values;
}

}  // namespace tw
