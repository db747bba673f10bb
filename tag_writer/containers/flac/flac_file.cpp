#include "containers/flac/flac_file.h"

#include <algorithm>

#include "containers/container.h"
#include "core/byte_reader.h"

namespace tw {

namespace flac {

namespace {

// Whether a chain of metadata blocks starts at `at`, ends with one flagged
// last within the file, and is followed by a frame sync (14 bits 1...10).
Result<bool> chain_reaches_frames(const ByteSource& file, std::uint64_t at) {
    while (true) {
        Bytes head = TW_TRY(file.read_at(at, kBlockHeaderSize));
        if (head.size() < kBlockHeaderSize) return false;
        const Block b = parse_block_header(head, at);
        if (b.end() > file.size()) return false;
        at = b.end();
        if (b.last) break;
    }
    Bytes sync = TW_TRY(file.read_at(at, 2));
    return sync.size() == 2 && sync[0] == 0xFF && (sync[1] & 0xFE) == 0xF8;
}

// The length of a VORBIS_COMMENT block. Some encoders write a length shorter
// than the comment body, and the next block after the body's real end;
// readers that follow the body's own lengths see every field. Such a block is
// taken at its real length when that reading is the only one that makes
// sense: the body's counted fields end inside the file and, from there, the
// blocks lead to the audio frames, while from the stated end they do not.
// Anything else is refused rather than rewritten without the fields that
// run past the stated length.
Result<std::uint32_t> comment_block_length(const ByteSource& file, const Block& b) {
    Bytes stated = TW_TRY(file.read_exact(b.content_offset(), b.length, kInvalidSize));
    if (comment_body_extent(stated)) return b.length;
    const std::uint64_t available = std::min<std::uint64_t>(file.size() - b.content_offset(), kMaxBlockLength);
    Bytes wide = TW_TRY(file.read_exact(b.content_offset(), available, kInvalidSize));
    auto extent = comment_body_extent(wide);
    if (!extent) return fail(container_error(Container::flac, kFlacShortCommentBlock));
    const std::uint64_t real_end = b.content_offset() + *extent;
    if (!TW_TRY(chain_reaches_frames(file, real_end)) || TW_TRY(chain_reaches_frames(file, b.end())))
        return fail(container_error(Container::flac, kFlacShortCommentBlock));
    return static_cast<std::uint32_t>(*extent);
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
    if (!starts_with(marker, "fLaC")) return fail(container_error(Container::flac, kFlacMissingMarker));
    std::vector<Block> blocks;
    std::uint64_t at = stream_start + 4;
    while (blocks.empty() || !blocks.back().last) {
        Bytes head = TW_TRY(file.read_at(at, kBlockHeaderSize));
        if (head.size() < kBlockHeaderSize) {
            if (blocks.empty()) return fail(container_error(Container::flac, kFlacMissingStreamInfo));
            return fail(ErrorKind::truncated, kInvalidSize);
        }
        Block b = parse_block_header(head, at);
        if (blocks.empty() && b.type != streaminfo) return fail(container_error(Container::flac, kFlacMissingStreamInfo));
        if (b.end() > file.size()) return fail(ErrorKind::truncated, kInvalidSize);
        if (b.type == vorbis_comment) b.length = TW_TRY(comment_block_length(file, b));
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

    std::vector<Bytes> field_pictures;
    for (const flac::Block& b : blocks) {
        if (b.type != flac::vorbis_comment && b.type != flac::picture) continue;
        Bytes content = TW_TRY(file.read_exact(b.content_offset(), b.length, kInvalidSize));
        if (b.type == flac::picture) {
            out.comments.pictures.push_back(std::move(content));
            continue;
        }
        VorbisComments block = TW_TRY(parse_comment_body(content));
        extract_picture_fields(block);
        if (!out.has_comment_block) out.comments.vendor = std::move(block.vendor);
        out.has_comment_block = true;
        for (auto& f : block.fields) out.comments.fields.push_back(std::move(f));
        for (auto& p : block.pictures) field_pictures.push_back(std::move(p));
    }
    for (auto& p : field_pictures) out.comments.pictures.push_back(std::move(p));
    return out;
}

}  // namespace tw
