#include "containers/flac/flac_file.h"

#include <algorithm>

#include "containers/flac/flac_row.h"
#include "core/byte_reader.h"

namespace tw {

namespace flac {

namespace {

// Whether a reading of the stream that goes on at `at` makes sense: after a
// block flagged last the audio frames start there; else come metadata blocks
// of the kinds that may follow STREAMINFO (PADDING to PICTURE), each within
// the file, up to one flagged last, and then the frames, which start with
// the 14-bit sync code 11111111 111110. A reading that meets a second
// STREAMINFO or a reserved block type has strayed into other data.
Result<bool> leads_to_frames(const ByteSource& file, std::uint64_t at, bool after_last) {
    for (bool last = after_last; !last;) {
        Bytes head = TW_TRY(file.read_at(at, kBlockHeaderSize));
        if (head.size() < kBlockHeaderSize) return false;
        const Block b = parse_block_header(head, at);
        if (b.type < padding || b.type > picture || b.end() > file.size()) return false;
        at = b.end();
        last = b.last;
    }
    Bytes sync = TW_TRY(file.read_at(at, 2));
    return sync.size() == 2 && sync[0] == 0xFF && (sync[1] & 0xFE) == 0xF8;
}

// Which readings of a block whose content carries its own counted fields
// (a comment body, a picture) make sense: the one that ends the block where
// those fields end (`extent` bytes into it, when they end inside the file),
// and the one that ends it at its stated length.
struct Readings {
    bool real = false;    // the blocks lead to the frames from the fields' end
    bool stated = false;  // ... and from the stated end
};

Result<Readings> readings_of(const ByteSource& file, const Block& b, std::optional<std::uint64_t> extent) {
    Readings out;
    if (extent) out.real = TW_TRY(leads_to_frames(file, b.content_offset() + *extent, b.last));
    out.stated = TW_TRY(leads_to_frames(file, b.end(), b.last));
    return out;
}

// How far into a block's content its fields may run: to the end of the
// file, and no further than a block's largest length.
std::uint64_t fields_limit(const ByteSource& file, const Block& b) {
    return std::min<std::uint64_t>(file.size() - b.content_offset(), kMaxBlockLength);
}

// Some writers state a length shorter than the fields of a VORBIS_COMMENT or
// PICTURE block and put the next block after the fields' real end; readers
// that follow the fields' own lengths read the block whole.
//
// A VORBIS_COMMENT block whose fields run past its stated length is taken at
// its real length when that reading is the only one that makes sense: the
// fields end inside the file and from there the blocks lead to the audio
// frames, while from the stated end they do not. Anything else is refused: a
// rewrite would drop the fields past the stated length, which mutagen, say,
// shows.
Result<std::uint32_t> comment_block_length(const ByteSource& file, const Block& b) {
    Bytes stated = TW_TRY(file.read_exact(b.content_offset(), b.length, kInvalidSize));
    if (comment_body_extent(stated)) return b.length;
    Bytes wide = TW_TRY(file.read_exact(b.content_offset(), fields_limit(file, b), kInvalidSize));
    const auto extent = comment_body_extent(wide);
    const Readings r = TW_TRY(readings_of(file, b, extent));
    if (!r.real || r.stated) return fail(container_error(kFlacRow, kFlacShortCommentBlock));
    return static_cast<std::uint32_t>(*extent);
}

// Where a picture's counted fields end, `limit` bytes at most into the
// block's content, read count by count (the image data itself is not read).
Result<std::optional<std::uint64_t>> picture_extent(const ByteSource& file, const Block& b, std::uint64_t limit) {
    std::uint64_t at = 4;  // after the picture type
    auto skip_counted = [&]() -> Result<bool> {
        if (at + 4 > limit) return false;
        Bytes count = TW_TRY(file.read_exact(b.content_offset() + at, 4, kInvalidSize));
        at += 4 + std::uint64_t{TW_TRY(ByteReader(count).be32())};
        return true;
    };
    const std::optional<std::uint64_t> none;
    // The MIME type and the description; width, height, depth and colours; the data.
    if (!TW_TRY(skip_counted()) || !TW_TRY(skip_counted())) return none;
    at += 16;
    if (!TW_TRY(skip_counted()) || at > limit) return none;
    return std::optional<std::uint64_t>{at};
}

// The length of a PICTURE block, by the same rule; the picture is then
// written back with its real length. A block whose picture does not fit its
// stated length, where only the stated length leads on to the frames (its
// own fields are wrong, not its length), keeps that length: its bytes are
// written back as they are.
Result<std::uint32_t> picture_block_length(const ByteSource& file, const Block& b) {
    const auto extent = TW_TRY(picture_extent(file, b, fields_limit(file, b)));
    if (extent && *extent <= b.length) return b.length;
    const Readings r = TW_TRY(readings_of(file, b, extent));
    if (r.real == r.stated) return fail(container_error(kFlacRow, kFlacShortPictureBlock));
    return r.real ? static_cast<std::uint32_t>(*extent) : b.length;
}

}  // namespace

Block parse_block_header(ByteView head, std::uint64_t offset) {
    Block b;
    b.type = head[0] & 0x7F;
    b.last = (head[0] & kLastBlockFlag) != 0;
    b.offset = offset;
    b.length = (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
    return b;
}

Result<std::vector<Block>> read_blocks(const ByteSource& file, std::uint64_t stream_start) {
    Bytes marker = TW_TRY(file.read_at(stream_start, 4));
    if (!starts_with(marker, "fLaC")) return fail(container_error(kFlacRow, kFlacMissingMarker));
    std::vector<Block> blocks;
    std::uint64_t at = stream_start + 4;
    while (blocks.empty() || !blocks.back().last) {
        Bytes head = TW_TRY(file.read_at(at, kBlockHeaderSize));
        if (head.size() < kBlockHeaderSize) {
            if (blocks.empty()) return fail(container_error(kFlacRow, kFlacMissingStreamInfo));
            return fail(ErrorKind::truncated, kInvalidSize);
        }
        Block b = parse_block_header(head, at);
        if (blocks.empty() && b.type != streaminfo) return fail(container_error(kFlacRow, kFlacMissingStreamInfo));
        if (b.end() > file.size()) return fail(ErrorKind::truncated, kInvalidSize);
        if (b.type == vorbis_comment) b.length = TW_TRY(comment_block_length(file, b));
        if (b.type == picture) b.length = TW_TRY(picture_block_length(file, b));
        at = b.end();
        blocks.push_back(b);
    }
    return blocks;
}

}  // namespace flac

Result<FlacFile> read_flac_file(const ByteSource& file) {
    FlacFile out;
    std::uint64_t stream_start = 0;
    if (auto leading = TW_TRY(read_leading_id3v2(file))) {
        stream_start = leading->end;
        out.id3v2 = std::move(leading);
    }
    const auto blocks = TW_TRY(flac::read_blocks(file, stream_start));

    // Only the first comment block is the file's: the writer edits it and
    // keeps any later one as it is, so their fields are not read here.
    std::vector<Bytes> field_pictures;
    for (const flac::Block& b : blocks) {
        const bool later_comment = b.type == flac::vorbis_comment && out.has_comment_block;
        if ((b.type != flac::vorbis_comment && b.type != flac::picture) || later_comment) continue;
        Bytes content = TW_TRY(file.read_exact(b.content_offset(), b.length, kInvalidSize));
        if (b.type == flac::picture) {
            out.comments.pictures.push_back(std::move(content));
            continue;
        }
        VorbisComments block = TW_TRY(parse_comment_body(content));
        extract_picture_fields(block);
        out.comments.vendor = std::move(block.vendor);
        out.comments.fields = std::move(block.fields);
        field_pictures = std::move(block.pictures);
        out.has_comment_block = true;
    }
    for (auto& p : field_pictures) out.comments.pictures.push_back(std::move(p));
    return out;
}

}  // namespace tw
