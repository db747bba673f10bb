#include "containers/ape_family/ape_family.h"

#include "containers/container.h"
#include "containers/mpeg/mpeg_file.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/id3v2/header.h"

namespace tw {

namespace {

// Where the stream starts: after an ID3v2 tag at offset 0, if there is one.
Result<std::uint64_t> after_leading_id3v2(const ByteSource& file) {
    Bytes head = TW_TRY(file.read_at(0, id3v2::kHeaderSize));
    if (!id3v2::looks_like_header(head)) return std::uint64_t{0};
    id3v2::Header header = TW_TRY(id3v2::parse_header(head));
    if (header.total_length() > file.size()) return fail(ErrorKind::truncated, kInvalidSize);
    return header.total_length();
}

bool describes_audio(std::uint32_t channels, std::uint32_t sample_rate) {
    return channels >= 1 && channels <= 32 && sample_rate >= 1;
}

Result<void> check_monkeys_audio(const ByteSource& file, std::uint64_t start) {
    constexpr Container c = Container::ape;
    constexpr std::uint32_t kDescriptorSize = 52, kHeaderSize = 24, kOldHeaderSize = 32;
    Bytes head = TW_TRY(file.read_at(start, kDescriptorSize));
    if (!has_at(head, 0, "MAC ")) return fail(container_error(c, kApeNotMonkeys));
    if (head.size() < kOldHeaderSize) return fail(container_error(c, kStreamHeaderShort));
    ByteReader r(head);
    TW_CHECK(r.skip(4));
    const std::uint16_t version = TW_TRY(r.le16());
    std::uint32_t channels = 0, sample_rate = 0;
    if (version >= 3980) {
        // Descriptor: version, padding, the descriptor's and the header's sizes, ...
        TW_CHECK(r.skip(2));
        const std::uint32_t descriptor_size = TW_TRY(r.le32());
        const std::uint32_t header_size = TW_TRY(r.le32());
        if (descriptor_size < kDescriptorSize || header_size < kHeaderSize)
            return fail(container_error(c, kStreamDescriptorInvalid));
        Bytes header = TW_TRY(file.read_at(start + descriptor_size, kHeaderSize));
        if (header.size() < kHeaderSize) return fail(container_error(c, kStreamHeaderShort));
        // Compression level, flags, blocks per frame, final frame blocks,
        // total frames, bits per sample, channels, sample rate.
        ByteReader h(header);
        TW_CHECK(h.skip(16));
        const std::uint16_t bits = TW_TRY(h.le16());
        channels = TW_TRY(h.le16());
        sample_rate = TW_TRY(h.le32());
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return fail(container_error(c, kStreamUnknownSampleSize));
    } else {
        // Compression level, flags, channels, sample rate, ...
        TW_CHECK(r.skip(4));
        channels = TW_TRY(r.le16());
        sample_rate = TW_TRY(r.le32());
    }
    if (!describes_audio(channels, sample_rate)) return fail(container_error(c, kStreamNoAudio));
    return {};
}

// A Musepack SV8 packet: a two-letter key and a size (7 bits a byte, high
// bit set on every byte but the last) that counts the key and itself too.
struct Packet {
    std::string key;
    std::uint64_t size = 0;
    std::uint64_t header_size = 0;
};

Result<std::optional<Packet>> read_packet(const ByteSource& file, std::uint64_t at) {
    Bytes bytes = TW_TRY(file.read_at(at, 2 + 9));
    if (bytes.size() < 3 || bytes[0] < 'A' || bytes[0] > 'Z' || bytes[1] < 'A' || bytes[1] > 'Z')
        return std::optional<Packet>{};
    Packet packet;
    packet.key = to_string(ByteView(bytes).first(2));
    std::size_t i = 2;
    for (;; ++i) {
        if (i >= bytes.size() || i >= 2 + 8) return std::optional<Packet>{};
        packet.size = (packet.size << 7) | (bytes[i] & 0x7Fu);
        if ((bytes[i] & 0x80) == 0) break;
    }
    packet.header_size = i + 1;
    if (packet.size < packet.header_size) return std::optional<Packet>{};
    return std::optional<Packet>{std::move(packet)};
}

Result<void> check_musepack(const ByteSource& file, std::uint64_t start) {
    constexpr Container c = Container::musepack;
    Bytes head = TW_TRY(file.read_at(start, 4));
    if (has_at(head, 0, "MPCK")) {
        // The stream header comes first but for a few small packets (replay gain, encoder info).
        std::uint64_t at = start + 4;
        for (int guard = 0; guard < 16; ++guard) {
            auto packet = TW_TRY(read_packet(file, at));
            if (!packet || packet->size > file.size() - at) break;
            if (packet->key == "SH") {
                // CRC, then the stream version.
                Bytes version = TW_TRY(file.read_at(at + packet->header_size + 4, 1));
                if (version.size() == 1 && version[0] == 8 && packet->size >= packet->header_size + 5) return {};
                return fail(container_error(c, kStreamHeaderInvalid));
            }
            if (packet->key == "AP" || packet->key == "SE") break;
            at += packet->size;
        }
        return fail(container_error(c, kStreamNoHeader));
    }
    if (has_at(head, 0, "MP+")) {
        // The low nibble of the fourth byte is the stream version; the header is 28 bytes.
        constexpr std::uint64_t kSv7HeaderSize = 28;
        if (head.size() < 4) return fail(container_error(c, kStreamHeaderShort));
        if ((head[3] & 0x0F) != 7) return fail(container_error(c, kStreamVersionUnsupported));
        if (file.size() - start < kSv7HeaderSize) return fail(container_error(c, kStreamHeaderShort));
        return {};
    }
    return fail(container_error(c, kMpcNotMusepack));
}

Result<void> check_wavpack(const ByteSource& file) {
    constexpr Container c = Container::wavpack;
    constexpr std::uint32_t kBlockHeaderSize = 32;
    Bytes head = TW_TRY(file.read_at(0, kBlockHeaderSize));
    if (!has_at(head, 0, "wvpk")) return fail(container_error(c, kWvNotWavPack));
    if (head.size() < kBlockHeaderSize) return fail(container_error(c, kWvFirstBlockShort));
    ByteReader r(head);
    TW_CHECK(r.skip(4));
    // The block size counts what follows the identifier and the size itself.
    const std::uint32_t block_size = TW_TRY(r.le32());
    const std::uint16_t version = TW_TRY(r.le16());
    if (version < 0x402 || version > 0x410) return fail(container_error(c, kStreamVersionUnsupported));
    if (block_size < kBlockHeaderSize - 8 || std::uint64_t{block_size} + 8 > file.size())
        return fail(container_error(c, kWvFirstBlockInvalid));
    return {};
}

}  // namespace

Result<ApeFamilyFile> read_ape_family_file(const ByteSource& file, Container c) {
    ApeFamilyFile out;
    std::uint64_t stream_start = 0;
    switch (c) {
        case Container::ape:
            if (auto leading = TW_TRY(read_leading_id3v2(file))) {
                stream_start = leading->end;
                out.id3v2 = std::move(leading->tag);
            }
            TW_CHECK(check_monkeys_audio(file, stream_start));
            break;
        case Container::musepack:
            stream_start = TW_TRY(after_leading_id3v2(file));
            TW_CHECK(check_musepack(file, stream_start));
            break;
        case Container::wavpack:
            TW_CHECK(check_wavpack(file));
            break;
        default:
            return fail(container_error(c, kNotApeFamily));
    }
    out.end_tags = TW_TRY(read_end_tags(file, stream_start));
    return out;
}

}  // namespace tw
