// A whole generic-road edit on a file in memory: read the file as the
// container its first byte picks, edit the editable tag, save into a file
// image and read the image back. Every failure must be an error value.
#include <cstdint>

#include "roads/readers/generic_readers.h"
#include "disk/file_image.h"
#include "formats/tag_save.h"

namespace {
constexpr tw::Container kContainers[] = {
    tw::Container::mpeg, tw::Container::mp4, tw::Container::flac, tw::Container::vorbis,
    tw::Container::opus, tw::Container::speex, tw::Container::wav, tw::Container::aiff,
    tw::Container::aac, tw::Container::ape, tw::Container::musepack, tw::Container::wavpack,
};

tw::Result<tw::TaggedFile> read_as(const tw::ByteSource& s, tw::Container c) {
    switch (c) {
        case tw::Container::mpeg: return tw::read_mpeg_generic(s);
        case tw::Container::mp4: return tw::read_mp4_generic(s);
        case tw::Container::flac: return tw::read_flac_generic(s);
        case tw::Container::vorbis:
        case tw::Container::opus:
        case tw::Container::speex: return tw::read_ogg_generic(s, c);
        case tw::Container::wav: return tw::read_wav_generic(s);
        case tw::Container::aiff: return tw::read_aiff_generic(s);
        case tw::Container::aac: return tw::read_aac_generic(s);
        default: return tw::read_ape_family_generic(s, c);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const tw::Container container = kContainers[data[0] % std::size(kContainers)];
    const std::uint8_t edit = data[1];
    tw::MemorySource source(tw::Bytes(data + 2, data + size));
    auto file = read_as(source, container);
    if (!file) return 0;
    tw::GenericTag& tag = tw::editable_tag(*file);
    tag.remove(tw::NamedKey::genre);
    if (edit & 1) tag.add_text(tw::NamedKey::genre, "Deep House");
    if (edit & 2) tag.add_text(std::string("----:com.apple.iTunes:TAGS"), "a; b");
    if (edit & 4) tag.add_text(tw::NamedKey::integer_bpm, "120");
    if (edit & 8) tag.remove(tw::NamedKey::rating);
    tw::FileImage image(source);
    if (!tw::save_tagged_file(*file, image)) return 0;
    (void)image.read_at(0, static_cast<std::size_t>(image.size()));
    return 0;
}
