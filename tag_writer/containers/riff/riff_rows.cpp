#include "containers/riff/riff_rows.h"

#include <algorithm>
#include <array>

#include "containers/riff/aiff_file.h"
#include "containers/riff/riff_file.h"
#include "containers/riff/riff_writer.h"
#include "core/messages.h"
#include "generic/aiff_text_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/riff_info_mapping.h"

namespace tw {

namespace riff_rows {
namespace {

// A tag and the offset of its chunk: the file object lists tags in file order.
struct Placed {
    std::uint64_t offset;
    GenericTag tag;
};

TaggedFile in_file_order(const ContainerRow& row, std::vector<Placed> placed) {
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    TaggedFile file = row.untagged();
    for (Placed& p : placed) file.tags.push_back(std::move(p.tag));
    return file;
}

template <const ChunkLayout& layout>
Result<void> write_id3v2(FileImage& image, const id3v2::Tag& tag) {
    return write_id3v2_chunk(image, layout, tag);
}

Result<void> write_wav_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::id3v2: return write_id3v2_chunk(image, kWavChunks, generic_to_id3v2(tag));
        case TagFormat::riff_info: return write_wav_info_generic(image, tag);
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

Result<void> write_aiff_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::id3v2: return write_id3v2_chunk(image, kAiffChunks, generic_to_id3v2(tag));
        case TagFormat::aiff_text: return write_aiff_text_generic(image, tag);
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

bool is_wave(ByteView b) { return has_at(b, 0, "RIFF") && has_at(b, 8, "WAVE"); }
bool is_aiff(ByteView b) { return has_at(b, 0, "FORM") && (has_at(b, 8, "AIFF") || has_at(b, 8, "AIFC")); }

constexpr std::array kWavExtensions = {Extension{"wav"}, Extension{"wave"}};
constexpr std::array kAiffExtensions = {Extension{"aif"}, Extension{"aiff"}, Extension{"aifc"}, Extension{"afc"}};
constexpr std::array kWavAccepted = {TagFormat::id3v2, TagFormat::riff_info};
constexpr std::array kAiffAccepted = {TagFormat::id3v2, TagFormat::aiff_text};

}  // namespace
}  // namespace riff_rows

Result<TaggedFile> read_wav_generic(const ByteSource& source) {
    WavFile wav = TW_TRY(read_wav_file(source));
    std::vector<riff_rows::Placed> placed;
    if (wav.id3v2) placed.push_back({wav.id3v2_offset, id3v2_to_generic(wav.id3v2->tag)});
    if (wav.info) placed.push_back({wav.info_offset, riff_info_to_generic(*wav.info)});
    return riff_rows::in_file_order(kWavRow, std::move(placed));
}

Result<TaggedFile> read_aiff_generic(const ByteSource& source) {
    AiffFile aiff = TW_TRY(read_aiff_file(source));
    std::vector<riff_rows::Placed> placed;
    if (aiff.id3v2) placed.push_back({aiff.id3v2_offset, id3v2_to_generic(aiff.id3v2->tag)});
    if (aiff.text) placed.push_back({aiff.text_offset, aiff_text_to_generic(*aiff.text)});
    return riff_rows::in_file_order(kAiffRow, std::move(placed));
}

constinit const ContainerRow kWavRow{
    .name = "Wav",
    .extensions = riff_rows::kWavExtensions,
    .signature = {.at_start = riff_rows::is_wave},
    .primary_format = TagFormat::id3v2,
    .accepted_formats = riff_rows::kWavAccepted,
    .read = read_wav_generic,
    .write = riff_rows::write_wav_tag,
    .write_id3v2 = riff_rows::write_id3v2<kWavChunks>,
};

constinit const ContainerRow kAiffRow{
    .name = "Aiff",
    .extensions = riff_rows::kAiffExtensions,
    .signature = {.at_start = riff_rows::is_aiff},
    .primary_format = TagFormat::id3v2,
    .accepted_formats = riff_rows::kAiffAccepted,
    .read = read_aiff_generic,
    .write = riff_rows::write_aiff_tag,
    .write_id3v2 = riff_rows::write_id3v2<kAiffChunks>,
};

}  // namespace tw
