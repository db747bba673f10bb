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

// A new container is one folder that defines its row, and one line here.
constexpr std::array<const ContainerRow*, 12> kRows = {
    &kMpegRow, &kMp4Row,  &kFlacRow, &kVorbisRow, &kOpusRow,     &kSpeexRow,
    &kWavRow,  &kAiffRow, &kAdtsRow, &kApeRow,    &kMusepackRow, &kWavPackRow,
};

}  // namespace

std::span<const ContainerRow* const> container_rows() { return kRows; }

const ContainerRow& container_row(Container c) {
    for (const ContainerRow* row : kRows)
        if (row->id == c) return *row;
    return *kRows.front();  // every Container has a row (registry_test)
}

Result<TaggedFile> read_tagged_file(const ByteSource& file, std::optional<Container> container) {
    if (!container) return fail(ErrorKind::unsupported, kNoFormat);
    return container_row(*container).read(file);
}

std::string_view container_name(Container c) { return container_row(c).name; }

Error container_error(Container c, std::string_view message, ErrorKind kind) {
    return Error(kind, std::string(container_name(c)) + ": " + std::string(message));
}

TagFormat primary_tag_format(Container c) { return container_row(c).primary_format; }

bool container_accepts(Container c, TagFormat format) { return container_row(c).accepts(format); }

}  // namespace tw
