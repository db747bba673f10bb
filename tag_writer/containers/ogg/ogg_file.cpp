#include "containers/ogg/ogg_file.h"

#include "containers/container_row.h"
#include "core/messages.h"

namespace tw {

Result<OggFile> read_ogg_file(const ByteSource& file, const OggCodec& codec) {
    OggFile out;
    out.headers = TW_TRY(ogg::read_header_packets(file, codec.header_packet_count));
    const auto& packets = out.headers.packets;
    if (packets.empty() || !starts_with(packets[0], codec.identification_signature))
        return fail(container_error(*codec.row, kOggMissingSignature));
    if (packets[0].size() < codec.identification_length) return fail(container_error(*codec.row, kOggTruncatedHeader));
    if (packets.size() < 2) return fail(kExpectedMetadataPacket);
    if (packets.size() < codec.header_packet_count) return fail(container_error(*codec.row, kOggMissingSetupHeader));

    const Bytes& comment = packets[1];
    const std::string_view signature = codec.comment_signature;
    if (!starts_with(comment, signature)) return fail(kCommentSignatureMissing);
    out.comments = TW_TRY(parse_comment_body(ByteView(comment).subspan(signature.size())));
    extract_picture_fields(out.comments);
    return out;
}

}  // namespace tw
