// The writers of the generic save. An ID3v2 tag written where one already was
// takes the old tag's room: the padding absorbs what the frames gained or lost,
// so that what follows the tag (the audio at the start of an MPEG stream, the
// chunks before an ID3 chunk) keeps its offset and the save can patch the tag's
// bytes in place. A tag the container cannot hold is refused.
#include <gtest/gtest.h>

#include <optional>

#include "containers/tag_save.h"
#include "core/messages.h"
#include "disk/file_image.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "support/chunk_bytes.h"
#include "support/id3v1_bytes.h"
#include "support/id3v2_bytes.h"
#include "support/source_bytes.h"
#include "tags/id3v2/header.h"
#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace tw::testing;

struct TextFrame {
    std::string id;
    std::string text;
};

id3v2::Tag tag_of(const std::vector<TextFrame>& frames, std::uint8_t flags = 0) {
    id3v2::Tag t;
    t.flags = flags;
    for (const auto& f : frames)
        t.frames.push_back(id3v2::Frame{f.id, 0, id3v2::TextContent{id3v2::TextEncoding::utf8, f.text}});
    return t;
}
// The same frames laid out by hand: 10 bytes of frame header, the encoding byte, the text.
std::vector<Bytes> frames_of(const std::vector<TextFrame>& frames) {
    std::vector<Bytes> out;
    for (const auto& f : frames) out.push_back(frame24(f.id, text_body(f.text)));
    return out;
}

// Frames kept as their bytes, in a tag with 16 bytes of padding.

// A frame of this body as the reader gives it (typed where it has a kind).
id3v2::Frame as_read(std::string id, const Bytes& body) {
    id3v2::Frame frame{std::move(id), 0, id3v2::RawContent{body}};
    id3v2::read_typed_body(frame);
    return frame;
}
Bytes raw_id3v2_tag(std::vector<id3v2::Frame> frames) {
    id3v2::Tag t;
    t.frames = std::move(frames);
    return *id3v2::render_tag(t, 16);
}
Bytes id3v1_record(std::string_view title, std::uint8_t genre) {
    return testing::id3v1_record({{id3v1_at::title, title}}, genre);
}

// Whether every kept range of the image is where it was in the old file: the
// save then writes only the tag's bytes.
bool audio_stays(const FileImage& image) { return fits_in_place(place_pieces(image)); }

// Title (16 bytes as a frame) and genre (15 with "Jazz"): 31 bytes of frames,
// 20 of padding, 61 in all.
const std::vector<TextFrame> kOldFrames = {{"TIT2", "Title"}, {"TCON", "Jazz"}};
constexpr std::uint64_t kOldPadding = 20;
constexpr std::uint64_t kOldLength = 10 + 31 + kOldPadding;

struct RoomCase {
    const char* name;
    std::vector<TextFrame> frames;
    std::size_t padding;  // of the new tag
};
// Each against a room of kOldLength bytes.
const std::vector<RoomCase> kRoomCases = {
    {"grows within the padding", {{"TIT2", "Title"}, {"TCON", "Deep House"}}, kOldPadding - 6},
    {"shrinks", {{"TIT2", "Title"}}, kOldPadding + 15},
    {"exactly fills the room", {{"TIT2", "Title"}, {"TCON", std::string(4 + kOldPadding, 'g')}}, 0},
    {"one byte too many", {{"TIT2", "Title"}, {"TCON", std::string(4 + kOldPadding + 1, 'g')}}, 1024},
};

TEST(Id3v2Room, ThePaddingIsWhatTheFramesLeaveOfTheRoom) {
    for (const auto& c : kRoomCases) {
        auto got = id3v2::render_tag_into(tag_of(c.frames), kOldLength);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(*got, id3v24_tag(frames_of(c.frames), c.padding)) << c.name;
    }
    const std::vector<TextFrame> frames = kRoomCases[0].frames;
    // No old tag, or a room that cannot hold even a header: the usual padding.
    for (std::optional<std::uint64_t> room : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{4}})
        EXPECT_EQ(*id3v2::render_tag_into(tag_of(frames), room), id3v24_tag(frames_of(frames), 1024));
    // A tag with a footer has no padding, whatever the room.
    const Bytes body = concat({frames_of(frames)[0], frames_of(frames)[1]});
    const Bytes footer =
        B("3DI") + Bytes{4, 0, id3v2::tag_flag::footer} + synchsafe(static_cast<std::uint32_t>(body.size()));
    EXPECT_EQ(*id3v2::render_tag_into(tag_of(frames, id3v2::tag_flag::footer), kOldLength),
              id3v2_header(4, id3v2::tag_flag::footer, body.size()) + body + footer);
    // A tag without frames is still not written at all.
    EXPECT_EQ(*id3v2::render_tag_into(id3v2::Tag{}, kOldLength), Bytes{});
    // A frame check fails as render_tag's does, room or not.
    id3v2::Tag bad;
    bad.frames.push_back(id3v2::Frame{"POPM", 0, id3v2::TextContent{id3v2::TextEncoding::utf8, "204"}});
    EXPECT_FALSE(id3v2::render_tag_into(bad, kOldLength));
}

TEST(Id3v2Room, ARoomBeyondWhatTheSizeFieldHoldsIsNotFilled) {
    // Worked out without building the tag: a 28-bit size counts at most
    // kMaxTagSize bytes after the header.
    const std::uint64_t largest = std::uint64_t{id3v2::kMaxTagSize} + 10;
    EXPECT_EQ(id3v2::padding_for_room(largest, 30), id3v2::kMaxTagSize - 20);
    EXPECT_EQ(id3v2::padding_for_room(largest + 1, 30), id3v2::kDefaultPadding);
    EXPECT_EQ(id3v2::padding_for_room(10, 10), 0u);  // a frameless tag in a room of its header
}

TEST(Id3v2Room, EveryOldTagButOneWithAFooterGivesItsWholeLength) {
    struct Case {
        const char* name;
        Bytes header;
        std::uint64_t occupied;
        std::optional<std::uint64_t> room;
    };
    const std::vector<Case> cases = {
        {"2.4", id3v2_header(4, 0, 90), 100, 100},
        {"2.2", id3v2_header(2, 0, 90), 100, 100},
        {"2.3, unsynchronised", id3v2_header(3, id3v2::tag_flag::unsynchronisation, 90), 100, 100},
        {"2.4, extended header", id3v2_header(4, id3v2::tag_flag::extended_header, 90), 100, 100},
        {"2.3, bit 4 set (no footer before 2.4)", id3v2_header(3, 0x10, 90), 100, 100},
        {"2.4 with a footer", id3v2_header(4, id3v2::tag_flag::footer, 90), 110, std::nullopt},
        {"in a chunk larger than the tag", id3v2_header(4, 0, 90), 107, 107},
        {"in a chunk smaller than the tag", id3v2_header(4, 0, 90), 99, std::nullopt},
    };
    for (const auto& c : cases) {
        auto header = id3v2::parse_header(c.header);
        ASSERT_TRUE(header) << c.name;
        EXPECT_EQ(id3v2::reusable_room(*header, c.occupied), c.room) << c.name;
    }
}

// One MPEG-1 layer III frame header, then bytes that show a misplaced range.
Bytes mpeg_audio() { return Bytes{0xFF, 0xFB, 0x90, 0x64} + pattern(300, 1); }

TEST(Id3v2Room, AnMpegTagThatFitsLeavesTheAudioWhereItWas) {
    const Bytes old_tag = id3v24_tag(frames_of(kOldFrames), kOldPadding);
    ASSERT_EQ(old_tag.size(), kOldLength);
    for (const auto& c : kRoomCases) {
        MemorySource source(old_tag + mpeg_audio());
        FileImage image(source);
        ASSERT_TRUE(write_id3v2(image, tag_of(c.frames))) << c.name;
        EXPECT_EQ(read_all(image), id3v24_tag(frames_of(c.frames), c.padding) + mpeg_audio()) << c.name;
        EXPECT_EQ(audio_stays(image), c.padding != 1024) << c.name;
    }

    struct Case {
        const char* name;
        Bytes old_tag;
        std::uint8_t new_flags;
        bool stays;
    };
    // A tag the new one fits in comfortably, in each shape it may have been read in.
    const Bytes v23_body = frame23("TIT2", text_body("Title")) + Bytes(60, 0);
    const std::vector<Case> cases = {
        {"no tag before", {}, 0, false},
        {"an ID3v2.3 tag", id3v2_tag(3, 0, v23_body), 0, true},
        {"an unsynchronised ID3v2.3 tag", id3v2_tag(3, id3v2::tag_flag::unsynchronisation, v23_body), 0, true},
        {"a tag with an extended header",
         id3v2_tag(4, id3v2::tag_flag::extended_header, synchsafe(6) + Bytes{1, 0} + Bytes(60, 0)), 0, true},
        {"a tag with a footer, kept",
         id3v2_tag(4, id3v2::tag_flag::footer, Bytes(70, 0)) + B("3DI") + Bytes{4, 0, 0x10} + synchsafe(70),
         id3v2::tag_flag::footer, false},
        {"a tag with a footer, dropped",
         id3v2_tag(4, id3v2::tag_flag::footer, Bytes(70, 0)) + B("3DI") + Bytes{4, 0, 0x10} + synchsafe(70), 0, false},
    };
    const std::vector<TextFrame> frames = {{"TCON", "Rock"}};
    for (const auto& c : cases) {
        MemorySource source(c.old_tag + mpeg_audio());
        FileImage image(source);
        ASSERT_TRUE(write_id3v2(image, tag_of(frames, c.new_flags))) << c.name;
        const Bytes written = read_all(image);
        Bytes want_tag = *id3v2::render_tag(tag_of(frames, c.new_flags));
        if (c.stays) want_tag = id3v24_tag(frames_of(frames), c.old_tag.size() - 10 - 15);
        EXPECT_EQ(written, want_tag + mpeg_audio()) << c.name;
        EXPECT_EQ(audio_stays(image), c.stays) << c.name;
    }
}

Bytes fmt_chunk() { return riff_chunk("fmt ", le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16)); }
Bytes data_chunk() { return riff_chunk("data", pattern(64, 3)); }
Bytes comm_chunk() {
    return iff_chunk("COMM", be16(1) + be32(3) + be16(16) + Bytes{0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0});
}
Bytes ssnd_chunk() { return iff_chunk("SSND", Bytes(8, 0) + pattern(6, 5)); }

TEST(Id3v2Room, AnId3ChunkKeepsItsSizeWhenTheTagFits) {
    const Bytes old_tag = id3v24_tag(frames_of(kOldFrames), kOldPadding);  // 61 bytes: odd
    const std::vector<TextFrame> grown = kRoomCases[0].frames;
    const Bytes grown_in_room = id3v24_tag(frames_of(grown), kOldPadding - 6);
    const std::vector<TextFrame> too_big = kRoomCases[3].frames;
    struct Case {
        const char* name;
        Bytes original;
        std::vector<TextFrame> frames;
        Bytes expected;
        bool stays;
    };
    // The chunk takes the name every reader reads: "id3 " in WAV, "ID3 " in AIFF.
    const std::vector<Case> cases = {
        {"grows within the padding of a last chunk, renamed",
         wav({fmt_chunk(), data_chunk(), riff_chunk("ID3 ", old_tag)}), grown,
         wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", grown_in_room)}), true},
        {"its pad byte left out at the end of the file",
         wav({fmt_chunk(), data_chunk()}) + riff_chunk("id3 ", old_tag, false), grown,
         wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", grown_in_room)}), true},
        {"the chunk holds more than the tag: all of it is room",
         wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", old_tag + Bytes(7, 0))}), grown,
         wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", id3v24_tag(frames_of(grown), kOldPadding - 6 + 7))}), true},
        // The usual padding; a last chunk that grows still leaves the audio in place.
        {"does not fit", wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", old_tag)}), too_big,
         wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", id3v24_tag(frames_of(too_big), 1024))}), true},
        {"before the audio: kept in its place", wav({fmt_chunk(), riff_chunk("ID3 ", old_tag), data_chunk()}), grown,
         wav({fmt_chunk(), riff_chunk("id3 ", grown_in_room), data_chunk()}), true},
        {"before the audio, does not fit: a filler in its place",
         wav({fmt_chunk(), riff_chunk("id3 ", old_tag), data_chunk()}), too_big,
         wav({fmt_chunk(), riff_chunk("JUNK", Bytes(old_tag.size() + 1, 0)), data_chunk(),
              riff_chunk("id3 ", id3v24_tag(frames_of(too_big), 1024))}),
         true},
        {"AIFF, sizes big-endian, renamed", form("AIFF", {comm_chunk(), ssnd_chunk(), iff_chunk("id3 ", old_tag)}),
         grown, form("AIFF", {comm_chunk(), ssnd_chunk(), iff_chunk("ID3 ", grown_in_room)}), true},
        {"AIFF, before the audio", form("AIFF", {comm_chunk(), iff_chunk("id3 ", old_tag), ssnd_chunk()}), grown,
         form("AIFF", {comm_chunk(), iff_chunk("ID3 ", grown_in_room), ssnd_chunk()}), true},
    };
    for (const auto& c : cases) {
        MemorySource source(c.original);
        FileImage image(source);
        ASSERT_TRUE(write_id3v2(image, tag_of(c.frames))) << c.name;
        EXPECT_EQ(read_all(image), c.expected) << c.name;
        EXPECT_EQ(audio_stays(image), c.stays) << c.name;
    }

    // A tag left without frames in front of another tagger's chunk fills the room too.
    const Bytes other = riff_chunk("id3 ", id3v24_tag(frames_of({{"TIT2", "Other"}}), 2));
    MemorySource two(wav({fmt_chunk(), data_chunk(), riff_chunk("ID3 ", old_tag), other}));
    FileImage image(two);
    ASSERT_TRUE(write_id3v2(image, id3v2::Tag{}));
    EXPECT_EQ(read_all(image),
              wav({fmt_chunk(), data_chunk(), riff_chunk("id3 ", id3v24_tag({}, kOldLength - 10)), other}));
    EXPECT_TRUE(audio_stays(image));
}

TEST(GenericSave, RefusesTagsTheContainerCannotHold) {
    const Bytes flac = B("fLaC") + Bytes(40, 0);
    MemorySource with_frames(raw_id3v2_tag({as_read("TIT2", text_body("t"))}) + flac);
    FileImage image(with_frames);
    id3v2::Tag t;
    t.frames.push_back(as_read("TIT2", text_body("t")));
    EXPECT_EQ(write_id3v2(image, t).error().message, kFormatNotSupported);
    EXPECT_TRUE(image.unchanged());
    // Without frames the leading tag is removed.
    ASSERT_TRUE(write_id3v2(image, id3v2::Tag{}));
    EXPECT_EQ(read_all(image), flac);

    MemorySource mp4(L("\0\0\0\x10"
                       "ftypM4A ") +
                     Bytes(8, 0));
    FileImage mp4_image(mp4);
    EXPECT_EQ(write_id3v1(mp4_image, id3v1_record("x", 1)).error().message, kFormatNotSupported);
    MemorySource text(B("not audio"));
    FileImage text_image(text);
    EXPECT_EQ(write_ape(text_image, {}).error().message, kNoFormat);
}

}  // namespace
}  // namespace tw
