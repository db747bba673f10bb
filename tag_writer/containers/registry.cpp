#include "containers/registry.h"

#include <array>

#include "containers/adts/adts_row.h"
#include "containers/ape_family/ape_family_rows.h"
#include "containers/flac/flac_row.h"
#include "containers/mp4/mp4_row.h"
#include "containers/mpeg/mpeg_row.h"
#include "containers/ogg/ogg_rows.h"
#include "containers/riff/riff_rows.h"
#include "core/messages.h"

namespace tw {

namespace {

// A new container is one folder that defines its row, and its row here (with
// the include of the folder's row header above).
constexpr auto kRows = std::to_array<const ContainerRow*>({
    &kMpegRow,
    &kMp4Row,
    &kFlacRow,
    &kVorbisRow,
    &kOpusRow,
    &kSpeexRow,
    &kWavRow,
    &kAiffRow,
    &kAdtsRow,
    &kApeRow,
    &kMusepackRow,
    &kWavPackRow,
});

}  // namespace

std::span<const ContainerRow* const> container_rows() { return kRows; }

Result<TaggedFile> read_tagged_file(const ByteSource& file, const ContainerRow* container) {
    if (!container) return fail(ErrorKind::unsupported, kNoFormat);
    return container->read(file);
}

}  // namespace tw
