#pragma once

#include <vector>

#include "generic/generic_item.h"
#include "tags/tag_format.h"

namespace tw {

struct ContainerRow;

// Where `get` reads each value in one tag format, in the order it reads
// them: the field the command writes there first, then those it clears that
// hold the same value under another name. Every one of them is cleared by
// that value's clear. In an ID3v2 tag a free-text key is a TXXX description,
// and the rating key is the POPM frame; in an MP4 item list a name is an
// item's name as mp4::item_name spells it.
struct ReadFields {
    std::vector<GenericKey> rating = {}, bpm = {}, genre = {}, tags = {};
    // Free-text names match in any letter case (Vorbis comments, APE tags).
    bool ignoring_case = false;
};

// The fields of a tag of `format` in a file of `container`: the keyword list
// of Vorbis comments is read in the order its road writes it, the comment
// road's where no container is named.
const ReadFields& read_fields(TagFormat format, const ContainerRow* container = nullptr);

}  // namespace tw
