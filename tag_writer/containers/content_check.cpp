#include "containers/content_check.h"

#include "containers/ape_family/musepack_early.h"
#include "tags/id3v2/header.h"

namespace tw {

namespace {

// 0xFF then a byte with its top three bits set; ADTS has layer bits 00.
std::optional<Container> frame_sync(std::uint8_t b0, std::uint8_t b1) {
    if (b0 != 0xFF || b1 < 0xE0) return std::nullopt;
    return (b1 & 0x16) == 0x10 ? Container::aac : Container::mpeg;
}

std::optional<Container> from_signature(ByteView b) {
    if (has_at(b, 0, "FORM") && (has_at(b, 8, "AIFF") || has_at(b, 8, "AIFC"))) return Container::aiff;
    if (has_at(b, 0, "RIFF") && has_at(b, 8, "WAVE")) return Container::wav;
    if (has_at(b, 0, "MAC")) return Container::ape;
    if (has_at(b, 0, "OggS")) {
        if (b.size() >= 36 && has_at(b, 29, "vorbis")) return Container::vorbis;
        if (has_at(b, 28, "Speex   ")) return Container::speex;
        if (has_at(b, 28, "OpusHead")) return Container::opus;
    }
    if (has_at(b, 0, "fLaC")) return Container::flac;
    if (has_at(b, 0, "wvpk")) return Container::wavpack;
    if (b.size() >= 2)
        if (auto sync = frame_sync(b[0], b[1])) return sync;
    if (has_at(b, 4, "ftyp")) return Container::mp4;
    if (has_at(b, 0, "MPCK") || has_at(b, 0, "MP+")) return Container::musepack;
    return std::nullopt;
}

}  // namespace

Result<Container> detect_container(const ByteSource& file) {
    Bytes start = TW_TRY(file.read_at(0, 36));
    if (start.empty()) return fail(ErrorKind::unsupported, kNoFormat);
    if (auto c = from_signature(start)) return *c;

    // Where an MPEG or ADTS stream may begin: after an ID3v2 tag, or at the
    // start of a file whose stream follows some junk.
    std::uint64_t after = 0;
    if (start.size() >= id3v2::kHeaderSize && id3v2::looks_like_header(start)) {
        after = id3v2::kHeaderSize + id3v2::decode_synchsafe(load_be32(ByteView(start).subspan(6)));
        Bytes next = TW_TRY(file.read_at(after, 4));
        if (has_at(next, 0, "MAC")) return Container::ape;
        if (has_at(next, 0, "MP+") || has_at(next, 0, "MPCK")) return Container::musepack;
        if (has_at(next, 0, "fLaC")) return Container::flac;
    }
    // A Musepack stream of version 4 to 6 has no signature: its header word and
    // its chain of frames tell it. Its bytes may hold a frame sync by chance,
    // so it is looked for before one.
    if (TW_TRY(is_early_musepack(file, after))) return Container::musepack;
    Bytes window = TW_TRY(file.read_at(after, 1024 + 1));
    for (std::size_t i = 0; i + 1 < window.size() && i < 1024; ++i)
        if (auto sync = frame_sync(window[i], window[i + 1])) return *sync;
    return fail(ErrorKind::unsupported, kNoFormat);
}

}  // namespace tw
