#include "core/messages.h"
#include "generic/vorbis_mapping.h"
#include "containers/flac/flac_writer.h"
#include "containers/generic_writers.h"
#include "containers/ogg/ogg_writer.h"
#include "containers/tag_save.h"

namespace tw {

Result<void> write_vorbis_generic(FileImage& image, Container c, const GenericTag& tag) {
    const VorbisComments block = generic_to_vorbis(tag);
    switch (c) {
        case Container::flac: return write_flac_comments(image, block);
        case Container::vorbis:
        case Container::opus:
        case Container::speex: return write_ogg_comments(image, block, c);
        default: return fail(kFormatNotSupported);
    }
}

}  // namespace tw
