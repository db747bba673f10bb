// Vorbis comment bodies, FLAC pictures and whole FLAC metadata, from any
// bytes; what parses renders again.
#include <cstdint>

#include "containers/flac/flac_file.h"
#include "tags/flac_picture.h"
#include "tags/vorbis_comments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::ByteView bytes(data, size);
    if (auto comments = tw::parse_comment_body(bytes))
        (void)tw::render_comment_body(tw::vendor_of_body(bytes), *comments, true);
    if (auto picture = tw::parse_flac_picture(bytes)) (void)tw::render_flac_picture(*picture);
    tw::MemorySource source(tw::Bytes(data, data + size));
    (void)tw::read_flac_file(source);
    return 0;
}
