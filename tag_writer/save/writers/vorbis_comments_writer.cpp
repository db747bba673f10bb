#include "generic/vorbis_mapping.h"
#include "save/flac_comment_writer.h"
#include "save/ogg_comment_writer.h"
#include "save/tag_save.h"
#include "save/writers/format_writers.h"

namespace tw {

Result<void> write_vorbis_comments_generic(FileImage& image, Container c, const GenericTag& tag) {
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
