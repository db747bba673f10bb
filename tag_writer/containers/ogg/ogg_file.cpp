#include "containers/ogg/ogg_file.h"
#include "containers/container.h"
#include "core/messages.h"

namespace tw {

namespace {

std::string_view identification_signature(Container codec) {
    switch (codec) {
        case Container::vorbis: return std::string_view("\x01vorbis", 7);
        case Container::opus: return "OpusHead";
        default: return "Speex   ";
    }
}

// The shortest identification header each codec defines.
std::size_t identification_length(Container codec) {
    switch (codec) {
        case Container::vorbis: return 30;
        case Container::opus: return 19;
        default: return 80;
    }
}

}  // namespace

std::size_t ogg_header_packet_count(Container codec) { return codec == Container::vorbis ? 3 : 2; }

std::string_view ogg_comment_signature(Container codec) {
    switch (codec) {
        case Container::vorbis: return std::string_view("\x03vorbis", 7);
        case Container::opus: return "OpusTags";
        default: return "";
    }
}

Result<OggFile> read_ogg_file(const ByteSource& file, Container codec) {
    OggFile out;
    out.headers = TW_TRY(ogg::read_header_packets(file, ogg_header_packet_count(codec)));
    const auto& packets = out.headers.packets;
    if (packets.empty() || !starts_with(packets[0], identification_signature(codec)))
        return fail(container_error(codec, kOggMissingSignature));
    if (packets[0].size() < identification_length(codec)) return fail(container_error(codec, kOggTruncatedHeader));
    if (packets.size() < 2) return fail(kExpectedMetadataPacket);
    if (packets.size() < ogg_header_packet_count(codec)) return fail(container_error(codec, kOggMissingSetupHeader));

    const Bytes& comment = packets[1];
    const std::string_view signature = ogg_comment_signature(codec);
    if (!starts_with(comment, signature)) return fail(kCommentSignatureMissing);
    out.comments = TW_TRY(parse_comment_body(ByteView(comment).subspan(signature.size())));
    extract_picture_fields(out.comments);
    return out;
}

}  // namespace tw
