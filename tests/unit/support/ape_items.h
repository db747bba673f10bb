// APE tags of items as the tag model holds them, laid out by the byte
// builders of ape_bytes.h rather than by the renderer under test.
#pragma once

#include <cstdint>
#include <vector>

#include "support/ape_bytes.h"
#include "tags/ape_tag.h"

namespace tw::testing {

// A tag with a header around `items`: flags are the read-only bit and the
// item kind above it.
inline Bytes ape_tag(const std::vector<ApeItem>& items) {
    Bytes body;
    for (const ApeItem& i : items)
        body = body + ape_item(static_cast<std::uint32_t>(i.value.size()),
                               (i.read_only ? 1u : 0u) | (std::uint32_t{static_cast<std::uint8_t>(i.kind)} << 1),
                               i.key + '\0', to_string(i.value));
    return ape_tag_bytes(body, static_cast<std::uint32_t>(items.size()), true);
}

}  // namespace tw::testing
