#include "containers/ogg/ogg_writer.h"

#include <algorithm>

#include "containers/ogg/ogg_file.h"
#include "containers/ogg/ogg_header_pages.h"
#include "containers/ogg/ogg_renumbered_pages.h"
#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw {

namespace {

// Where the image's bytes from `offset` to its end come from in the old file,
// when they are one unchanged stretch of it (the image of an Ogg file is
// untouched when its one tag is written).
std::optional<std::uint64_t> original_offset_of_tail(const FileImage& image, std::uint64_t offset) {
    std::uint64_t start = 0;
    for (const auto& piece : image.pieces()) {
        const std::uint64_t end = start + piece.length;
        if (offset >= start && offset < end) {
            if (piece.kind != FileImage::Piece::Kind::kept || end != image.size()) return std::nullopt;
            return piece.offset + (offset - start);
        }
        start = end;
    }
    return std::nullopt;
}

// The page for the segments that followed the last header packet on its page.
Bytes trailing_page(const ogg::TrailingSegments& rest, std::uint32_t serial, std::uint32_t sequence) {
    ogg::PageHeader h;
    h.header_type = rest.header_type & ogg::kEndOfStream;  // a packet starts here; it is not the first page
    const bool a_packet_ends =
        std::any_of(rest.lacing.begin(), rest.lacing.end(), [](std::uint8_t v) { return v < 255; });
    h.granule = a_packet_ends ? rest.granule : ogg::kNoGranule;
    h.serial = serial;
    h.sequence = sequence;
    h.lacing = rest.lacing;
    return ogg::render_page(h, rest.content);
}

// The header packets on freshly built pages, `comment` in the place of the
// second, then the page for audio segments that shared the last header page.
ogg::HeaderPages header_pages(const ogg::HeaderPackets& headers, ByteView comment) {
    ogg::HeaderPages pages;
    pages.serial = headers.serial;
    for (std::size_t i = 0; i < headers.packets.size(); ++i) {
        ogg::append_packet_pages(pages, i == 1 ? comment : ByteView(headers.packets[i]));
        // Other streams' pages follow the first page, where their own
        // beginning-of-stream pages stood.
        if (i == 0)
            for (const Bytes& page : headers.other_streams_pages) append(pages.bytes, page);
    }
    if (headers.trailing) {
        append(pages.bytes, trailing_page(*headers.trailing, pages.serial, pages.count));
        ++pages.count;
    }
    return pages;
}

// `packet` followed by zero bytes up to `length`. Readers of all three codecs
// stop at the end of the comment data (for Vorbis, the framing bit), and an
// Opus comment header may end in data whose first byte has its low bit
// clear: padding that editors may drop or reuse.
Bytes padded_to(Bytes packet, std::size_t length) {
    packet.resize(std::max(packet.size(), length), 0);
    return packet;
}

// The header pages as they are, with the comment packet's bytes replaced by
// `comment`, which has the old packet's length: every page keeps its place,
// its segment table and its number, whatever writer paged the headers (the
// checksums of the pages that change are computed anew).
Result<Bytes> same_pages_new_comment(const FileImage& image, const ogg::HeaderPackets& headers, ByteView comment) {
    Bytes out;
    std::size_t packet = 0;  // the stream's packet the next segment belongs to
    std::size_t in_comment = 0;
    for (std::uint64_t at = 0; at < headers.end;) {
        ogg::Page page = TW_TRY(ogg::read_page(image, at));
        at += page.bytes.size();
        if (page.header.serial != headers.serial || packet > 1) {
            append(out, page.bytes);
            continue;
        }
        Bytes content(page.content().begin(), page.content().end());
        std::size_t offset = 0;
        for (const std::uint8_t lace : page.header.lacing) {
            if (packet == 1) {
                if (in_comment + lace > comment.size()) return fail(ErrorKind::truncated, kInvalidSize);
                std::copy_n(comment.begin() + static_cast<std::ptrdiff_t>(in_comment), lace,
                            content.begin() + static_cast<std::ptrdiff_t>(offset));
                in_comment += lace;
            }
            offset += lace;
            if (lace < 255) ++packet;
        }
        append(out, packet >= 1 ? ogg::render_page(page.header, content) : page.bytes);
    }
    if (in_comment != comment.size()) return fail(ErrorKind::truncated, kInvalidSize);
    return out;
}

}  // namespace

Result<void> write_ogg_comments(FileImage& image, const VorbisComments& block, const OggCodec& codec) {
    const std::size_t count = codec.header_packet_count;
    ogg::HeaderPackets headers = TW_TRY(ogg::read_header_packets(image, count));
    if (headers.packets.size() < std::max<std::size_t>(count, 2)) return fail(kExpectedMetadataPacket);

    const std::string_view signature = codec.comment_signature;
    const Bytes& old_comment = headers.packets[1];
    if (!starts_with(old_comment, signature)) return fail(kCommentSignatureMissing);
    const std::string vendor = vendor_of_body(ByteView(old_comment).subspan(signature.size()));

    Bytes comment = to_bytes(signature);
    append(comment, TW_TRY(render_comment_body(vendor, block, true)));
    if (codec.comment_framing_bit) comment.push_back(1);

    // A comment that fits the old packet is padded to its length. When the
    // header pages then come out as long and as many as before (the file's
    // headers were paged the way this writer pages them), only they change:
    // every later page keeps its bytes, its number and its offset.
    if (comment.size() <= old_comment.size()) {
        // In the pages as they are first, then as this writer pages them.
        if (auto kept = same_pages_new_comment(image, headers, padded_to(comment, old_comment.size()))) {
            if (kept->size() == headers.end) return image.splice(0, headers.end, std::move(*kept));
        }
        ogg::HeaderPages same = header_pages(headers, padded_to(comment, old_comment.size()));
        if (same.count == headers.next_sequence && same.bytes.size() == headers.end)
            return image.splice(0, headers.end, std::move(same.bytes));
    }

    // Otherwise the headers are paged anew, the comment with room for the
    // edits after this one.
    ogg::HeaderPages pages = header_pages(headers, padded_to(comment, comment.size() + ogg::kCommentRoom));
    const std::uint32_t shift = pages.count - headers.next_sequence;
    const std::uint64_t rest = image.size() - headers.end;
    if (shift != 0 && rest > 0) {
        auto from = original_offset_of_tail(image, headers.end);
        if (!from) return fail(ErrorKind::truncated, kInvalidSize);
        auto renumbered = TW_TRY(ogg::RenumberedPages::index(image.original(), *from, rest, headers.serial, shift));
        TW_CHECK(image.splice_derived(headers.end, rest, std::move(renumbered)));
    }
    return image.splice(0, headers.end, std::move(pages.bytes));
}

}  // namespace tw
