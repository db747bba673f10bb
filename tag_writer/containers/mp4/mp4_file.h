#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/byte_source.h"
#include "core/result.h"
#include "tags/mp4/atom.h"
#include "tags/mp4/item_list.h"

namespace tw {

// The top-level atoms of an MP4 file, found from their headers alone: the
// audio in "mdat" is never read.
struct Mp4Layout {
    std::vector<mp4::AtomHeader> top_level;  // offsets in the file
    bool begins_with_ftyp = false;
    const mp4::AtomHeader* find(const mp4::FourCC& name) const { return mp4::find_child(top_level, name); }
};
// An atom that runs past the end of the file ends the list (a cut-off file
// keeps what lies before it). A file whose first atom is not "ftyp" is not
// walked at all.
Result<Mp4Layout> scan_mp4_layout(const ByteSource& file);

// A whole top-level atom, header included: "moov", or one of the small
// fragment atoms. Refuses an abnormally large one; "mdat" is never read.
Result<Bytes> read_whole_atom(const ByteSource& file, const mp4::AtomHeader& atom);

// Where the item list sits in a "moov" held in memory (offsets relative to
// the start of the moov bytes): moov > udta > meta > ilst.
struct ItemListPath {
    mp4::AtomHeader moov;
    std::vector<mp4::AtomHeader> moov_children;
    std::optional<mp4::AtomHeader> udta;  // the first "udta" of moov
    std::vector<mp4::AtomHeader> udta_children;
    std::optional<mp4::AtomHeader> meta;    // the first "meta" of udta
    std::uint64_t meta_children_begin = 0;  // after the version and flags of a full "meta"
    std::vector<mp4::AtomHeader> meta_children;
    std::optional<std::size_t> ilst;  // index in meta_children of the last "ilst"
};
Result<ItemListPath> locate_item_list(ByteView moov);

// What the MP4 reader takes from a file: its item list, if it has one.
// Fails, with the container's read error, on a file that is not MP4.
struct Mp4File {
    std::optional<mp4::ItemList> items;
};
Result<Mp4File> read_mp4_file(const ByteSource& file);

}  // namespace tw
