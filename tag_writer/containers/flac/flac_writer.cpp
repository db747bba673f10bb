#include "containers/flac/flac_writer.h"

#include <algorithm>

#include "containers/container.h"
#include "containers/flac/flac_file.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace tw {

namespace {

Result<Bytes> metadata_block(std::uint8_t type, ByteView content) {
    if (content.size() > flac::kMaxBlockLength) return fail(kTooMuchData);
    const auto n = static_cast<std::uint32_t>(content.size());
    Bytes out{type};
    put_be24(out, n);
    append(out, content);
    return out;
}

// One change to the image, in the coordinates of the image before any change.
struct Edit {
    std::uint64_t offset = 0;
    std::uint64_t remove = 0;
    Bytes insert;
};

}  // namespace

Result<void> write_flac_comments(FileImage& image, const VorbisComments& block) {
    // The stream must start the file: a leading ID3v2 tag is not skipped here.
    Bytes marker = TW_TRY(image.read_at(0, 4));
    if (!starts_with(marker, "fLaC")) return fail(container_error(Container::flac, kFlacMissingMarker));
    const std::vector<flac::Block> blocks = TW_TRY(flac::read_blocks(image, 0));

    std::string vendor = block.vendor;
    bool vendor_found = false;
    std::vector<const flac::Block*> replaced;
    for (const flac::Block& b : blocks) {
        const bool replace = b.type == flac::vorbis_comment || b.type == flac::picture ||
                             (b.type == flac::padding && !b.last);
        if (!replace) continue;
        replaced.push_back(&b);
        if (b.type == flac::vorbis_comment && !vendor_found) {
            vendor = vendor_of_body(TW_TRY(image.read_exact(b.content_offset(), b.length, kInvalidSize)));
            vendor_found = true;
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
            edits.push_back({replaced[i]->offset, replaced[i]->end() - replaced[i]->offset, i == 0 ? std::move(fresh) : Bytes{}});
    }
    const flac::Block& last = blocks.back();
    if (last.type != flac::padding) {
        const bool last_kept = std::find(replaced.begin(), replaced.end(), &last) == replaced.end();
        if (last_kept) {
            Bytes head = TW_TRY(image.read_exact(last.offset, 1, kInvalidSize));
            edits.push_back({last.offset, 1, Bytes{static_cast<std::uint8_t>(head[0] & ~flac::kLastBlockFlag)}});
        }
        Bytes padding = TW_TRY(metadata_block(flac::padding, Bytes(std::min(flac::kPreferredPadding, flac::kMaxBlockLength), 0)));
        padding[0] |= flac::kLastBlockFlag;
        edits.push_back({last.end(), 0, std::move(padding)});
    }

    // Applied from the end backwards, so each offset is still that of the
    // unchanged image; at one offset the later edit goes first and the
    // earlier one's bytes end up in front of it.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) TW_CHECK(image.splice(it->offset, it->remove, std::move(it->insert)));
    return {};
}

}  // namespace tw
