#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/bytes.h"
#include "generic/generic_item.h"
#include "tags/aiff_text.h"
#include "tags/ape_tag.h"
#include "tags/id3v2/frame.h"
#include "tags/mp4/item_list.h"
#include "tags/riff_info.h"
#include "tags/vorbis_comments.h"

namespace tw {

// What a tag's reader keeps beside the items so that its writer can put back
// what the items cannot express. One alternative per tag format.

struct Id3v2Extras {
    std::vector<id3v2::Frame> carried;  // frames that are no item, as read
    bool carried_removed = false;       // some of them since removed
};

struct Id3v1Extras {
    Bytes record;  // the 128 bytes as read
};

struct ApeExtras {
    Bytes original;  // the whole tag as read
    bool read_only = false;
    std::vector<ApeItem> read_only_items;
};

// The vendor, the pictures, and the fields exactly as read (names in their
// stored letter case).
struct VorbisExtras {
    std::string vendor;
    std::vector<Bytes> pictures;
    std::vector<VorbisField> fields;
};

// The items in file order and, for each, the generic item it became (none
// for an item carried over).
struct Mp4Extras {
    std::vector<mp4::Item> read;
    std::vector<std::optional<GenericItem>> expressed;
};

// Nothing read (std::monostate): a tag made anew. A tag read from a RIFF INFO
// list or AIFF text chunks keeps the list as read.
using TagExtras =
    std::variant<std::monostate, Id3v2Extras, Id3v1Extras, ApeExtras, VorbisExtras, Mp4Extras, RiffInfo, AiffText>;

}  // namespace tw
