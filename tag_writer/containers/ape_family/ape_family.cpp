#include "containers/ape_family/ape_family.h"

#include "containers/ape_family/ape_family_rows.h"
#include "containers/ape_family/musepack_early.h"
#include "containers/mpeg/mpeg_file.h"
#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw {

namespace {

// Where the APE tag, or else the ID3v1 record, starts: the end of the stream's room.
std::uint64_t end_tags_start(const ByteSource& file, const EndTags& tags) {
    return file.size() - (tags.id3v1 ? tags.id3v1->size() : 0) - (tags.ape ? tags.ape->size() : 0);
}

bool describes_audio(std::uint32_t channels, std::uint32_t sample_rate) {
    return channels >= 1 && channels <= 32 && sample_rate >= 1;
}

// The end of what a Monkey's Audio stream that counts no frames states about
// itself: its header, seek table, stored WAV header and trailing WAV data.
// With no frames this is the whole stream, so nothing but tags may follow it.
struct EmptyMonkeysStream {
    std::uint64_t end = 0;
    bool states_frame_data = false;
};

// The parts of the header of versions before 3980 that a stream without
// frames still holds after its first 32 bytes: the peak level and the count
// of seek table entries when its flags say so, then the WAV header unless the
// decoder is to make one, then the seek table (no bit table without frames).
Result<std::uint64_t> old_header_parts_end(const ByteSource& file, std::uint64_t start, std::uint16_t flags,
                                           std::uint32_t wav_header_size) {
    constexpr std::uint16_t kHasPeakLevel = 4, kHasSeekEntries = 16, kCreatesWavHeader = 32;
    std::uint64_t at = start + 32;
    if (flags & kHasPeakLevel) at += 4;
    std::uint64_t seek_entries = 0;
    if (flags & kHasSeekEntries) {
        Bytes count = TW_TRY(file.read_at(at, 4));
        if (count.size() < 4) return fail(container_error(kApeRow, kStreamHeaderShort));
        seek_entries = load_le32(count);
        at += 4;
    }
    if (!(flags & kCreatesWavHeader)) at += wav_header_size;
    return at + seek_entries * 4;
}

// Checks the stream's header; for a stream that counts no frames, gives what
// the header states it holds, to be checked against the tags after it.
Result<std::optional<EmptyMonkeysStream>> check_monkeys_audio(const ByteSource& file, std::uint64_t start) {
    const ContainerRow& c = kApeRow;
    constexpr std::uint32_t kDescriptorSize = 52, kHeaderSize = 24, kOldHeaderSize = 32;
    Bytes head = TW_TRY(file.read_at(start, kDescriptorSize));
    if (!has_at(head, 0, "MAC ")) return fail(container_error(c, kApeNotMonkeys));
    if (head.size() < kOldHeaderSize) return fail(container_error(c, kStreamHeaderShort));
    ByteReader r(head);
    TW_CHECK(r.skip(4));
    const std::uint16_t version = TW_TRY(r.le16());
    std::uint32_t channels = 0, sample_rate = 0, total_frames = 0;
    EmptyMonkeysStream empty;
    if (version >= 3980) {
        if (head.size() < kDescriptorSize) return fail(container_error(c, kStreamHeaderShort));
        // Descriptor: version, padding, then the sizes of the descriptor, the
        // header, the seek table, the stored WAV header, the frame data (low
        // and high 32 bits) and the trailing WAV data; then an MD5.
        TW_CHECK(r.skip(2));
        const std::uint32_t descriptor_size = TW_TRY(r.le32());
        const std::uint32_t header_size = TW_TRY(r.le32());
        const std::uint32_t seek_table_size = TW_TRY(r.le32());
        const std::uint32_t wav_header_size = TW_TRY(r.le32());
        const std::uint32_t frame_data_low = TW_TRY(r.le32());
        const std::uint32_t frame_data_high = TW_TRY(r.le32());
        const std::uint32_t wav_trailer_size = TW_TRY(r.le32());
        if (descriptor_size < kDescriptorSize || header_size < kHeaderSize)
            return fail(container_error(c, kStreamDescriptorInvalid));
        Bytes header = TW_TRY(file.read_at(start + descriptor_size, kHeaderSize));
        if (header.size() < kHeaderSize) return fail(container_error(c, kStreamHeaderShort));
        // Compression level, flags, blocks per frame, final frame blocks,
        // total frames, bits per sample, channels, sample rate.
        ByteReader h(header);
        TW_CHECK(h.skip(12));
        total_frames = TW_TRY(h.le32());
        const std::uint16_t bits = TW_TRY(h.le16());
        channels = TW_TRY(h.le16());
        sample_rate = TW_TRY(h.le32());
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return fail(container_error(c, kStreamUnknownSampleSize));
        empty.end = start + descriptor_size + header_size + seek_table_size + wav_header_size + wav_trailer_size;
        empty.states_frame_data = frame_data_low != 0 || frame_data_high != 0;
    } else {
        // Compression level, flags, channels, sample rate, the sizes of the
        // stored WAV header and of the trailing WAV data, total frames, ...
        TW_CHECK(r.skip(2));
        const std::uint16_t flags = TW_TRY(r.le16());
        channels = TW_TRY(r.le16());
        sample_rate = TW_TRY(r.le32());
        const std::uint32_t wav_header_size = TW_TRY(r.le32());
        const std::uint32_t wav_trailer_size = TW_TRY(r.le32());
        total_frames = TW_TRY(r.le32());
        if (total_frames == 0)
            empty.end = TW_TRY(old_header_parts_end(file, start, flags, wav_header_size)) + wav_trailer_size;
    }
    if (!describes_audio(channels, sample_rate)) return fail(container_error(c, kStreamNoAudio));
    if (total_frames != 0) return std::optional<EmptyMonkeysStream>{};
    return std::optional<EmptyMonkeysStream>{empty};
}

// A stream without frames is edited only when exactly its stated parts come
// before the tags: frame data, or any other bytes, after its header may be
// the audio of an encoding that never finished (the header is filled in
// last), and a tag written behind them would be read as part of it.
Result<void> check_empty_monkeys_stream(const EmptyMonkeysStream& stream, std::uint64_t tags_start) {
    const ContainerRow& c = kApeRow;
    if (stream.states_frame_data) return fail(container_error(c, kStreamNoFramesButData));
    if (stream.end > tags_start) return fail(container_error(c, kStreamRunsPastEnd));
    if (stream.end < tags_start) return fail(container_error(c, kStreamNoFramesButData));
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

// Checks the stream's header; for a stream of version 4 to 6, which has no
// signature, gives the header, whose frames are then followed up to the tags.
Result<std::optional<EarlyMusepackHeader>> check_musepack(const ByteSource& file, std::uint64_t start) {
    const ContainerRow& c = kMusepackRow;
    constexpr std::optional<EarlyMusepackHeader> kNotEarly;
    Bytes head = TW_TRY(file.read_at(start, kEarlyMusepackHeaderBytes));
    if (has_at(head, 0, "MPCK")) {
        // The stream header comes first but for a few small packets (replay gain, encoder info).
        std::uint64_t at = start + 4;
        for (int guard = 0; guard < 16; ++guard) {
            auto packet = TW_TRY(read_packet(file, at));
            if (!packet || packet->size > file.size() - at) break;
            if (packet->key == "SH") {
                // CRC, then the stream version.
                Bytes version = TW_TRY(file.read_at(at + packet->header_size + 4, 1));
                if (version.size() == 1 && version[0] == 8 && packet->size >= packet->header_size + 5) return kNotEarly;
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
        return kNotEarly;
    }
    auto early = parse_early_musepack_header(head);
    if (!early) return fail(container_error(c, kMpcNotMusepack));
    if (early->playable_frames == 0) return fail(container_error(c, kStreamNoFrames));
    return early;
}

Result<void> check_wavpack(const ByteSource& file) {
    const ContainerRow& c = kWavPackRow;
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

// Each member's reader: its stream's header, checked before the tags at the
// end are read, then what that header states, checked against where they
// start (the tag is written there, so the stream must end first).

Result<ApeFamilyFile> read_monkeys_audio(const ByteSource& file) {
    ApeFamilyFile out;
    std::uint64_t stream_start = 0;
    if (auto leading = TW_TRY(read_leading_id3v2(file))) {
        stream_start = leading->end;
        out.id3v2 = std::move(leading->tag);
    }
    const std::optional<EmptyMonkeysStream> empty = TW_TRY(check_monkeys_audio(file, stream_start));
    out.end_tags = TW_TRY(read_end_tags(file, stream_start));
    if (empty) TW_CHECK(check_empty_monkeys_stream(*empty, end_tags_start(file, out.end_tags)));
    return out;
}

Result<ApeFamilyFile> read_musepack(const ByteSource& file) {
    ApeFamilyFile out;
    std::uint64_t stream_start = 0;
    if (auto leading = TW_TRY(read_leading_id3v2(file))) {
        stream_start = leading->end;
        out.id3v2 = std::move(leading->tag);
    }
    const std::optional<EarlyMusepackHeader> early = TW_TRY(check_musepack(file, stream_start));
    out.end_tags = TW_TRY(read_end_tags(file, stream_start));
    if (early) {
        const std::uint64_t tags_start = end_tags_start(file, out.end_tags);
        using Outcome = EarlyMusepackFrames::Outcome;
        switch (TW_TRY(follow_early_musepack_frames(file, stream_start, *early, tags_start)).outcome) {
            case Outcome::fit: break;
            case Outcome::frame_short: return fail(container_error(kMusepackRow, kStreamFrameInvalid));
            case Outcome::past_limit: return fail(container_error(kMusepackRow, kStreamRunsPastEnd));
        }
    }
    return out;
}

Result<ApeFamilyFile> read_wavpack(const ByteSource& file) {
    TW_CHECK(check_wavpack(file));
    ApeFamilyFile out;
    out.end_tags = TW_TRY(read_end_tags(file, 0));
    return out;
}

}  // namespace

constinit const ApeFamilyMember kMonkeysAudio{.row = &kApeRow, .read = read_monkeys_audio};
constinit const ApeFamilyMember kMusepack{.row = &kMusepackRow, .read = read_musepack};
constinit const ApeFamilyMember kWavPack{.row = &kWavPackRow, .read = read_wavpack};

Result<ApeFamilyFile> read_ape_family_file(const ByteSource& file, const ApeFamilyMember& member) {
    return member.read(file);
}

}  // namespace tw
