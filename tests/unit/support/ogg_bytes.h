// Ogg streams laid out page by page as a test describes them, the pages and
// packets read back from bytes, and the header packets of the three codecs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "containers/ogg/ogg_packets.h"
#include "containers/ogg/ogg_page.h"
#include "core/byte_source.h"
#include "support/vorbis_bytes.h"

namespace tw::testing {

// Header packets of the three codecs.
inline Bytes vorbis_id() {
    // 30 bytes: the packet's 7-byte signature, then 23 of 1. (Built in place:
    // g++ 12 takes the signature plus 23 bytes, inlined here, for a read past
    // the signature's end.)
    Bytes packet(30, 1);
    const std::string_view signature("\x01vorbis", 7);
    std::copy(signature.begin(), signature.end(), packet.begin());
    return packet;
}
inline Bytes vorbis_comment(std::string_view vendor, const std::vector<std::string>& fields) {
    return B(std::string_view("\x03vorbis", 7)) + comment_body(vendor, fields) + Bytes{1};
}
inline Bytes vorbis_setup() { return B(std::string_view("\x05vorbis", 7)) + pattern(3000, 5); }
inline Bytes opus_head() { return B("OpusHead") + Bytes(11, 1); }
inline Bytes opus_tags(std::string_view vendor, const std::vector<std::string>& fields) {
    return B("OpusTags") + comment_body(vendor, fields);
}
inline Bytes speex_header() { return B("Speex   ") + Bytes(72, 1); }

inline constexpr std::uint32_t kSerial = 0x1234;
inline constexpr std::uint32_t kOtherSerial = 0x9999;

// A page as a test lays it out: pieces of packets, each ending its packet or
// not; the segment table, sequence numbers and continuation flags follow.
struct Piece {
    Bytes data;
    bool ends = true;
};
struct PageLayout {
    std::vector<Piece> pieces;
    std::uint64_t granule = 0;
    std::uint8_t flags = 0;  // beginning or end of stream
    std::uint32_t serial = kSerial;
};

inline Bytes stream(const std::vector<PageLayout>& pages) {
    std::map<std::uint32_t, std::uint32_t> sequence;
    std::map<std::uint32_t, bool> open_packet;
    Bytes out;
    for (const PageLayout& layout : pages) {
        ogg::PageHeader h;
        h.serial = layout.serial;
        h.sequence = sequence[layout.serial]++;
        h.granule = layout.granule;
        h.header_type =
            static_cast<std::uint8_t>(layout.flags | (open_packet[layout.serial] ? ogg::kContinuedPacket : 0));
        Bytes content;
        for (const Piece& p : layout.pieces) {
            h.lacing.insert(h.lacing.end(), p.data.size() / 255, 255);
            if (p.ends) h.lacing.push_back(static_cast<std::uint8_t>(p.data.size() % 255));
            content = content + p.data;
        }
        open_packet[layout.serial] = !layout.pieces.back().ends;
        out = out + ogg::render_page(h, content);
    }
    return out;
}

struct StoredPage {
    ogg::PageHeader header;
    Bytes content;
    bool checksum_ok;
    std::uint32_t wrong_by;  // the stored checksum XOR the right one: 0 on a sound page
};
inline std::vector<StoredPage> pages_of(const Bytes& file) {
    MemorySource src(file);
    std::vector<StoredPage> out;
    std::uint64_t at = 0;
    while (at < file.size()) {
        auto h = ogg::read_page_header(src, at);
        EXPECT_TRUE(h) << "page at " << at;
        if (!h) break;
        Bytes whole = *src.read_exact(at, h->total_length(), "short");
        out.push_back({*h, Bytes(whole.begin() + static_cast<std::ptrdiff_t>(h->header_length()), whole.end()),
                       ogg::page_checksum(whole) == h->checksum, ogg::page_checksum(whole) ^ h->checksum});
        at += h->total_length();
    }
    return out;
}
// Every packet of the first stream.
inline std::vector<Bytes> packets_of(const Bytes& file) {
    MemorySource src(file);
    return ogg::read_header_packets(src, 1000)->packets;
}

// Audio pages: one packet each, the last flagged end of stream.
inline std::vector<PageLayout> audio_pages(std::size_t n, std::uint32_t serial = kSerial) {
    std::vector<PageLayout> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({{{pattern(400 + i, static_cast<std::uint8_t>(i))}},
                       1000 * (i + 1),
                       static_cast<std::uint8_t>(i + 1 == n ? ogg::kEndOfStream : 0),
                       serial});
    return out;
}
inline std::vector<PageLayout> with_audio(std::vector<PageLayout> headers, std::size_t audio) {
    auto more = audio_pages(audio);
    headers.insert(headers.end(), more.begin(), more.end());
    return headers;
}

}  // namespace tw::testing
