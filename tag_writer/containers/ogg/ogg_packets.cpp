#include "containers/ogg/ogg_packets.h"

#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw::ogg {

namespace {

// Header packets are small; a larger one (a comment packet with a big cover
// picture) is still metadata, but an endless one is not.
constexpr std::uint64_t kMaxHeaderPacket = std::uint64_t{256} << 20;

}  // namespace

Result<HeaderPackets> read_header_packets(const ByteSource& file, std::size_t count) {
    HeaderPackets out;
    Bytes partial;
    std::uint64_t offset = 0;
    bool first = true;
    while (out.packets.size() < count && (first || offset < file.size())) {
        Page page = TW_TRY(read_page(file, offset));
        offset += page.bytes.size();
        if (first) {
            out.serial = page.header.serial;
            first = false;
        }
        if (page.header.serial != out.serial) {
            // Carried on byte for byte, never read: a damaged page of
            // another stream stays as damaged as it was.
            out.other_streams_pages.push_back(std::move(page.bytes));
            continue;
        }
        // The header packets are parsed, and a save writes them again (on
        // new pages, or with the comment's bytes changed): a damaged one
        // would be carried on under a checksum that passes it off as sound.
        if (!page.checksum_matches()) return fail(kDamagedHeaderPage);
        out.next_sequence = page.header.sequence + 1;

        const ByteView content = page.content();
        std::size_t at = 0;
        const auto& lacing = page.header.lacing;
        for (std::size_t i = 0; i < lacing.size(); ++i) {
            append(partial, content.subspan(at, lacing[i]));
            at += lacing[i];
            if (partial.size() > kMaxHeaderPacket) return fail(kTooMuchData);
            if (lacing[i] == 255) continue;
            out.packets.push_back(std::move(partial));
            partial.clear();
            if (out.packets.size() == count) {
                if (i + 1 < lacing.size()) {
                    TrailingSegments rest;
                    rest.header_type = page.header.header_type;
                    rest.granule = page.header.granule;
                    rest.lacing.assign(lacing.begin() + static_cast<std::ptrdiff_t>(i + 1), lacing.end());
                    rest.content.assign(content.begin() + static_cast<std::ptrdiff_t>(at), content.end());
                    out.trailing = std::move(rest);
                }
                break;
            }
        }
    }
    out.end = offset;
    return out;
}

}  // namespace tw::ogg
