#include "containers/ogg/ogg_renumbered_pages.h"

#include <algorithm>
#include <array>
#include <span>

#include "containers/ogg/ogg_page.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"

namespace tw::ogg {

namespace {

// Moves the page's sequence number and updates its checksum to match. The
// checksum is linear in the page's bits, so the change it needs follows from
// the change of the four sequence bytes and the number of bytes after them;
// the page's content is not read again. A page whose stored checksum was
// wrong stays wrong by the same amount, so a damaged page is not passed off
// as a sound one.
void renumber(std::span<std::uint8_t> page, std::uint32_t shift) {
    const std::uint32_t old_sequence = load_le32(page.subspan(kSequenceOffset, 4));
    const std::uint32_t new_sequence = old_sequence + shift;
    std::array<std::uint8_t, 4> change{};
    store_le32(change, old_sequence ^ new_sequence);
    const std::uint32_t checksum_change = crc32_append_zeros(crc32(change), page.size() - kSequenceOffset - 4);
    store_le32(page.subspan(kSequenceOffset, 4), new_sequence);
    store_le32(page.subspan(kChecksumOffset, 4), load_le32(page.subspan(kChecksumOffset, 4)) ^ checksum_change);
}

}  // namespace

Result<std::shared_ptr<const RenumberedPages>> RenumberedPages::index(const ByteSource& original, std::uint64_t start,
                                                                      std::uint64_t length, std::uint32_t serial,
                                                                      std::uint32_t sequence_shift) {
    if (start > original.size() || length > original.size() - start) return fail(ErrorKind::truncated, kInvalidSize);
    std::shared_ptr<RenumberedPages> range(new RenumberedPages(start, length, sequence_shift));
    std::uint64_t at = 0;
    bool stream_ended = false;  // a chained stream after it may reuse the serial number
    while (at < length) {
        auto header = read_page_header(original, start + at);
        if (!header || header->total_length() > length - at) break;  // the rest is kept as it is
        if (header->serial == serial && !stream_ended) {
            range->pages_.push_back(Spot{at, static_cast<std::uint32_t>(header->total_length())});
            stream_ended = (header->header_type & kEndOfStream) != 0;
        }
        at += header->total_length();
    }
    return std::shared_ptr<const RenumberedPages>(std::move(range));
}

Result<Bytes> RenumberedPages::read(const ByteSource& original, std::uint64_t offset, std::size_t n) const {
    Bytes out = TW_TRY(original.read_exact(start_ + offset, n, kInvalidSize));
    const std::uint64_t window_end = offset + n;
    auto it = std::upper_bound(pages_.begin(), pages_.end(), offset,
                               [](std::uint64_t at, const Spot& s) { return at < s.offset + s.length; });
    for (; it != pages_.end() && it->offset < window_end; ++it) {
        const bool inside = it->offset >= offset && it->offset + it->length <= window_end;
        if (inside) {
            renumber(std::span(out).subspan(static_cast<std::size_t>(it->offset - offset), it->length), shift_);
            continue;
        }
        // A page across the window's edge: renumber a copy and take the
        // header bytes that fall inside the window.
        Bytes page = TW_TRY(original.read_exact(start_ + it->offset, it->length, kInvalidSize));
        renumber(page, shift_);
        for (std::size_t k = kSequenceOffset; k < kChecksumOffset + 4; ++k) {
            const std::uint64_t at = it->offset + k;
            if (at >= offset && at < window_end) out[static_cast<std::size_t>(at - offset)] = page[k];
        }
    }
    return out;
}

}  // namespace tw::ogg
