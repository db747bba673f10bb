#include "containers/ogg/ogg_header_pages.h"

#include "containers/ogg/ogg_page.h"

namespace tw::ogg {

void append_packet_pages(HeaderPages& pages, ByteView packet) {
    // A packet whose length is a multiple of the page capacity still needs a
    // last lacing value below 255, on a page of its own.
    const std::size_t page_count = packet.size() / kMaxHeaderPageData + 1;
    for (std::size_t i = 0; i < page_count; ++i) {
        const bool last = i + 1 == page_count;
        const ByteView part =
            packet.subspan(i * kMaxHeaderPageData, last ? packet.size() % kMaxHeaderPageData : kMaxHeaderPageData);
        PageHeader h;
        h.header_type = pages.count == 0 ? kBeginningOfStream : (i > 0 ? kContinuedPacket : std::uint8_t{0});
        h.granule = last ? 0 : kNoGranule;
        h.serial = pages.serial;
        h.sequence = pages.count;
        h.lacing.assign(part.size() / 255, 255);
        if (last) h.lacing.push_back(static_cast<std::uint8_t>(part.size() % 255));
        append(pages.bytes, render_page(h, part));
        ++pages.count;
    }
}

}  // namespace tw::ogg
