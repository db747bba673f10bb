#include "containers/adts/adts_file.h"
#include "containers/ape_family/ape_family.h"
#include "edit/readers/generic_readers.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"

namespace tw {

// The leading ID3v2 tag, then the ID3v1 record.
Result<TaggedFile> read_aac_generic(const ByteSource& source) {
    AdtsFile adts = TW_TRY(read_adts_file(source));
    TaggedFile file{Container::aac, {}};
    if (adts.id3v2) file.tags.push_back(id3v2_to_generic(adts.id3v2->tag));
    if (adts.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*adts.id3v1)));
    return file;
}

// A leading ID3v2 tag (Monkey's Audio only), then the APE tag, then the ID3v1 record.
Result<TaggedFile> read_ape_family_generic(const ByteSource& source, Container c) {
    ApeFamilyFile stream = TW_TRY(read_ape_family_file(source, c));
    TaggedFile file{c, {}};
    if (stream.id3v2) file.tags.push_back(id3v2_to_generic(stream.id3v2->tag));
    if (stream.end_tags.ape) file.tags.push_back(TW_TRY(ape_to_generic(*stream.end_tags.ape)));
    if (stream.end_tags.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*stream.end_tags.id3v1)));
    return file;
}

}  // namespace tw
