#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "containers/ogg/ogg_page.h"
#include "core/byte_source.h"
#include "core/result.h"

namespace tw::ogg {

// Segments of the page on which the last header packet ends that belong to
// the packets after it (a stream whose first audio packet starts on that
// page). They are kept so that rebuilding the header pages loses no audio.
struct TrailingSegments {
    std::uint8_t header_type = 0;
    std::uint64_t granule = 0;
    std::vector<std::uint8_t> lacing;
    Bytes content;
};

// The header packets at the start of an Ogg file and the pages that carry
// them. The first page's stream is the one read; pages of other streams met
// on the way are kept as they are.
struct HeaderPackets {
    std::uint32_t serial = 0;
    std::vector<Bytes> packets;       // at most the number asked for
    std::uint64_t end = 0;            // offset just after the last page read
    std::uint32_t next_sequence = 0;  // the sequence number the stream's next page should carry
    std::vector<Bytes> other_streams_pages;
    std::optional<TrailingSegments> trailing;
};

// Reads pages from offset 0 until `count` packets of the first page's stream
// are complete or the file ends; fewer packets than asked for is not an
// error here. Every page of the stream read must match its checksum (else
// kDamagedHeaderPage); pages of other streams are kept unverified.
Result<HeaderPackets> read_header_packets(const ByteSource& file, std::size_t count);

}  // namespace tw::ogg
