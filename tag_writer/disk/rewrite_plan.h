#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "disk/file_image.h"

namespace tw {

// One piece of the new file, with the place it takes there.
struct PlacedPiece {
    using Kind = FileImage::Piece::Kind;
    Kind kind = Kind::kept;
    std::uint64_t at = 0;  // offset in the new file
    std::uint64_t length = 0;
    std::uint64_t source = 0;               // kept: offset in the old file; derived: offset in the range
    const Bytes* bytes = nullptr;           // made
    const DerivedRange* derived = nullptr;  // derived

    // A kept range that the new file has where the old one had it.
    bool stays() const { return kind == Kind::kept && source == at; }
};

std::vector<PlacedPiece> place_pieces(const FileImage& image);

// A half-open byte range [start, end).
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t length() const { return end - start; }
};

// Sorts and merges overlapping or touching ranges; drops empty ones.
std::vector<ByteRange> merge_ranges(std::vector<ByteRange> ranges);
// What of `from` (merged) is not in `minus` (merged).
std::vector<ByteRange> subtract_ranges(const std::vector<ByteRange>& from, const std::vector<ByteRange>& minus);

// The folder of an absolute or relative path, and its last component.
std::string folder_of(const std::string& path);
std::string last_component(const std::string& path);

// True when `error` is the operating-system error `err` itself, with no
// context above it.
bool is_os_error(const Error& error, int err);

// A failure after which the old content could not be put back.
Error restore_failed(const Error& cause);

}  // namespace tw
