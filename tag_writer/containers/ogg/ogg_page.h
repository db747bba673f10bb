#pragma once

#include <cstdint>
#include <vector>

#include "core/byte_source.h"
#include "core/bytes.h"
#include "core/messages.h"
#include "core/result.h"

namespace tw::ogg {

inline constexpr std::size_t kPageHeaderSize = 27;
inline constexpr std::size_t kMaxSegments = 255;
inline constexpr std::uint8_t kContinuedPacket = 0x01;
inline constexpr std::uint8_t kBeginningOfStream = 0x02;
inline constexpr std::uint8_t kEndOfStream = 0x04;
// The granule position of a page on which no packet ends.
inline constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
// Where the sequence number and the checksum sit in a page.
inline constexpr std::size_t kSequenceOffset = 18;
inline constexpr std::size_t kChecksumOffset = 22;

// The fixed header of a page and its segment table.
struct PageHeader {
    std::uint8_t header_type = 0;
    std::uint64_t granule = 0;
    std::uint32_t serial = 0;
    std::uint32_t sequence = 0;
    std::uint32_t checksum = 0;
    std::vector<std::uint8_t> lacing;

    std::size_t header_length() const { return kPageHeaderSize + lacing.size(); }
    std::uint64_t content_length() const;
    std::uint64_t total_length() const { return header_length() + content_length(); }
};

// A whole page as stored.
struct Page {
    PageHeader header;
    Bytes bytes;  // header, segment table and content
    ByteView content() const { return ByteView(bytes).subspan(header.header_length()); }
    // Whether the stored checksum is the one the page's bytes give. A page
    // that fails it was damaged after it was written (a bad download, a bad
    // sector); its structure may still be sound.
    bool checksum_matches() const;
};

// The Ogg CRC-32: polynomial 0x04C11DB7, no reflection, initial value and
// final XOR zero.
std::uint32_t crc32(ByteView data, std::uint32_t crc = 0);

// The CRC of a message followed by `zero_bytes` zero bytes, given the CRC of
// the message alone: the CRC is linear, so this is a multiplication by
// x^(8 * zero_bytes) modulo the polynomial, done in logarithmic time.
std::uint32_t crc32_append_zeros(std::uint32_t crc, std::uint64_t zero_bytes);

// The checksum of a whole stored page, its checksum field counted as zero.
std::uint32_t page_checksum(ByteView page);

// Parses the 27-byte header and the segment table at the start of `bytes`.
Result<PageHeader> parse_page_header(ByteView bytes);

// The header of the page at `offset`; the whole page must lie in the file.
Result<PageHeader> read_page_header(const ByteSource& file, std::uint64_t offset);

// The whole page at `offset`. Its structure is checked (capture pattern,
// version, a segment table and content inside the file); its checksum is
// not: a caller that relies on the page's bytes asks checksum_matches(), one
// that carries the page on as it is need not.
Result<Page> read_page(const ByteSource& file, std::uint64_t offset);

// A stored page for the header fields and the content described by the
// segment table; the checksum is computed.
Bytes render_page(const PageHeader& header, ByteView content);

}  // namespace tw::ogg
