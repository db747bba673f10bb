#include <algorithm>

#include "containers/riff/aiff_file.h"
#include "containers/riff/riff_file.h"
#include "edit/readers/generic_readers.h"
#include "generic/aiff_text_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/riff_info_mapping.h"

namespace tw {

namespace {

// A tag and the offset of its chunk: the file object lists tags in file order.
struct Placed {
    std::uint64_t offset;
    GenericTag tag;
};

TaggedFile in_file_order(Container c, std::vector<Placed> placed) {
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    TaggedFile file{c, {}};
    for (Placed& p : placed) file.tags.push_back(std::move(p.tag));
    return file;
}

}  // namespace

Result<TaggedFile> read_wav_generic(const ByteSource& source) {
    WavFile wav = TW_TRY(read_wav_file(source));
    std::vector<Placed> placed;
    if (wav.id3v2) placed.push_back(Placed{wav.id3v2_offset, id3v2_to_generic(wav.id3v2->tag)});
    if (wav.info) placed.push_back(Placed{wav.info_offset, riff_info_to_generic(*wav.info)});
    return in_file_order(Container::wav, std::move(placed));
}

Result<TaggedFile> read_aiff_generic(const ByteSource& source) {
    AiffFile aiff = TW_TRY(read_aiff_file(source));
    std::vector<Placed> placed;
    if (aiff.id3v2) placed.push_back(Placed{aiff.id3v2_offset, id3v2_to_generic(aiff.id3v2->tag)});
    if (aiff.text) placed.push_back(Placed{aiff.text_offset, aiff_text_to_generic(*aiff.text)});
    return in_file_order(Container::aiff, std::move(placed));
}

}  // namespace tw
