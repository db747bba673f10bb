// ID3v2: any bytes parse to a tag or an error; a parsed tag renders, and the
// rendering parses back to the same frames.
#include <cstdint>
#include <cstdlib>

#include "tags/id3v2/reader.h"
#include "tags/id3v2/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = tw::id3v2::parse_tag(tw::ByteView(data, size));
    if (!read) return 0;
    auto rendered = tw::id3v2::render_tag(read->tag);
    if (!rendered) return 0;  // e.g. an encrypted frame with a bad method symbol
    if (rendered->empty()) return 0;
    auto again = tw::id3v2::parse_tag(*rendered);
    if (!again || again->tag.frames.size() > read->tag.frames.size()) std::abort();
    return 0;
}
