#include "containers/flac_file.h"

#include "core/byte_reader.h"

namespace tw {

namespace flac {

Result<std::vector<Block>> read_blocks(const ByteSource& file, std::uint64_t stream_start) {
    Bytes marker = TW_TRY(file.read_at(stream_start, 4));
    if (!starts_with(marker, "fLaC")) return fail(kFlacMissingMarker);
    std::vector<Block> blocks;
    std::uint64_t at = stream_start + 4;
    while (blocks.empty() || !blocks.back().last) {
        Bytes head = TW_TRY(file.read_at(at, kBlockHeaderSize));
        if (head.size() < kBlockHeaderSize) {
            if (blocks.empty()) return fail(kFlacMissingStreamInfo);
            return fail(kInvalidSize);
        }
        Block b;
        b.type = head[0] & 0x7F;
        b.last = (head[0] & kLastBlockFlag) != 0;
        b.offset = at;
        b.length = (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
        if (blocks.empty() && b.type != streaminfo) return fail(kFlacMissingStreamInfo);
        if (b.end() > file.size()) return fail(kInvalidSize);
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
