#pragma once

#include "containers/ape_family/ape_family.h"
#include "containers/container_row.h"

namespace tw {

// Monkey's Audio, Musepack and WavPack: an APE tag and an ID3v1 record at the
// end; a leading ID3v2 tag, where one is there, may only be removed.
extern const ContainerRow kApeRow;
extern const ContainerRow kMusepackRow;
extern const ContainerRow kWavPackRow;

// A leading ID3v2 tag (Monkey's Audio only), then the APE tag, then the ID3v1
// record.
Result<TaggedFile> read_ape_family_generic(const ByteSource& file, const ApeFamilyMember& member);
Result<void> write_ape_family_tag(FileImage& image, const GenericTag& tag);

}  // namespace tw
