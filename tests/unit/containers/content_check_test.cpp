// The content check: which container a file's first bytes name.
#include <gtest/gtest.h>

#include "containers/adts/adts_row.h"
#include "containers/ape_family/ape_family_rows.h"
#include "containers/content_check.h"
#include "containers/flac/flac_row.h"
#include "containers/mp4/mp4_row.h"
#include "containers/mpeg/mpeg_row.h"
#include "containers/ogg/ogg_rows.h"
#include "containers/riff/riff_rows.h"
#include "core/messages.h"
#include "support/bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(ContentCheck, RecognisesEveryContainerFromItsBytes) {
    auto ogg = [](std::string_view at28) {
        Bytes b = B("OggS") + Bytes(24, 0) + B(at28);
        b.resize(std::max<std::size_t>(b.size(), 36), 0);
        return b;
    };
    const Bytes id3_empty = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes bytes;
        const ContainerRow* container;
    };
    const std::vector<Case> cases = {
        {"aiff", L("FORM\0\0\0\0AIFF"), &kAiffRow},
        {"aifc", L("FORM\0\0\0\0AIFC"), &kAiffRow},
        {"wav", L("RIFF\0\0\0\0WAVE"), &kWavRow},
        {"ape", B("MAC "), &kApeRow},
        {"vorbis", ogg("\x01vorbis"), &kVorbisRow},
        {"speex", ogg("Speex   "), &kSpeexRow},
        {"opus", ogg("OpusHead"), &kOpusRow},
        {"ogg of nothing known", ogg("FLAC"), nullptr},
        {"flac", B("fLaC"), &kFlacRow},
        {"wavpack", B("wvpk"), &kWavPackRow},
        {"mpeg", Bytes{0xFF, 0xFB}, &kMpegRow},
        {"adts", Bytes{0xFF, 0xF1}, &kAdtsRow},
        {"mp4",
         L("\0\0\0\x20"
           "ftypM4A "),
         &kMp4Row},
        {"musepack 8", B("MPCK"), &kMusepackRow},
        {"musepack 7", B("MP+\x07"), &kMusepackRow},
        {"id3 then flac", id3_empty + B("fLaC"), &kFlacRow},
        {"id3 then ape", id3_empty + B("MAC "), &kApeRow},
        {"id3 then musepack", id3_empty + B("MPCK"), &kMusepackRow},
        {"id3, junk, then mpeg", id3_empty + Bytes(700, 0) + Bytes{0xFF, 0xE3}, &kMpegRow},
        {"id3, too much junk", id3_empty + Bytes(1100, 0) + Bytes{0xFF, 0xFB}, nullptr},
        {"junk, then mpeg", Bytes(200, 0x20) + Bytes{0xFF, 0xFB}, &kMpegRow},
        {"junk, then adts", B("junk") + Bytes{0xFF, 0xF1}, &kAdtsRow},
        {"too much junk", Bytes(1024, 0) + Bytes{0xFF, 0xFB}, nullptr},
        {"empty", Bytes{}, nullptr},
        {"text", B("hello world"), nullptr},
    };
    for (const auto& c : cases) {
        auto got = detect_container(MemorySource(c.bytes));
        if (c.container) {
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ((*got)->name, c.container->name) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error().message, kNoFormat) << c.name;
        }
    }
}

}  // namespace
}  // namespace tw
