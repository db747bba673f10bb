// Ogg files on the generic road: each codec's reader refuses the streams of the
// others.
#include <gtest/gtest.h>

#include "containers/ogg/ogg_file.h"
#include "containers/ogg/ogg_rows.h"
#include "core/messages.h"
#include "support/ogg_bytes.h"

namespace tw {
namespace {

using namespace tw::ogg;

using namespace tw::testing;

TEST(OggReader, EachCodecsReaderRefusesTheOthers) {
    const Bytes vorbis = stream(with_audio(
        {{{{vorbis_id()}}, 0, kBeginningOfStream}, {{{vorbis_comment("v", {"A=1"})}, {vorbis_setup()}}}}, 1));
    const Bytes opus = stream(with_audio({{{{opus_head()}}, 0, kBeginningOfStream}, {{{opus_tags("v", {"A=1"})}}}}, 1));
    const Bytes speex =
        stream(with_audio({{{{speex_header()}}, 0, kBeginningOfStream}, {{{comment_body("v", {"A=1"})}}}}, 1));
    struct Case {
        const Bytes& file;
        const OggCodec& reader;
        const char* error;
    };
    const std::vector<Case> cases = {
        {vorbis, kVorbisCodec, nullptr},
        {opus, kOpusCodec, nullptr},
        {speex, kSpeexCodec, nullptr},
        {opus, kVorbisCodec, "Vorbis: File missing magic signature"},
        {speex, kVorbisCodec, "Vorbis: File missing magic signature"},
        {vorbis, kOpusCodec, "Opus: File missing magic signature"},
        {vorbis, kSpeexCodec, "Speex: File missing magic signature"},
    };
    for (const auto& c : cases) {
        MemorySource src(c.file);
        auto read = read_ogg_file(src, c.reader);
        if (c.error) {
            ASSERT_FALSE(read) << c.error;
            EXPECT_EQ(read.error().message, c.error);
        } else {
            ASSERT_TRUE(read) << read.error().render();
            EXPECT_EQ(read->comments, (VorbisComments{"v", {{"A", "1"}}, {}}));
            auto tagged = read_ogg_generic(src, c.reader);
            ASSERT_TRUE(tagged);
            EXPECT_EQ(tagged->primary_format, TagFormat::vorbis_comments);
            ASSERT_EQ(tagged->tags.size(), 1u);
        }
    }
    MemorySource one_packet(stream({{{{opus_head()}}, 0, kBeginningOfStream | kEndOfStream}}));
    EXPECT_EQ(read_ogg_file(one_packet, kOpusCodec).error().message, kExpectedMetadataPacket);
}

}  // namespace
}  // namespace tw
