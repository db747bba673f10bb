#include "containers/mp4/mp4_chunk_offsets.h"

#include <array>
#include <limits>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "tags/mp4/atom.h"

namespace tw {

namespace {

using mp4::AtomHeader;
using mp4::fourcc;

// Atoms on the way from "moov" to the sample tables.
constexpr std::array kSampleTablePath = {fourcc("trak"), fourcc("mdia"), fourcc("minf"), fourcc("stbl")};

std::uint64_t load(const Bytes& data, std::uint64_t at, unsigned width) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v = (v << 8) | data[static_cast<std::size_t>(at) + i];
    return v;
}

void store(Bytes& data, std::uint64_t at, unsigned width, std::uint64_t v) {
    store_be(std::span(data).subspan(static_cast<std::size_t>(at), width), v, width);
}

// Shifts the `width`-byte offset at data[at]; the caller has checked it lies inside.
Result<bool> shift_field(Bytes& data, std::uint64_t at, unsigned width, OffsetShift shift) {
    const std::uint64_t old = load(data, at, width);
    if (old < shift.from) return false;
    const std::uint64_t max =
        width == 8 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << (8 * width)) - 1;
    const std::uint64_t magnitude = shift.delta < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(shift.delta)
                                                    : static_cast<std::uint64_t>(shift.delta);
    if (shift.delta < 0 ? old < magnitude : max - old < magnitude) return fail(kTooMuchData);
    store(data, at, width, shift.delta < 0 ? old - magnitude : old + magnitude);
    return true;
}

// The content of a full atom after its version and flags.
struct FullAtom {
    std::uint8_t version = 0;
    std::uint32_t flags = 0;
    std::uint64_t body = 0;  // offset of what follows the flags
    std::uint64_t end = 0;
};
Result<FullAtom> full_atom(const Bytes& data, const AtomHeader& h) {
    if (h.size - h.header_size() < 4) return fail(ErrorKind::truncated, kInvalidSize);
    const std::uint32_t word = static_cast<std::uint32_t>(load(data, h.content_offset(), 4));
    return FullAtom{static_cast<std::uint8_t>(word >> 24), word & 0xFFFFFF, h.content_offset() + 4, h.end()};
}

Result<bool> shift_table(Bytes& data, const AtomHeader& h, unsigned width, OffsetShift shift) {
    FullAtom a = TW_TRY(full_atom(data, h));
    if (a.end - a.body < 4) return fail(ErrorKind::truncated, kInvalidSize);
    const std::uint64_t count = load(data, a.body, 4);
    const std::uint64_t first = a.body + 4;
    if (count > (a.end - first) / width) return fail(ErrorKind::truncated, kInvalidSize);
    bool changed = false;
    for (std::uint64_t i = 0; i < count; ++i) changed |= TW_TRY(shift_field(data, first + i * width, width, shift));
    return changed;
}

Result<bool> shift_in_sample_tables(Bytes& data, std::uint64_t begin, std::uint64_t end, std::size_t depth,
                                    OffsetShift shift) {
    bool changed = false;
    for (const AtomHeader& child : TW_TRY(mp4::child_atoms(data, begin, end))) {
        if (depth < kSampleTablePath.size()) {
            if (child.is(kSampleTablePath[depth]))
                changed |= TW_TRY(shift_in_sample_tables(data, child.content_offset(), child.end(), depth + 1, shift));
        } else if (child.is(fourcc("stco"))) {
            changed |= TW_TRY(shift_table(data, child, 4, shift));
        } else if (child.is(fourcc("co64"))) {
            changed |= TW_TRY(shift_table(data, child, 8, shift));
        }
    }
    return changed;
}

// Calls `edit` on every grandchild named `leaf` under children named `branch`.
template <class Edit>
Result<bool> for_each_leaf(Bytes& data, const mp4::FourCC& branch, const mp4::FourCC& leaf, Edit edit) {
    AtomHeader top = TW_TRY(mp4::parse_atom_header(data, 0, data.size()));
    bool changed = false;
    for (const AtomHeader& b : TW_TRY(mp4::child_atoms(data, top.content_offset(), top.end()))) {
        if (!b.is(branch)) continue;
        for (const AtomHeader& l : TW_TRY(mp4::child_atoms(data, b.content_offset(), b.end())))
            if (l.is(leaf)) changed |= TW_TRY(edit(l));
    }
    return changed;
}

}  // namespace

Result<bool> shift_chunk_offsets(Bytes& moov, OffsetShift shift) {
    if (shift.delta == 0) return false;
    AtomHeader top = TW_TRY(mp4::parse_atom_header(moov, 0, moov.size()));
    return shift_in_sample_tables(moov, top.content_offset(), top.end(), 0, shift);
}

Result<bool> shift_fragment_offsets(Bytes& moof, OffsetShift shift) {
    if (shift.delta == 0) return false;
    return for_each_leaf(moof, fourcc("traf"), fourcc("tfhd"), [&](const AtomHeader& tfhd) -> Result<bool> {
        FullAtom a = TW_TRY(full_atom(moof, tfhd));
        if ((a.flags & 1) == 0) return false;    // no base data offset: relative to the moof
        const std::uint64_t field = a.body + 4;  // after the track ID
        if (a.end < field || a.end - field < 8) return fail(ErrorKind::truncated, kInvalidSize);
        return shift_field(moof, field, 8, shift);
    });
}

Result<bool> shift_random_access_offsets(Bytes& mfra, OffsetShift shift) {
    if (shift.delta == 0) return false;
    AtomHeader top = TW_TRY(mp4::parse_atom_header(mfra, 0, mfra.size()));
    bool changed = false;
    for (const AtomHeader& tfra : TW_TRY(mp4::child_atoms(mfra, top.content_offset(), top.end()))) {
        if (!tfra.is(fourcc("tfra"))) continue;
        FullAtom a = TW_TRY(full_atom(mfra, tfra));
        if (a.end - a.body < 12) return fail(ErrorKind::truncated, kInvalidSize);
        const auto sizes = static_cast<std::uint32_t>(load(mfra, a.body + 4, 4));
        const std::uint64_t count = load(mfra, a.body + 8, 4);
        const unsigned width = a.version == 1 ? 8 : 4;
        // time, moof offset, then the traf, trun and sample numbers in 1 to 4 bytes each.
        const std::uint64_t entry = 2u * width + ((sizes >> 4) & 3) + 1 + ((sizes >> 2) & 3) + 1 + (sizes & 3) + 1;
        const std::uint64_t first = a.body + 12;
        if (count > (a.end - first) / entry) return fail(ErrorKind::truncated, kInvalidSize);
        for (std::uint64_t i = 0; i < count; ++i)
            changed |= TW_TRY(shift_field(mfra, first + i * entry + width, width, shift));
    }
    return changed;
}

}  // namespace tw
