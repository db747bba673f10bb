#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "tags/mp4/item_list.h"

namespace tw {

// The item-list save: writes the list into the MP4 file that the image holds,
// at moov > udta > meta > ilst, and keeps the file consistent: atom sizes, and
// the absolute offsets that point past a change (chunk offsets in "moov",
// fragment base offsets in "moof", the fragment index in "mfra"). Only "moov"
// (and, when offsets move, the small fragment atoms) is read; the audio stays
// a kept range of the old file. A list whose change the free space next to it
// takes up changes only bytes of "moov" and of the free atoms right after it:
// the audio keeps its offset. Every check happens before the image changes.
Result<void> write_mp4_item_list(FileImage& image, const mp4::ItemList& list);

// The same with the "ilst" atom already rendered; empty bytes remove it.
Result<void> write_mp4_ilst(FileImage& image, const Bytes& ilst);

}  // namespace tw
