#include "containers/content_check.h"

#include "containers/container_row.h"
#include "containers/registry.h"
#include "tags/id3v2/header.h"

namespace tw {

namespace {

bool syncs_at_start(const Signature& s, ByteView b) {
    return s.frame_sync && b.size() >= 2 && s.frame_sync(b[0], b[1]);
}

bool matches_start(const Signature& s, ByteView b) { return (s.at_start && s.at_start(b)) || syncs_at_start(s, b); }

const ContainerRow* from_signature(ByteView b) {
    for (bool last : {false, true})
        for (const ContainerRow* row : container_rows())
            if (row->signature.tried_last == last && matches_start(row->signature, b)) return row;
    return nullptr;
}

const ContainerRow* after_id3v2(ByteView b) {
    for (const ContainerRow* row : container_rows())
        if (row->signature.after_id3v2 && row->signature.at_start(b)) return row;
    return nullptr;
}

Result<const ContainerRow*> unmarked_stream(const ByteSource& file, std::uint64_t at) {
    for (const ContainerRow* row : container_rows())
        if (row->signature.unmarked_at && TW_TRY(row->signature.unmarked_at(file, at))) return row;
    return nullptr;
}

const ContainerRow* frame_sync(std::uint8_t b0, std::uint8_t b1) {
    for (const ContainerRow* row : container_rows())
        if (row->signature.frame_sync && row->signature.frame_sync(b0, b1)) return row;
    return nullptr;
}

}  // namespace

Result<const ContainerRow*> detect_container(const ByteSource& file) {
    Bytes start = TW_TRY(file.read_at(0, kSignatureLength));
    if (start.empty()) return fail(ErrorKind::unsupported, kNoFormat);
    if (const ContainerRow* c = from_signature(start)) return c;

    // Where a stream may begin: after an ID3v2 tag, or at the start of a
    // file whose stream follows some junk.
    std::uint64_t after = 0;
    if (start.size() >= id3v2::kHeaderSize && id3v2::looks_like_header(start)) {
        after = id3v2::kHeaderSize + id3v2::decode_synchsafe(load_be32(ByteView(start).subspan(6)));
        Bytes next = TW_TRY(file.read_at(after, 4));
        if (const ContainerRow* c = after_id3v2(next)) return c;
    }
    if (const ContainerRow* c = TW_TRY(unmarked_stream(file, after))) return c;
    Bytes window = TW_TRY(file.read_at(after, kFrameSyncWindow + 1));
    for (std::size_t i = 0; i + 1 < window.size() && i < kFrameSyncWindow; ++i)
        if (const ContainerRow* c = frame_sync(window[i], window[i + 1])) return c;
    return fail(ErrorKind::unsupported, kNoFormat);
}

}  // namespace tw
