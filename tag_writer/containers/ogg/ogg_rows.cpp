#include "containers/ogg/ogg_rows.h"

#include <array>

#include "containers/ogg/ogg_file.h"
#include "containers/ogg/ogg_writer.h"
#include "core/messages.h"
#include "generic/vorbis_mapping.h"

namespace tw {

Result<TaggedFile> read_ogg_generic(const ByteSource& source, const OggCodec& codec) {
    OggFile ogg = TW_TRY(read_ogg_file(source, codec));
    TaggedFile file = codec.row->untagged();
    file.tags.push_back(vorbis_to_generic(ogg.comments));
    return file;
}

namespace ogg_rows {
namespace {

// The row functions of one codec's streams.
template <const OggCodec& codec>
Result<TaggedFile> read_tags(const ByteSource& file) {
    return read_ogg_generic(file, codec);
}

template <const OggCodec& codec>
Result<VorbisComments> read_comments(const ByteSource& file) {
    return TW_TRY(read_ogg_file(file, codec)).comments;
}

template <const OggCodec& codec>
Result<void> write_comments(FileImage& image, const VorbisComments& block) {
    return write_ogg_comments(image, block, codec);
}

template <const OggCodec& codec>
Result<void> write_tag(FileImage& image, const GenericTag& tag) {
    if (tag.format() != TagFormat::vorbis_comments) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return write_ogg_comments(image, generic_to_vorbis(tag), codec);
}

// The identification header's signature on the first page.
bool is_vorbis(ByteView b) { return has_at(b, 0, "OggS") && b.size() >= 36 && has_at(b, 29, "vorbis"); }
bool is_opus(ByteView b) { return has_at(b, 0, "OggS") && has_at(b, 28, "OpusHead"); }
bool is_speex(ByteView b) { return has_at(b, 0, "OggS") && has_at(b, 28, "Speex   "); }

constexpr std::array kVorbisExtensions = {Extension{"ogg", Road::vorbis_comments}};
constexpr std::array kOpusExtensions = {Extension{"opus", Road::vorbis_comments}};
constexpr std::array kSpeexExtensions = {Extension{"spx"}};
constexpr std::array kAccepted = {TagFormat::vorbis_comments};

template <const OggCodec& codec>
constexpr ContainerRow ogg_row(std::string_view name, std::span<const Extension> extensions,
                               bool (*signature)(ByteView)) {
    return ContainerRow{
        .name = name,
        .extensions = extensions,
        .signature = {.at_start = signature},
        .primary_format = TagFormat::vorbis_comments,
        .accepted_formats = kAccepted,
        .read = read_tags<codec>,
        .write = write_tag<codec>,
        .read_comments = read_comments<codec>,
        .write_comments = write_comments<codec>,
    };
}

}  // namespace
}  // namespace ogg_rows

constinit const ContainerRow kVorbisRow =
    ogg_rows::ogg_row<kVorbisCodec>("Vorbis", ogg_rows::kVorbisExtensions, ogg_rows::is_vorbis);
constinit const ContainerRow kOpusRow =
    ogg_rows::ogg_row<kOpusCodec>("Opus", ogg_rows::kOpusExtensions, ogg_rows::is_opus);
constinit const ContainerRow kSpeexRow =
    ogg_rows::ogg_row<kSpeexCodec>("Speex", ogg_rows::kSpeexExtensions, ogg_rows::is_speex);

}  // namespace tw
