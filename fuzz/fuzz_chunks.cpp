// RIFF and AIFF chunks, RIFF INFO lists, and the APE-family and ADTS
// readers, from any bytes.
#include <cstdint>

#include "containers/adts/adts_file.h"
#include "containers/ape_family/ape_family.h"
#include "containers/riff/aiff_file.h"
#include "containers/riff/riff_file.h"
#include "tags/riff_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::MemorySource source(tw::Bytes(data, data + size));
    (void)tw::read_wav_file(source);
    (void)tw::read_aiff_file(source);
    (void)tw::read_adts_file(source);
    for (const tw::ApeFamilyMember* member : tw::kApeFamily) (void)tw::read_ape_family_file(source, *member);
    tw::RiffInfo info = tw::parse_riff_info(tw::ByteView(data, size));
    (void)tw::render_riff_info_chunk(info);
    return 0;
}
