#include "containers/ogg/ogg_page.h"

#include <array>
#include <numeric>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace tw::ogg {

namespace {

using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Eight tables, so that pages are checksummed eight bytes per step: table k
// gives the CRC of a byte followed by k zero bytes.
const CrcTables& crc_tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[0][i] = r;
        }
        for (std::size_t k = 1; k < t.size(); ++k)
            for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
        return t;
    }();
    return tables;
}

}  // namespace

std::uint64_t PageHeader::content_length() const {
    return std::accumulate(lacing.begin(), lacing.end(), std::uint64_t{0});
}

std::uint32_t crc32(ByteView data, std::uint32_t crc) {
    const CrcTables& t = crc_tables();
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        const std::uint32_t a = crc ^ load_be32(data.subspan(i, 4));
        const std::uint32_t b = load_be32(data.subspan(i + 4, 4));
        crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^ t[3][b >> 24] ^
              t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
    }
    for (; i < data.size(); ++i) crc = (crc << 8) ^ t[0][(crc >> 24) ^ data[i]];
    return crc;
}

namespace {

// a * b modulo the CRC polynomial, both of degree below 32.
std::uint32_t multiply_mod(std::uint32_t a, std::uint32_t b) {
    std::uint32_t r = 0;
    for (int bit = 31; bit >= 0; --bit) {
        r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        if ((b >> bit) & 1u) r ^= a;
    }
    return r;
}

}  // namespace

std::uint32_t crc32_append_zeros(std::uint32_t crc, std::uint64_t zero_bytes) {
    std::uint32_t power = 0x100;  // x^8: one zero byte
    for (; zero_bytes != 0; zero_bytes >>= 1) {
        if (zero_bytes & 1) crc = multiply_mod(crc, power);
        power = multiply_mod(power, power);
    }
    return crc;
}

std::uint32_t page_checksum(ByteView page) {
    static constexpr std::array<std::uint8_t, 4> kZeros{};
    if (page.size() < kPageHeaderSize) return crc32(page);
    std::uint32_t crc = crc32(page.first(kChecksumOffset));
    crc = crc32(kZeros, crc);
    return crc32(page.subspan(kChecksumOffset + 4), crc);
}

Result<PageHeader> parse_page_header(ByteView bytes) {
    if (!starts_with(bytes, "OggS")) return fail(kMissingPageMagic);
    ByteReader r(bytes);
    TW_CHECK(r.skip(4));
    auto parsed = [&]() -> Result<PageHeader> {
        if (TW_TRY(r.u8()) != 0) return fail(kBadPageVersion);
        PageHeader h;
        h.header_type = TW_TRY(r.u8());
        h.granule = TW_TRY(r.le64());
        h.serial = TW_TRY(r.le32());
        h.sequence = TW_TRY(r.le32());
        h.checksum = TW_TRY(r.le32());
        const std::uint8_t segments = TW_TRY(r.u8());
        ByteView table = TW_TRY(r.bytes(segments));
        h.lacing.assign(table.begin(), table.end());
        return h;
    }();
    if (!parsed && parsed.error().kind == ErrorKind::truncated) return fail(kTruncatedPage);
    return parsed;
}

Result<PageHeader> read_page_header(const ByteSource& file, std::uint64_t offset) {
    Bytes head = TW_TRY(file.read_at(offset, kPageHeaderSize + kMaxSegments));
    PageHeader header = TW_TRY(parse_page_header(head));
    if (offset > file.size() || header.total_length() > file.size() - offset) return fail(kTruncatedPage);
    return header;
}

Result<Page> read_page(const ByteSource& file, std::uint64_t offset) {
    PageHeader header = TW_TRY(read_page_header(file, offset));
    Bytes bytes = TW_TRY(file.read_exact(offset, header.total_length(), kTruncatedPage));
    return Page{std::move(header), std::move(bytes)};
}

bool Page::checksum_matches() const { return page_checksum(bytes) == header.checksum; }

Bytes render_page(const PageHeader& h, ByteView content) {
    Bytes out{'O', 'g', 'g', 'S', 0, h.header_type};
    out.reserve(h.header_length() + content.size());
    put_le64(out, h.granule);
    put_le32(out, h.serial);
    put_le32(out, h.sequence);
    put_le32(out, 0);
    out.push_back(static_cast<std::uint8_t>(h.lacing.size()));
    append(out, h.lacing);
    append(out, content);
    const std::uint32_t crc = page_checksum(out);
    store_le32(std::span(out).subspan(kChecksumOffset, 4), crc);
    return out;
}

}  // namespace tw::ogg
