#include "commands/read_fields.h"

#include <algorithm>
#include <string>
#include <utility>

#include "containers/container_row.h"

namespace tw {

namespace {

GenericKey itunes_named(std::string_view name) { return "----:com.apple.iTunes:" + std::string(name); }

// Our POPM frame and rating texts, then another player's POPM frame (read
// last, see id3v2_values); the MPEG road writes "TAGS", the generic road the
// iTunes name. A podcast's keywords (TKWD) are no keyword list of the user's.
const ReadFields& id3v2_fields() {
    static const ReadFields fields{
        .rating = {NamedKey::rating, std::string("RATING"), itunes_named("RATING")},
        .bpm = {NamedKey::integer_bpm, std::string("BPM"), itunes_named("BPM")},
        .genre = {NamedKey::genre, std::string("GENRE")},
        .tags = {std::string("TAGS"), itunes_named("TAGS"), std::string("TAG"), std::string("KEYWORDS"),
                 itunes_named("TAG"), itunes_named("KEYWORDS")},
    };
    return fields;
}

// Codes and freeform names match byte for byte on the MP4 road, so "Bpm" is
// not "BPM"; an old numeric "gnre" item reads as a "\xC2\xA9gen" text item.
const ReadFields& mp4_fields() {
    static const ReadFields fields{
        .rating = {std::string("rate"), itunes_named("RATING")},
        .bpm = {std::string("tmpo"), itunes_named("BPM")},
        .genre = {std::string("\xC2\xA9gen")},
        .tags = {itunes_named("TAGS"), itunes_named("TAG"), itunes_named("KEYWORDS")},
    };
    return fields;
}

// Whether set-tags edits the comments of the container's files on the
// comment road, or on the generic road (Speex files).
bool takes_comment_road(const ContainerRow& container) {
    const auto& extensions = container.extensions;
    return std::any_of(extensions.begin(), extensions.end(),
                       [](const Extension& e) { return e.preferred_road == Road::vorbis_comments; });
}

// set-tags writes "TAGS" into the comments it edits on the comment road (FLAC,
// Ogg Vorbis and Opus files), and the iTunes name on the generic road (a
// Speex file's). A podcast's keywords are no keyword list of the user's,
// though those files' command clears them too.
const ReadFields& vorbis_fields(const ContainerRow* container) {
    static const ReadFields fields{
        .rating = {NamedKey::rating, itunes_named("RATING")},
        .bpm = {NamedKey::bpm, itunes_named("BPM")},
        .genre = {NamedKey::genre},
        .tags = {std::string("TAGS"), itunes_named("TAGS"), std::string("TAG"), std::string("KEYWORDS"),
                 itunes_named("TAG"), itunes_named("KEYWORDS")},
        .ignoring_case = true,
    };
    static const ReadFields generic_road = [] {
        ReadFields swapped = fields;
        std::swap(swapped.tags[0], swapped.tags[1]);
        return swapped;
    }();
    return !container || takes_comment_road(*container) ? fields : generic_road;
}

// An APE tag keeps the BPM in "BPM", the rating and the list under iTunes names.
const ReadFields& ape_fields() {
    static const ReadFields fields{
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
const ReadFields& riff_info_fields() {
    static const ReadFields fields{.rating = {NamedKey::rating}, .genre = {NamedKey::genre}};
    return fields;
}

// An ID3v1 record holds a genre byte; its item reads as the byte's name, or
// as the number where the list has no name for it, which names no genre.
const ReadFields& genre_only_fields() {
    static const ReadFields fields{.genre = {NamedKey::genre}};
    return fields;
}

const ReadFields& no_fields() {
    static const ReadFields fields{};
    return fields;
}

}  // namespace

const ReadFields& read_fields(TagFormat format, const ContainerRow* container) {
    switch (format) {
        case TagFormat::id3v2: return id3v2_fields();
        case TagFormat::mp4_ilst: return mp4_fields();
        case TagFormat::vorbis_comments: return vorbis_fields(container);
        case TagFormat::ape: return ape_fields();
        case TagFormat::riff_info: return riff_info_fields();
        case TagFormat::id3v1: return genre_only_fields();
        case TagFormat::aiff_text: return no_fields();
    }
    return no_fields();
}

}  // namespace tw
