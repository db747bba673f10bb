#pragma once

#include <functional>

#include "edit/road_table.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"
#include "tags/mp4/item_list.h"
#include "tags/vorbis_comments.h"

namespace tw {

// One command's edit of one track: what it does on each road it has a rule
// for. The generic edit is always there; a road whose edit is empty is not
// the command's, and its extensions take the generic road.
struct EditRequest {
    std::function<void(id3v2::Tag&)> mpeg_id3v2;
    // On the MPEG road, the file's APE tag as generic items, kept in step
    // with the edited ID3v2 tag.
    std::function<void(GenericTag&)> mpeg_ape;
    std::function<void(mp4::ItemList&)> mp4_items;
    std::function<void(VorbisComments&)> vorbis_comments;
    // The generic edit may ask the row for the extension (set-bpm's key does).
    std::function<void(TaggedFile&, const RoadRow&)> generic;
};

// The road an edit of the row takes: the row's own when the request has an
// edit for it, else the generic road.
Road road_of(const RoadRow& row, const EditRequest& request);

}  // namespace tw
