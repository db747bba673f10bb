#pragma once

#include <cstdint>

#include "core/bytes.h"

namespace tw::ogg {

// The most packet data one freshly built header page carries: 32 lacing
// values of 255.
inline constexpr std::size_t kMaxHeaderPageData = 8160;

// The zero bytes a comment packet carries after its data when its header
// pages are laid out anew: the preferred padding of the other tag formats,
// room for a later edit to grow the comment without moving the audio pages.
inline constexpr std::size_t kCommentRoom = 1024;

// Pages built for header packets, one stream, numbered from 0.
struct HeaderPages {
    std::uint32_t serial = 0;
    std::uint32_t count = 0;  // pages of the stream so far, the next sequence number
    Bytes bytes;
};

// Appends the pages for one packet: it starts a new page, and pages carry at
// most kMaxHeaderPageData bytes of it. The stream's first page is flagged as
// its beginning, a page that carries the rest of a packet as a continuation.
// A page on which the packet ends has granule position 0; one on which it
// does not has all bits set.
void append_packet_pages(HeaderPages& pages, ByteView packet);

}  // namespace tw::ogg
