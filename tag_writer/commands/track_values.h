#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/read_scales.h"
#include "generic/generic_tag.h"

namespace tw {

struct ContainerRow;

// The values the four commands write, as one track holds them: each read
// from the fields its command writes, and failing those from the fields it
// clears that hold the same value in another spelling (not a podcast's
// keywords), in that order; none where no field holds a value that reads as
// one.
struct TrackValues {
    std::optional<StarRating> rating;
    std::optional<std::string> tags;  // the keyword list, normalised as set-tags stores it
    std::optional<std::uint32_t> bpm;
    std::optional<std::string> genre;

    // Takes from `other` each value this one lacks.
    void fill_from(const TrackValues& other);
    bool operator==(const TrackValues&) const = default;
};

// The values of one tag, read as its format keeps them. `own_popm_owner` is
// the owner under which set-rating writes its POPM frames: their byte is
// read on our stars x 51 scale, another owner's on the five-step scale, and
// only where no field of ours holds a rating.
TrackValues id3v2_values(const GenericTag& tag, std::string_view own_popm_owner);
TrackValues mp4_values(const GenericTag& tag);
// Vorbis comments, APE tags, RIFF INFO lists, ID3v1 records (whose genre is
// a name only where the genre list has one for the byte), AIFF text chunks
// (which hold none of the values). The container holding the tag tells
// which of the names a command writes there.
TrackValues named_field_values(const GenericTag& tag, const ContainerRow& container);

TrackValues tag_values(const GenericTag& tag, const ContainerRow& container, std::string_view own_popm_owner);

// The values of a whole file, read as `container`: the tag of the
// container's own format first (the one the commands edit), then the others
// in the order the file holds them, each value taken from the first tag that
// has it.
TrackValues file_values(const TaggedFile& file, const ContainerRow& container, std::string_view own_popm_owner);

}  // namespace tw
