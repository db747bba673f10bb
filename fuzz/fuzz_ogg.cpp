// Ogg pages and the header packets of each codec, from any bytes.
#include <cstdint>

#include "containers/ogg/ogg_file.h"
#include "containers/ogg/ogg_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::MemorySource source(tw::Bytes(data, data + size));
    (void)tw::ogg::read_page(source, 0);
    for (const tw::OggCodec* codec : tw::kOggCodecs) (void)tw::read_ogg_file(source, *codec);
    return 0;
}
