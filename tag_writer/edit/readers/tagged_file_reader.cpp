#include "core/messages.h"
#include "edit/readers/generic_readers.h"

namespace tw {

Result<TaggedFile> read_tagged_file(const ByteSource& source, std::optional<Container> container) {
    if (!container) return fail(ErrorKind::unsupported, kNoFormat);
    switch (*container) {
        case Container::mpeg: return read_mpeg_generic(source);
        case Container::mp4: return read_mp4_generic(source);
        case Container::flac: return read_flac_generic(source);
        case Container::vorbis:
        case Container::opus:
        case Container::speex: return read_ogg_generic(source, *container);
        case Container::wav: return read_wav_generic(source);
        case Container::aiff: return read_aiff_generic(source);
        case Container::aac: return read_aac_generic(source);
        case Container::ape:
        case Container::musepack:
        case Container::wavpack: return read_ape_family_generic(source, *container);
    }
    return fail(ErrorKind::unsupported, kNoFormat);
}

}  // namespace tw
