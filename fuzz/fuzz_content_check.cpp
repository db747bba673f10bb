// The content check never reads out of bounds, whatever the bytes.
#include <cstdint>

#include "containers/content_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::MemorySource source(tw::Bytes(data, data + size));
    (void)tw::detect_container(source);
    return 0;
}
