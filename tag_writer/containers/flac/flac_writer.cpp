#include "containers/flac/flac_writer.h"

#include <algorithm>

#include "containers/flac/flac_file.h"
#include "containers/flac/flac_row.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"

namespace tw {

namespace {

// Kept blocks that would move are carried as bytes only up to this much in
// all (one block's largest size), so that an odd file with huge APPLICATION
// blocks is streamed rather than held; its audio still stays where it is.
constexpr std::uint64_t kMaxCarriedBlocks = flac::kMaxBlockLength;

Result<Bytes> metadata_block(std::uint8_t type, ByteView content) {
    if (content.size() > flac::kMaxBlockLength) return fail(kTooMuchData);
    const auto n = static_cast<std::uint32_t>(content.size());
    Bytes out{type};
    put_be24(out, n);
    append(out, content);
    return out;
}

// The header of the PADDING block that ends the metadata.
Bytes last_padding_header(std::uint32_t length) {
    Bytes out{static_cast<std::uint8_t>(flac::padding | flac::kLastBlockFlag)};
    put_be24(out, length);
    return out;
}

// One change to the image, in the coordinates of the image before any change.
struct Edit {
    std::uint64_t offset = 0;
    std::uint64_t remove = 0;
    Bytes insert;
    std::int64_t growth() const { return static_cast<std::int64_t>(insert.size()) - static_cast<std::int64_t>(remove); }
};

// The last block is a PADDING block of `last.length` bytes: it takes up the
// growth of the blocks before it, or is given what they shrink by, so that
// the metadata keeps its length and the audio frames their offset. Its
// header moves; the part of its old content that stays in place is kept as
// it is, and room it gains is zeros. The blocks that stay between the edits
// and the padding move by the growth, so they are carried as bytes: then
// every range kept from the old file is where it was, and the save writes the
// metadata only. Returns false when the padding cannot take the growth (or
// would outgrow a block).
Result<bool> absorb_in_last_padding(const FileImage& image, const std::vector<flac::Block>& blocks,
                                    std::vector<Edit>& edits) {
    const flac::Block& last = blocks.back();
    std::int64_t growth = 0;
    for (const Edit& e : edits) growth += e.growth();
    const std::int64_t room = static_cast<std::int64_t>(last.length) - growth;
    if (room < 0 || room > static_cast<std::int64_t>(flac::kMaxBlockLength)) return false;
    const auto length = static_cast<std::uint32_t>(room);

    // The edits so far are in block order: one per replaced block, or one
    // insertion after STREAMINFO. Walking both, `shift` is how far the edits
    // before a block move it; runs of blocks that move become one edit.
    std::vector<Edit> carried;
    std::uint64_t carried_bytes = 0;
    std::int64_t shift = 0;
    std::size_t next = 0;
    for (std::size_t i = 1; i + 1 < blocks.size(); ++i) {
        const flac::Block& b = blocks[i];
        bool replaced = false;
        for (; next < edits.size() && edits[next].offset <= b.offset; ++next) {
            shift += edits[next].growth();
            replaced = replaced || (edits[next].offset == b.offset && edits[next].remove > 0);
        }
        if (replaced || shift == 0) continue;
        const std::uint64_t size = b.end() - b.offset;
        carried_bytes += size;
        if (carried_bytes > kMaxCarriedBlocks) break;
        if (!carried.empty() && carried.back().offset + carried.back().remove == b.offset) {
            carried.back().remove += size;
        } else {
            carried.push_back({b.offset, size, {}});
        }
    }
    if (carried_bytes <= kMaxCarriedBlocks) {
        for (Edit& e : carried) {
            e.insert = TW_TRY(image.read_exact(e.offset, static_cast<std::size_t>(e.remove), kInvalidSize));
            edits.push_back(std::move(e));
        }
    }

    const std::uint32_t kept = std::min(last.length, length);
    Bytes head = last_padding_header(length);
    head.resize(head.size() + (length - kept), 0);
    edits.push_back({last.offset, flac::kBlockHeaderSize + (last.length - kept), std::move(head)});
    return true;
}

}  // namespace

Result<void> write_flac_comments(FileImage& image, const VorbisComments& block) {
    // The stream must start the file: a leading ID3v2 tag is not skipped here.
    Bytes marker = TW_TRY(image.read_at(0, 4));
    if (!starts_with(marker, "fLaC")) return fail(container_error(kFlacRow, kFlacMissingMarker));
    const std::vector<flac::Block> blocks = TW_TRY(flac::read_blocks(image, 0));

    // The first comment block is the one edited; a later one stays as it is,
    // like any block this writer does not make.
    std::string vendor = block.vendor;
    bool comment_found = false;
    std::vector<const flac::Block*> replaced;
    for (const flac::Block& b : blocks) {
        const bool first_comment = b.type == flac::vorbis_comment && !comment_found;
        const bool replace = first_comment || b.type == flac::picture || (b.type == flac::padding && !b.last);
        if (!replace) continue;
        replaced.push_back(&b);
        if (first_comment) {
            vendor = vendor_of_body(TW_TRY(image.read_exact(b.content_offset(), b.length, kInvalidSize)));
            comment_found = true;
        }
    }

    const Bytes body = TW_TRY(render_comment_body(vendor, block, false));
    Bytes fresh = TW_TRY(metadata_block(flac::vorbis_comment, body));
    for (const Bytes& picture : block.pictures) append(fresh, TW_TRY(metadata_block(flac::picture, picture)));

    std::vector<Edit> edits;
    if (replaced.empty()) {
        edits.push_back({blocks.front().end(), 0, std::move(fresh)});
    } else {
        for (std::size_t i = 0; i < replaced.size(); ++i)
            edits.push_back(
                {replaced[i]->offset, replaced[i]->end() - replaced[i]->offset, i == 0 ? std::move(fresh) : Bytes{}});
    }
    const flac::Block& last = blocks.back();
    if (last.type == flac::padding) {
        // Growth the padding cannot take moves the audio; the padding is
        // then set to the preferred size, room for the edits after this one.
        if (!TW_TRY(absorb_in_last_padding(image, blocks, edits))) {
            Bytes padding = last_padding_header(flac::kPreferredPadding);
            padding.resize(padding.size() + flac::kPreferredPadding, 0);
            edits.push_back({last.offset, last.end() - last.offset, std::move(padding)});
        }
    } else {
        // A stream without padding gets it, after the block that was last:
        // this save moves the audio once, and later ones fit.
        const bool last_kept = std::find(replaced.begin(), replaced.end(), &last) == replaced.end();
        if (last_kept) {
            Bytes head = TW_TRY(image.read_exact(last.offset, 1, kInvalidSize));
            edits.push_back({last.offset, 1, Bytes{static_cast<std::uint8_t>(head[0] & ~flac::kLastBlockFlag)}});
        }
        Bytes padding = last_padding_header(flac::kPreferredPadding);
        padding.resize(padding.size() + flac::kPreferredPadding, 0);
        edits.push_back({last.end(), 0, std::move(padding)});
    }

    // Applied from the end backwards, so each offset is still that of the
    // unchanged image; at one offset the later edit goes first and the
    // earlier one's bytes end up in front of it.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        TW_CHECK(image.splice(it->offset, it->remove, std::move(it->insert)));
    return {};
}

}  // namespace tw
