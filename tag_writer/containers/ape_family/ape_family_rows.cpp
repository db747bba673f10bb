#include "containers/ape_family/ape_family_rows.h"

#include <array>

#include "containers/ape_family/ape_family.h"
#include "containers/ape_family/musepack_early.h"
#include "containers/end_tags/end_tags_writer.h"
#include "containers/mpeg/mpeg_writer.h"
#include "core/messages.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"

namespace tw {

Result<TaggedFile> read_ape_family_generic(const ByteSource& source, const ApeFamilyMember& member) {
    ApeFamilyFile stream = TW_TRY(read_ape_family_file(source, member));
    TaggedFile file = member.row->untagged();
    if (stream.id3v2) file.tags.push_back(id3v2_to_generic(stream.id3v2->tag));
    if (stream.end_tags.ape) file.tags.push_back(TW_TRY(ape_to_generic(*stream.end_tags.ape)));
    if (stream.end_tags.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*stream.end_tags.id3v1)));
    return file;
}

namespace {

// A leading ID3v2 tag is never the one edited: it stays byte for byte unless
// the edit kept a field of it in step or cleared one, and goes when it holds
// no frame. Only a tag read from the file reaches here, so none is made anew.
Result<void> write_leading_id3v2(FileImage& image, const GenericTag& tag) {
    id3v2::Tag rendered = generic_to_id3v2(tag);
    if (!rendered.frames.empty() && id3v2_unchanged(tag)) return {};
    return write_id3v2_at_start(image, rendered);
}

}  // namespace

Result<void> write_ape_family_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::ape: return write_ape_at_end(image, TW_TRY(generic_to_ape(tag)));
        case TagFormat::id3v1: return write_id3v1_at_end(image, generic_to_id3v1(tag));
        case TagFormat::id3v2: return write_leading_id3v2(image, tag);
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

namespace ape_family_rows {
namespace {

template <const ApeFamilyMember& member>
Result<TaggedFile> read_tags(const ByteSource& file) {
    return read_ape_family_generic(file, member);
}

bool is_monkeys(ByteView b) { return has_at(b, 0, "MAC"); }
bool is_musepack(ByteView b) { return has_at(b, 0, "MPCK") || has_at(b, 0, "MP+"); }
bool is_wavpack(ByteView b) { return has_at(b, 0, "wvpk"); }

constexpr std::array kApeExtensions = {Extension{"ape"}};
constexpr std::array kMusepackExtensions = {Extension{"mpc"}, Extension{"mp+"}, Extension{"mpp"}};
constexpr std::array kWavPackExtensions = {Extension{"wv"}};
constexpr std::array kWithId3v2 = {TagFormat::ape, TagFormat::id3v1, TagFormat::id3v2};
constexpr std::array kWithoutId3v2 = {TagFormat::ape, TagFormat::id3v1};

}  // namespace
}  // namespace ape_family_rows

constinit const ContainerRow kApeRow{
    .name = "Ape",
    .extensions = ape_family_rows::kApeExtensions,
    .signature = {.at_start = ape_family_rows::is_monkeys, .after_id3v2 = true},
    .primary_format = TagFormat::ape,
    .accepted_formats = ape_family_rows::kWithId3v2,
    .seldom_read_format = TagFormat::id3v2,
    .read = ape_family_rows::read_tags<kMonkeysAudio>,
    .write = write_ape_family_tag,
    .write_id3v2 = remove_id3v2_at_start,
};

// A Musepack stream of version 4 to 6 has no signature: its header word and
// its chain of frames tell it. Its bytes may hold a frame sync by chance, so
// it is looked for before one.
constinit const ContainerRow kMusepackRow{
    .name = "Mpc",
    .extensions = ape_family_rows::kMusepackExtensions,
    .signature = {.at_start = ape_family_rows::is_musepack,
                  .after_id3v2 = true,
                  .tried_last = true,
                  .unmarked_at = is_early_musepack},
    .primary_format = TagFormat::ape,
    .accepted_formats = ape_family_rows::kWithId3v2,
    .seldom_read_format = TagFormat::id3v2,
    .read = ape_family_rows::read_tags<kMusepack>,
    .write = write_ape_family_tag,
    .write_id3v2 = remove_id3v2_at_start,
};

constinit const ContainerRow kWavPackRow{
    .name = "WavPack",
    .extensions = ape_family_rows::kWavPackExtensions,
    .signature = {.at_start = ape_family_rows::is_wavpack},
    .primary_format = TagFormat::ape,
    .accepted_formats = ape_family_rows::kWithoutId3v2,
    .read = ape_family_rows::read_tags<kWavPack>,
    .write = write_ape_family_tag,
};

}  // namespace tw
