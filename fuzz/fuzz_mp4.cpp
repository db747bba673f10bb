// MP4 atoms and the item list, from any bytes.
#include <cstdint>

#include "containers/mp4/mp4_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::MemorySource source(tw::Bytes(data, data + size));
    (void)tw::read_mp4_file(source);
    (void)tw::locate_item_list(tw::ByteView(data, size));
    return 0;
}
