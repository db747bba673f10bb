// The content check: which container a file's first bytes name.
#include <gtest/gtest.h>

#include "containers/content_check.h"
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
        std::optional<Container> container;
    };
    const std::vector<Case> cases = {
        {"aiff", L("FORM\0\0\0\0AIFF"), Container::aiff},
        {"aifc", L("FORM\0\0\0\0AIFC"), Container::aiff},
        {"wav", L("RIFF\0\0\0\0WAVE"), Container::wav},
        {"ape", B("MAC "), Container::ape},
        {"vorbis", ogg("\x01vorbis"), Container::vorbis},
        {"speex", ogg("Speex   "), Container::speex},
        {"opus", ogg("OpusHead"), Container::opus},
        {"ogg of nothing known", ogg("FLAC"), std::nullopt},
        {"flac", B("fLaC"), Container::flac},
        {"wavpack", B("wvpk"), Container::wavpack},
        {"mpeg", Bytes{0xFF, 0xFB}, Container::mpeg},
        {"adts", Bytes{0xFF, 0xF1}, Container::aac},
        {"mp4",
         L("\0\0\0\x20"
           "ftypM4A "),
         Container::mp4},
        {"musepack 8", B("MPCK"), Container::musepack},
        {"musepack 7", B("MP+\x07"), Container::musepack},
        {"id3 then flac", id3_empty + B("fLaC"), Container::flac},
        {"id3 then ape", id3_empty + B("MAC "), Container::ape},
        {"id3 then musepack", id3_empty + B("MPCK"), Container::musepack},
        {"id3, junk, then mpeg", id3_empty + Bytes(700, 0) + Bytes{0xFF, 0xE3}, Container::mpeg},
        {"id3, too much junk", id3_empty + Bytes(1100, 0) + Bytes{0xFF, 0xFB}, std::nullopt},
        {"junk, then mpeg", Bytes(200, 0x20) + Bytes{0xFF, 0xFB}, Container::mpeg},
        {"junk, then adts", B("junk") + Bytes{0xFF, 0xF1}, Container::aac},
        {"too much junk", Bytes(1024, 0) + Bytes{0xFF, 0xFB}, std::nullopt},
        {"empty", Bytes{}, std::nullopt},
        {"text", B("hello world"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = detect_container(MemorySource(c.bytes));
        if (c.container) {
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ(*got, *c.container) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error().message, kNoFormat) << c.name;
        }
    }
}

}  // namespace
}  // namespace tw
