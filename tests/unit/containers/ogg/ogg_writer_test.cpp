// Ogg: the comment writer's paging, on streams built in memory (pagings an
// encoder never makes included).
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "containers/ogg/ogg_file.h"
#include "containers/ogg/ogg_header_pages.h"
#include "containers/ogg/ogg_packets.h"
#include "containers/ogg/ogg_page.h"
#include "containers/ogg/ogg_rows.h"
#include "containers/ogg/ogg_writer.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "core/text.h"
#include "disk/file_image.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "support/ogg_bytes.h"
#include "support/source_bytes.h"
#include "support/vorbis_bytes.h"

namespace tw {
namespace {

using namespace tw::ogg;

using namespace tw::testing;

struct Written {
    Bytes file;
    bool audio_kept;  // the pages after the headers are one kept range of the old file
    bool patched;     // every kept range where it was, nothing derived: the save patches the headers
};
Result<Written> write(const Bytes& file, const VorbisComments& block, const OggCodec* codec) {
    MemorySource src(file);
    FileImage image(src);
    TW_CHECK(write_ogg_comments(image, block, *codec));
    const auto& last = image.pieces().back();
    return Written{read_all(image),
                   last.kind == FileImage::Piece::Kind::kept && last.offset + last.length == file.size(),
                   fits_in_place(place_pieces(image))};
}

TEST(OggWriter, CommentAndSetupSharingAPageAreSplitAndLaterPagesRenumbered) {
    const std::vector<PageLayout> headers = {
        {{{vorbis_id()}}, 0, kBeginningOfStream},
        {{{vorbis_comment("Xiph vendor", {"TITLE=t", "rating=1"})}, {vorbis_setup()}}}};
    const Bytes before = stream(with_audio(headers, 4));
    VorbisComments block{"ignored", {{"TITLE", "t"}, {"RATING", "102"}}, {}};
    auto written = write(before, block, &kVorbisCodec);
    ASSERT_TRUE(written) << written.error().render();
    EXPECT_FALSE(written->audio_kept);

    auto old_pages = pages_of(before);
    auto pages = pages_of(written->file);
    ASSERT_EQ(pages.size(), old_pages.size() + 1);
    // The comment ends its page: the framing bit, then the room for later edits.
    const Bytes comment = vorbis_comment("Xiph vendor", {"TITLE=t", "RATING=102"}) + Bytes(kCommentRoom, 0);
    EXPECT_EQ(pages[1].content, comment);
    EXPECT_EQ(pages[2].content, vorbis_setup());
    EXPECT_EQ(pages[2].header.header_type, 0);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].checksum_ok) << i;
        EXPECT_EQ(pages[i].header.sequence, i);
        EXPECT_EQ(pages[i].header.serial, kSerial);
    }
    for (std::size_t i = 2; i < old_pages.size(); ++i) {
        EXPECT_EQ(pages[i + 1].content, old_pages[i].content);
        EXPECT_EQ(pages[i + 1].header.granule, old_pages[i].header.granule);
        EXPECT_EQ(pages[i + 1].header.header_type, old_pages[i].header.header_type);
    }

    // Written again with the same fields, nothing changes any more, and the
    // audio pages stay where they are.
    auto again = write(written->file, block, &kVorbisCodec);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->audio_kept);
    EXPECT_EQ(again->file, written->file);
}

// The comment packet (signature, body, Vorbis framing bit) with vendor "v".
Bytes comment_packet(const OggCodec* codec, const std::vector<std::string>& fields) {
    if (codec == &kVorbisCodec) return vorbis_comment("v", fields);
    if (codec == &kOpusCodec) return opus_tags("v", fields);
    return comment_body("v", fields);
}
// Header pages with each packet on its own, as this writer lays them out,
// unless the Vorbis comment and setup share a page; then `audio` pages.
Bytes headers_then_audio(const OggCodec* codec, const Bytes& comment, std::size_t audio, bool shared_page = false) {
    std::vector<PageLayout> pages;
    if (codec == &kVorbisCodec) {
        pages = {{{{vorbis_id()}}, 0, kBeginningOfStream}};
        if (shared_page) {
            pages.push_back({{{comment}, {vorbis_setup()}}});
        } else {
            pages.push_back({{{comment}}});
            pages.push_back({{{vorbis_setup()}}});
        }
    } else if (codec == &kOpusCodec) {
        pages = {{{{opus_head()}}, 0, kBeginningOfStream}, {{{comment}}}};
    } else {
        pages = {{{{speex_header()}}, 0, kBeginningOfStream}, {{{comment}}}};
    }
    return stream(with_audio(pages, audio));
}

TEST(OggWriter, ACommentThatFitsItsRoomRewritesOnlyTheHeaderPages) {
    const std::vector<std::string> base = {"A=1"};
    const std::vector<std::string> grown = {"A=1", "GENRE=Rock"};  // 14 bytes more
    const VorbisComments to_base{"", {{"A", "1"}}, {}};
    const VorbisComments to_grown{"", {{"A", "1"}, {"GENRE", "Rock"}}, {}};
    struct Case {
        std::string name;
        const OggCodec* codec;
        Bytes before;
        const VorbisComments& block;
        Bytes packet;  // the comment packet written
        bool fits;
    };
    std::vector<Case> cases;
    for (const OggCodec* codec : kOggCodecs) {
        const std::string name = ascii_lowercase(codec->row->name);
        auto with_room = [&](const std::vector<std::string>& fields, std::size_t room) {
            return headers_then_audio(codec, comment_packet(codec, fields) + Bytes(room, 0), 2);
        };
        cases.push_back({name + ": grows within its room", codec, with_room(base, 100), to_grown,
                         comment_packet(codec, grown) + Bytes(86, 0), true});
        cases.push_back({name + ": grows by all of its room", codec, with_room(base, 14), to_grown,
                         comment_packet(codec, grown), true});
        cases.push_back({name + ": shrinks", codec, with_room(grown, 10), to_base,
                         comment_packet(codec, base) + Bytes(24, 0), true});
        cases.push_back({name + ": grows one byte past its room", codec, with_room(base, 13), to_grown,
                         comment_packet(codec, grown) + Bytes(kCommentRoom, 0), false});
    }
    // Room enough, paged otherwise than this writer pages: the pages are kept
    // as they are, only the comment's bytes in them change.
    cases.push_back({"vorbis: comment and setup share a page", &kVorbisCodec,
                     headers_then_audio(&kVorbisCodec, comment_packet(&kVorbisCodec, base) + Bytes(100, 0), 2, true),
                     to_grown, comment_packet(&kVorbisCodec, grown) + Bytes(86, 0), true});
    // opusenc leaves 512 zero bytes after the fields.
    cases.push_back({"opus: an encoder's padding", &kOpusCodec,
                     headers_then_audio(&kOpusCodec, opus_tags("v", base) + Bytes(512, 0), 2), to_grown,
                     opus_tags("v", grown) + Bytes(498, 0), true});

    for (const auto& c : cases) {
        auto written = write(c.before, c.block, c.codec);
        ASSERT_TRUE(written) << c.name << ": " << written.error().render();
        const std::vector<Bytes> old_packets = packets_of(c.before), packets = packets_of(written->file);
        ASSERT_EQ(packets.size(), old_packets.size()) << c.name;
        EXPECT_EQ(packets[1], c.packet) << c.name;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            if (i != 1) {
                EXPECT_EQ(packets[i], old_packets[i]) << c.name << " packet " << i;  // the setup header too
            }
        }

        const auto old_pages = pages_of(c.before), pages = pages_of(written->file);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].checksum_ok) << c.name << " page " << i;
            EXPECT_EQ(pages[i].header.sequence, i) << c.name;
        }
        EXPECT_EQ(written->patched, c.fits) << c.name;
        if (c.fits) {
            // Header pages as many and as long as before; the audio pages are
            // the old bytes at the old offsets.
            EXPECT_EQ(pages.size(), old_pages.size()) << c.name;
            ASSERT_EQ(written->file.size(), c.before.size()) << c.name;
            const std::size_t audio =
                old_pages[old_pages.size() - 2].header.total_length() + old_pages.back().header.total_length();
            EXPECT_TRUE(std::equal(c.before.end() - static_cast<std::ptrdiff_t>(audio), c.before.end(),
                                   written->file.end() - static_cast<std::ptrdiff_t>(audio)))
                << c.name;
        }
        for (std::size_t back = 1; back <= 2; ++back) {
            const auto& was = old_pages[old_pages.size() - back].header;
            const auto& now = pages[pages.size() - back];
            EXPECT_EQ(now.content, old_pages[old_pages.size() - back].content) << c.name;
            EXPECT_EQ(std::pair(now.header.granule, now.header.header_type), std::pair(was.granule, was.header_type))
                << c.name;
        }

        // Saving the result again with the same fields changes nothing.
        auto again = write(written->file, c.block, c.codec);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->file, written->file) << c.name;
        EXPECT_TRUE(again->patched) << c.name;
    }
}

TEST(OggWriter, ACommentPacketLargerThanAPageSpansSeveralAndItsVendorStays) {
    const Bytes before =
        stream(with_audio({{{{opus_head()}}, 0, kBeginningOfStream}, {{{opus_tags("libopus 1.3", {"A=1"})}}}}, 3));
    const std::string big(9000, 'x');
    VorbisComments block{"", {{"A", "1"}, {"LYRICS", big}}, {B("PICTURE")}};
    auto written = write(before, block, &kOpusCodec);
    ASSERT_TRUE(written) << written.error().render();
    EXPECT_FALSE(written->audio_kept);
    auto pages = pages_of(written->file);
    ASSERT_EQ(pages.size(), 1 + 2 + 3u);
    EXPECT_EQ(pages[1].header.granule, kNoGranule);
    EXPECT_EQ(pages[2].header.header_type, kContinuedPacket);
    EXPECT_EQ(pages[2].header.granule, 0u);
    const std::vector<Bytes> packets = packets_of(written->file);
    // No framing bit for Opus; the picture comes last as a field.
    EXPECT_EQ(packets[1], opus_tags("libopus 1.3", {"A=1", "LYRICS=" + big, "METADATA_BLOCK_PICTURE=UElDVFVSRQ=="}) +
                              Bytes(kCommentRoom, 0));
    for (const auto& p : pages) EXPECT_TRUE(p.checksum_ok);
    EXPECT_EQ(pages.back().header.sequence, 5u);
}

TEST(OggWriter, KeepsAudioThatSharedTheLastHeaderPageAndOtherStreamsPages) {
    // The setup packet's page also starts the first audio packet, which
    // ends on the next page; another stream's pages are interleaved.
    const Bytes audio_start = pattern(300, 1), audio_rest = pattern(50, 2);
    const Bytes before = stream({
        {{{vorbis_id()}}, 0, kBeginningOfStream},
        {{{B("other stream header")}}, 0, kBeginningOfStream, kOtherSerial},
        {{{vorbis_comment("v", {})}, {vorbis_setup()}, {Bytes(audio_start.begin(), audio_start.begin() + 255), false}},
         0},
        {{{Bytes(audio_start.begin() + 255, audio_start.end()) + audio_rest}}, 2000},
        {{{B("other stream data")}}, 500, kEndOfStream, kOtherSerial},
        {{{pattern(90, 3)}}, 3000, kEndOfStream},
    });
    auto written = write(before, VorbisComments{"", {{"A", "1"}}, {}}, &kVorbisCodec);
    ASSERT_TRUE(written) << written.error().render();

    std::vector<Bytes> old_packets = packets_of(before), new_packets = packets_of(written->file);
    ASSERT_EQ(new_packets.size(), old_packets.size());
    EXPECT_EQ(new_packets[1], vorbis_comment("v", {"A=1"}) + Bytes(kCommentRoom, 0));
    new_packets[1] = old_packets[1];
    EXPECT_EQ(new_packets, old_packets);

    std::vector<std::uint32_t> ours, others;
    for (const auto& p : pages_of(written->file)) {
        EXPECT_TRUE(p.checksum_ok);
        (p.header.serial == kSerial ? ours : others).push_back(p.header.sequence);
    }
    EXPECT_EQ(ours, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(others, (std::vector<std::uint32_t>{0, 1}));
    // The page left with the start of the audio packet has no packet ending on it.
    auto pages = pages_of(written->file);
    EXPECT_EQ(pages[1].header.serial, kOtherSerial);
    EXPECT_EQ(pages[4].header.granule, kNoGranule);
    EXPECT_EQ(pages[5].header.header_type, kContinuedPacket);
}

// `file` with the last content byte of its page number `index` changed, as a
// bad download or a bad sector leaves it: the page's checksum no longer fits.
Bytes with_damaged_page(Bytes file, std::size_t index) {
    const auto pages = pages_of(file);
    std::uint64_t end = 0;
    for (std::size_t i = 0; i <= index; ++i) end += pages.at(i).header.total_length();
    file[static_cast<std::size_t>(end - 1)] ^= 0x5A;
    return file;
}

// Audio pages are never read, only carried: one with a bad checksum is kept
// as damaged as it was whether the audio stays where it is, moves, or is
// renumbered behind header pages of another count. A checker still finds
// that page, and only that one; its content is never passed off as sound.
TEST(OggWriter, AnAudioPageWithABadChecksumStaysExactlyAsWrong) {
    const VorbisComments small{"", {{"A", "1"}}, {}};
    const VorbisComments large{"", {{"A", "1"}, {"LYRICS", std::string(9000, 'x')}}, {}};
    struct Case {
        const char* name;
        const OggCodec* codec;
        Bytes before;  // three audio pages, the middle one damaged
        const VorbisComments& block;
        std::uint32_t shift;  // how far the audio pages' sequence numbers move
        bool patched;
    };
    auto audio_damaged = [](const OggCodec* codec, std::size_t room, bool shared_page = false) {
        const Bytes file = headers_then_audio(codec, comment_packet(codec, {}) + Bytes(room, 0), 3, shared_page);
        return with_damaged_page(file, pages_of(file).size() - 2);
    };
    const std::vector<Case> cases = {
        {"vorbis: comment and setup shared a page", &kVorbisCodec, audio_damaged(&kVorbisCodec, 0, true), small, 1,
         false},
        {"vorbis: the comment fits its room", &kVorbisCodec, audio_damaged(&kVorbisCodec, 100), small, 0, true},
        {"opus: the comment moves the audio", &kOpusCodec, audio_damaged(&kOpusCodec, 0), small, 0, false},
        {"opus: the comment takes a page more", &kOpusCodec, audio_damaged(&kOpusCodec, 0), large, 1, false},
        {"speex: the comment fits its room", &kSpeexCodec, audio_damaged(&kSpeexCodec, 100), small, 0, true},
    };
    for (const auto& c : cases) {
        const auto old_pages = pages_of(c.before);
        const std::size_t damaged = old_pages.size() - 2;
        const std::uint32_t wrong_by = old_pages[damaged].wrong_by;
        ASSERT_NE(wrong_by, 0u) << c.name;

        auto written = write(c.before, c.block, c.codec);
        ASSERT_TRUE(written) << c.name << ": " << written.error().render();
        EXPECT_EQ(written->patched, c.patched) << c.name;
        const auto pages = pages_of(written->file);
        ASSERT_EQ(pages.size(), old_pages.size() + c.shift) << c.name;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].header.sequence, i) << c.name;
            EXPECT_EQ(pages[i].wrong_by, i == damaged + c.shift ? wrong_by : 0u) << c.name << " page " << i;
        }
        for (std::size_t back = 1; back <= 3; ++back) {
            const StoredPage& was = old_pages[old_pages.size() - back];
            const StoredPage& now = pages[pages.size() - back];
            EXPECT_EQ(now.content, was.content) << c.name;
            EXPECT_EQ(std::tuple(now.header.granule, now.header.header_type, now.header.lacing),
                      std::tuple(was.header.granule, was.header.header_type, was.header.lacing))
                << c.name;
        }
    }
}

// Another stream's page among the header pages (a multiplexed file) is
// carried on byte for byte and never read: damage in it is no reason to
// refuse the edit, and stays as it was.
TEST(OggWriter, ADamagedPageOfAnotherStreamAmongTheHeadersIsKeptAsItWas) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{100}}) {
        const Bytes before =
            with_damaged_page(stream(with_audio({{{{vorbis_id()}}, 0, kBeginningOfStream},
                                                 {{{B("other header")}}, 0, kBeginningOfStream, kOtherSerial},
                                                 {{{vorbis_comment("v", {}) + Bytes(room, 0)}}},
                                                 {{{vorbis_setup()}}}},
                                                2)),
                              1);
        const auto old_pages = pages_of(before);
        ASSERT_FALSE(old_pages[1].checksum_ok);
        const auto other_at = static_cast<std::ptrdiff_t>(old_pages[0].header.total_length());
        const auto other_end = other_at + static_cast<std::ptrdiff_t>(old_pages[1].header.total_length());

        auto written = write(before, VorbisComments{"", {{"A", "1"}}, {}}, &kVorbisCodec);
        ASSERT_TRUE(written) << room << ": " << written.error().render();
        EXPECT_EQ(written->patched, room != 0);
        // Right after the identification page, as it was.
        EXPECT_TRUE(
            std::equal(before.begin() + other_at, before.begin() + other_end, written->file.begin() + other_at));
        for (const auto& p : pages_of(written->file)) EXPECT_EQ(p.checksum_ok, p.header.serial == kSerial) << room;
    }
}

TEST(OggWriter, RefusesBeforeChangingAnything) {
    const Bytes opus_without_signature =
        stream({{{{opus_head()}}, 0, kBeginningOfStream}, {{{B("OpusTagX") + comment_body("v", {})}}}});
    const Bytes vorbis_without_setup =
        stream({{{{vorbis_id()}}, 0, kBeginningOfStream}, {{{vorbis_comment("v", {})}}, 0, kEndOfStream}});
    const Bytes opus_head_only = stream({{{{opus_head()}}, 0, kBeginningOfStream | kEndOfStream}});
    // Header pages with a bad checksum: whether the comment would fit its
    // room (pages 0 and 2 kept) or not, each header packet is read and
    // written again. The last one shares its page with the start of the audio.
    const Bytes vorbis_with_room = headers_then_audio(&kVorbisCodec, vorbis_comment("v", {}) + Bytes(100, 0), 1);
    const Bytes audio_on_setup_page = stream({{{{vorbis_id()}}, 0, kBeginningOfStream},
                                              {{{vorbis_comment("v", {})}, {vorbis_setup()}, {pattern(255, 1), false}}},
                                              {{{pattern(20, 2)}}, 2000, kEndOfStream}});
    struct Case {
        const char* name;
        Bytes file;
        const OggCodec* codec;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"comment signature", opus_without_signature, &kOpusCodec, kCommentSignatureMissing},
        {"one packet", opus_head_only, &kOpusCodec, kExpectedMetadataPacket},
        {"no setup packet", vorbis_without_setup, &kVorbisCodec, kExpectedMetadataPacket},
        {"not a page", B("fLaC") + Bytes(60, 0), &kOpusCodec, kMissingPageMagic},
        {"identification page checksum", with_damaged_page(vorbis_with_room, 0), &kVorbisCodec, kDamagedHeaderPage},
        {"comment page checksum", with_damaged_page(vorbis_with_room, 1), &kVorbisCodec, kDamagedHeaderPage},
        {"setup page checksum", with_damaged_page(vorbis_with_room, 2), &kVorbisCodec, kDamagedHeaderPage},
        {"opus comment page checksum", with_damaged_page(headers_then_audio(&kOpusCodec, opus_tags("v", {}), 1), 1),
         &kOpusCodec, kDamagedHeaderPage},
        {"audio on the setup page", with_damaged_page(audio_on_setup_page, 1), &kVorbisCodec, kDamagedHeaderPage},
    };
    for (const auto& c : cases) {
        MemorySource src(c.file);
        FileImage image(src);
        auto result = write_ogg_comments(image, VorbisComments{}, *c.codec);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.error) << c.name;
        EXPECT_TRUE(image.unchanged()) << c.name;
    }
}

TEST(OggWriter, SpeexCommentHasNoSignatureAndAnInvalidVendorIsDropped) {
    const Bytes before =
        stream(with_audio({{{{speex_header()}}, 0, kBeginningOfStream}, {{{comment_body("bad \xff", {"A=1"})}}}}, 2));
    auto written = write(before, VorbisComments{"", {{"A", "2"}}, {}}, &kSpeexCodec);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->audio_kept);
    // Five bytes shorter without the vendor: they become room.
    EXPECT_EQ(packets_of(written->file)[1], comment_body("", {"A=2"}) + Bytes(5, 0));
}

}  // namespace
}  // namespace tw
