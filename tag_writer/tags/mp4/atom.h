#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/result.h"

namespace tw::mp4 {

// An atom name or item code: four raw bytes (the sign © is the single byte A9).
using FourCC = std::array<std::uint8_t, 4>;

// "©gen" is written "\xA9gen": four bytes.
constexpr FourCC fourcc(const char (&name)[5]) {
    return {static_cast<std::uint8_t>(name[0]), static_cast<std::uint8_t>(name[1]), static_cast<std::uint8_t>(name[2]),
            static_cast<std::uint8_t>(name[3])};
}

// The header of one atom. Offsets are relative to whatever buffer or file the
// atom was found in.
struct AtomHeader {
    // How the size is stored: 32 bits, the value 1 followed by 64 bits after
    // the name, or 0 meaning "to the end of the enclosing space". A rewritten
    // size keeps its form.
    enum class SizeForm { compact, extended, to_end };

    FourCC name{};
    std::uint64_t offset = 0;
    std::uint64_t size = 0;  // the whole atom, header included
    SizeForm form = SizeForm::compact;

    std::uint64_t header_size() const { return form == SizeForm::extended ? 16 : 8; }
    std::uint64_t content_offset() const { return offset + header_size(); }
    std::uint64_t end() const { return offset + size; }
    // Whether the atom lies within the first `total` bytes (no overflow on damaged sizes).
    bool fits_within(std::uint64_t total) const { return offset <= total && size <= total - offset; }
    bool is(const FourCC& code) const { return name == code; }
};

// Reads the header at `offset` of an atom that must end by `limit`. A size
// of 0 takes the atom to `limit`.
Result<AtomHeader> parse_atom_header(ByteView data, std::uint64_t offset, std::uint64_t limit);

// Header of an atom from its first bytes alone (8, or 16 when extended),
// with nothing known about where it must end: a size of 0 is left as 0.
Result<AtomHeader> parse_atom_header_prefix(ByteView first_bytes, std::uint64_t offset);

// The atoms that fill data[begin, end). Fewer than 8 bytes left at the end
// are not an atom (some writers end a list with a zero word) and are ignored.
Result<std::vector<AtomHeader>> child_atoms(ByteView data, std::uint64_t begin, std::uint64_t end);

// The first of `children` named `name`, or null.
const AtomHeader* find_child(const std::vector<AtomHeader>& children, const FourCC& name);

// Writes `new_size` into the size field of the atom whose header is at
// `header.offset` in `data`, in the header's own form. A size that its form
// cannot hold fails; a size "to the end" stays as it is.
Result<void> rewrite_atom_size(Bytes& data, const AtomHeader& header, std::uint64_t new_size);

// A plain atom with a 32-bit size.
Result<Bytes> make_atom(const FourCC& name, ByteView content);

// A "free" atom of `size` bytes in all, its content bytes of value 1.
Result<Bytes> make_free_atom(std::uint64_t size);

// The name in front of MP4's errors; the MP4 container's row takes it, so
// that the errors of its reader and writer read the same.
inline constexpr std::string_view kErrorName = "Mp4";

// Mp4: "{description}", the failure of a save, the description quoted with a
// backslash before each double quote inside it.
Error write_error(std::string_view description);

}  // namespace tw::mp4
