#include "containers/mp4/mp4_writer.h"

#include <utility>
#include <vector>

#include "containers/content_check.h"
#include "containers/mp4/mp4_chunk_offsets.h"
#include "containers/mp4/mp4_file.h"
#include "containers/mp4/mp4_free_space.h"
#include "containers/mp4/mp4_ilst_placement.h"
#include "core/messages.h"
#include "tags/mp4/item_renderer.h"

namespace tw {

namespace {

using mp4::AtomHeader;
using mp4::fourcc;

struct Patch {
    AtomHeader atom;
    Bytes bytes;
};

// The fragment atoms outside "moov" whose offsets point past the change.
Result<std::vector<Patch>> shifted_fragment_atoms(const FileImage& image, const Mp4Layout& layout, OffsetShift shift) {
    std::vector<Patch> patches;
    for (const AtomHeader& atom : layout.top_level) {
        const bool moof = atom.is(fourcc("moof"));
        if (!moof && !atom.is(fourcc("mfra"))) continue;
        if (!atom.fits_within(image.size())) continue;  // cut off at the end of the file: nothing to fix
        Bytes bytes = TW_TRY(read_whole_atom(image, atom));
        const bool changed =
            moof ? TW_TRY(shift_fragment_offsets(bytes, shift)) : TW_TRY(shift_random_access_offsets(bytes, shift));
        if (changed) patches.push_back(Patch{atom, std::move(bytes)});
    }
    return patches;
}

// Steps before anything is rendered: the file must be MP4 and have a "moov".
Result<Mp4Layout> checked_layout(const FileImage& image) {
    Mp4Layout layout = TW_TRY(scan_mp4_layout(image));
    if (!layout.begins_with_ftyp) return fail(kNoFormat);
    if (!layout.find(fourcc("moov"))) return fail(mp4::write_error(kMp4NoMoovToWrite));
    return layout;
}

// The free atoms right after "moov" at the top of the file, whole within it.
std::uint64_t free_space_after(const Mp4Layout& layout, const AtomHeader& moov, std::uint64_t file_size) {
    std::vector<AtomHeader> whole;
    for (const AtomHeader& atom : layout.top_level) {
        if (!atom.fits_within(file_size)) break;
        whole.push_back(atom);
    }
    return free_run_from(whole, moov.end()).size();
}

Result<void> place(FileImage& image, const Mp4Layout& layout, const Bytes& ilst) {
    const AtomHeader moov = *layout.find(fourcc("moov"));
    const Bytes old_moov = TW_TRY(read_whole_atom(image, moov));
    const std::uint64_t free_after = free_space_after(layout, moov, image.size());
    auto placement = TW_TRY(place_ilst_in_moov(old_moov, free_after, ilst));
    if (!placement) return {};

    std::vector<Patch> patches;
    if (placement->delta != 0) {
        const OffsetShift shift{moov.offset + placement->moved_from, placement->delta};
        TW_TRY(shift_chunk_offsets(placement->moov, shift));
        patches = TW_TRY(shifted_fragment_atoms(image, layout, shift));
    }

    // Every check is done; now the image changes. The fragment atoms keep
    // their lengths, so their offsets hold until "moov" is replaced.
    for (Patch& p : patches) TW_CHECK(image.splice(p.atom.offset, p.atom.size, std::move(p.bytes)));
    Bytes replacement = std::move(placement->moov);
    std::uint64_t replaced = moov.size;
    if (placement->free_after_moov) {
        append(replacement, *placement->free_after_moov);
        replaced += free_after;
    }
    return image.splice(moov.offset, replaced, std::move(replacement));
}

}  // namespace

Result<void> write_mp4_ilst(FileImage& image, const Bytes& ilst) {
    const Mp4Layout layout = TW_TRY(checked_layout(image));
    return place(image, layout, ilst);
}

Result<void> write_mp4_item_list(FileImage& image, const mp4::ItemList& list) {
    const Mp4Layout layout = TW_TRY(checked_layout(image));
    return place(image, layout, TW_TRY(mp4::render_item_list(list)));
}

}  // namespace tw
