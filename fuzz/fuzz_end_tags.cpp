// ID3v1 records and APE tags: located, parsed and mapped to generic tags
// from any bytes; what parses renders again.
#include <cstdint>

#include "containers/end_tags/end_tags.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "tags/ape_tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::Bytes bytes(data, data + size);
    tw::MemorySource source(bytes);
    auto tags = tw::read_end_tags(source, 0);
    if (!tags) return 0;
    if (tags->ape) {
        auto generic = tw::ape_to_generic(*tags->ape);
        if (generic) {
            generic->add_text(tw::NamedKey::genre, "Jazz");
            (void)tw::generic_to_ape(*generic);
        }
    }
    if (tags->id3v1) {
        auto generic = tw::id3v1_to_generic(*tags->id3v1);
        if (generic) {
            generic->add_text(tw::NamedKey::genre, "Rock");
            (void)tw::generic_to_id3v1(*generic);
        }
    }
    return 0;
}
