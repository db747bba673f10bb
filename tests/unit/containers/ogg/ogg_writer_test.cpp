// Ogg: pages and their checksum, header packets of each codec, and the
// comment writer's paging, on streams built in memory (pagings an encoder
// never makes included).
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "containers/ogg/ogg_file.h"
#include "containers/ogg/ogg_header_pages.h"
#include "containers/ogg/ogg_packets.h"
#include "containers/ogg/ogg_page.h"
#include "containers/ogg/ogg_writer.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "disk/file_image.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "edit/readers/generic_readers.h"
#include "support/vorbis_bytes.h"

namespace tw {
namespace {

using namespace tw::ogg;

using namespace tw::testing;

// Header packets of the three codecs.
Bytes vorbis_id() { return B(std::string_view("\x01vorbis", 7)) + Bytes(23, 1); }
Bytes vorbis_comment(std::string_view vendor, const std::vector<std::string>& fields) {
    return B(std::string_view("\x03vorbis", 7)) + comment_body(vendor, fields) + Bytes{1};
}
Bytes vorbis_setup() { return B(std::string_view("\x05vorbis", 7)) + pattern(3000, 5); }
Bytes opus_head() { return B("OpusHead") + Bytes(11, 1); }
Bytes opus_tags(std::string_view vendor, const std::vector<std::string>& fields) {
    return B("OpusTags") + comment_body(vendor, fields);
}
Bytes speex_header() { return B("Speex   ") + Bytes(72, 1); }

constexpr std::uint32_t kSerial = 0x1234;
constexpr std::uint32_t kOtherSerial = 0x9999;

// A page as a test lays it out: pieces of packets, each ending its packet or
// not; the segment table, sequence numbers and continuation flags follow.
struct Piece {
    Bytes data;
    bool ends = true;
};
struct PageLayout {
    std::vector<Piece> pieces;
    std::uint64_t granule = 0;
    std::uint8_t flags = 0;  // beginning or end of stream
    std::uint32_t serial = kSerial;
};

Bytes stream(const std::vector<PageLayout>& pages) {
    std::map<std::uint32_t, std::uint32_t> sequence;
    std::map<std::uint32_t, bool> open_packet;
    Bytes out;
    for (const PageLayout& layout : pages) {
        PageHeader h;
        h.serial = layout.serial;
        h.sequence = sequence[layout.serial]++;
        h.granule = layout.granule;
        h.header_type = static_cast<std::uint8_t>(layout.flags | (open_packet[layout.serial] ? kContinuedPacket : 0));
        Bytes content;
        for (const Piece& p : layout.pieces) {
            h.lacing.insert(h.lacing.end(), p.data.size() / 255, 255);
            if (p.ends) h.lacing.push_back(static_cast<std::uint8_t>(p.data.size() % 255));
            content = content + p.data;
        }
        open_packet[layout.serial] = !layout.pieces.back().ends;
        out = out + render_page(h, content);
    }
    return out;
}

struct StoredPage {
    PageHeader header;
    Bytes content;
    bool checksum_ok;
    std::uint32_t wrong_by;  // the stored checksum XOR the right one: 0 on a sound page
};
std::vector<StoredPage> pages_of(const Bytes& file) {
    MemorySource src(file);
    std::vector<StoredPage> out;
    std::uint64_t at = 0;
    while (at < file.size()) {
        auto h = read_page_header(src, at);
        EXPECT_TRUE(h) << "page at " << at;
        if (!h) break;
        Bytes whole = *src.read_exact(at, h->total_length(), "short");
        out.push_back({*h, Bytes(whole.begin() + static_cast<std::ptrdiff_t>(h->header_length()), whole.end()),
                       page_checksum(whole) == h->checksum, page_checksum(whole) ^ h->checksum});
        at += h->total_length();
    }
    return out;
}
// Every packet of the first stream.
std::vector<Bytes> packets_of(const Bytes& file) {
    MemorySource src(file);
    return read_header_packets(src, 1000)->packets;
}

Bytes read_all(const ByteSource& s) { return *s.read_at(0, static_cast<std::size_t>(s.size())); }

// Audio pages: one packet each, the last flagged end of stream.
std::vector<PageLayout> audio_pages(std::size_t n, std::uint32_t serial = kSerial) {
    std::vector<PageLayout> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({{{pattern(400 + i, static_cast<std::uint8_t>(i))}}, 1000 * (i + 1),
                       static_cast<std::uint8_t>(i + 1 == n ? kEndOfStream : 0), serial});
    return out;
}
std::vector<PageLayout> with_audio(std::vector<PageLayout> headers, std::size_t audio) {
    auto more = audio_pages(audio);
    headers.insert(headers.end(), more.begin(), more.end());
    return headers;
}

TEST(OggPage, ChecksumIsTheUnreflectedCrc32) {
    EXPECT_EQ(crc32(B("123456789")), 0x89A1897Fu);
    // The eight-byte steps agree with the plain bitwise definition at every length.
    auto bitwise = [](ByteView data) {
        std::uint32_t c = 0;
        for (std::uint8_t b : data) {
            c ^= std::uint32_t{b} << 24;
            for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        }
        return c;
    };
    const Bytes data = pattern(100, 3);
    for (std::size_t n = 0; n <= data.size(); ++n) EXPECT_EQ(crc32(ByteView(data).first(n)), bitwise(ByteView(data).first(n)));
    // Extending by zero bytes without reading them (used to renumber pages).
    for (std::size_t zeros : std::vector<std::size_t>{0, 1, 7, 4096, 65000})
        EXPECT_EQ(crc32_append_zeros(crc32(B("seq!")), zeros), crc32(B("seq!") + Bytes(zeros, 0))) << zeros;

    const Bytes page = stream({{{{B("x")}}, 0, kBeginningOfStream}});
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes out = page;
        out[at] = value;
        return out;
    };
    // The page's structure is checked when it is read; its checksum is
    // reported, for the caller to decide.
    struct Case {
        Bytes bytes;
        const char* error;
        bool checksum_ok = true;
    };
    const std::vector<Case> cases = {
        {page, nullptr},
        {changed(page.size() - 1, 'y'), nullptr, false},
        {changed(kChecksumOffset, page[kChecksumOffset] ^ 1), nullptr, false},
        {changed(4, 1), kBadPageVersion},
        {Bytes(page.begin(), page.end() - 1), kTruncatedPage},
        {Bytes(page.begin(), page.begin() + 20), kTruncatedPage},
        {B("RIFF") + Bytes(40, 0), kMissingPageMagic},
    };
    for (const auto& c : cases) {
        MemorySource src(c.bytes);
        auto read = read_page(src, 0);
        EXPECT_EQ(read ? std::string() : read.error().message, c.error ? std::string(c.error) : std::string());
        if (read) {
            EXPECT_EQ(read->checksum_matches(), c.checksum_ok);
        }
    }
}

TEST(OggHeaderPages, PacketsStartPagesAndSplitAt8160Bytes) {
    struct Expected {
        std::uint8_t type;
        std::uint64_t granule;
        std::size_t data;
        std::uint8_t last_lacing;
    };
    struct Case {
        std::size_t length;
        std::vector<Expected> pages;
    };
    const std::uint64_t none = kNoGranule;
    const std::vector<Case> cases = {
        {0, {{0, 0, 0, 0}}},
        {254, {{0, 0, 254, 254}}},
        {255, {{0, 0, 255, 0}}},
        {8160, {{0, none, 8160, 255}, {kContinuedPacket, 0, 0, 0}}},
        {8161, {{0, none, 8160, 255}, {kContinuedPacket, 0, 1, 1}}},
        {20000, {{0, none, 8160, 255}, {kContinuedPacket, none, 8160, 255}, {kContinuedPacket, 0, 3680, 110}}},
    };
    for (const auto& c : cases) {
        HeaderPages built;
        built.serial = kSerial;
        built.count = 1;  // not the stream's first page
        const Bytes packet = pattern(c.length, 9);
        append_packet_pages(built, packet);
        auto pages = pages_of(built.bytes);
        ASSERT_EQ(pages.size(), c.pages.size()) << c.length;
        EXPECT_EQ(built.count, 1 + c.pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const auto& h = pages[i].header;
            EXPECT_TRUE(pages[i].checksum_ok);
            EXPECT_EQ(h.sequence, 1 + i);
            EXPECT_EQ(h.serial, kSerial);
            EXPECT_EQ(h.header_type, c.pages[i].type) << c.length << " page " << i;
            EXPECT_EQ(h.granule, c.pages[i].granule) << c.length << " page " << i;
            EXPECT_EQ(pages[i].content.size(), c.pages[i].data) << c.length << " page " << i;
            EXPECT_EQ(h.lacing.back(), c.pages[i].last_lacing) << c.length << " page " << i;
        }
        EXPECT_EQ(packets_of(built.bytes), std::vector<Bytes>{packet});
    }
    HeaderPages first;
    append_packet_pages(first, vorbis_id());
    EXPECT_EQ(pages_of(first.bytes)[0].header.header_type, kBeginningOfStream);
}

TEST(OggReader, EachCodecsReaderRefusesTheOthers) {
    const Bytes vorbis = stream(with_audio({{{{vorbis_id()}}, 0, kBeginningOfStream},
                                            {{{vorbis_comment("v", {"A=1"})}, {vorbis_setup()}}}}, 1));
    const Bytes opus = stream(with_audio({{{{opus_head()}}, 0, kBeginningOfStream}, {{{opus_tags("v", {"A=1"})}}}}, 1));
    const Bytes speex = stream(with_audio({{{{speex_header()}}, 0, kBeginningOfStream}, {{{comment_body("v", {"A=1"})}}}}, 1));
    struct Case {
        const Bytes& file;
        Container reader;
        const char* error;
    };
    const std::vector<Case> cases = {
        {vorbis, Container::vorbis, nullptr},
        {opus, Container::opus, nullptr},
        {speex, Container::speex, nullptr},
        {opus, Container::vorbis, "Vorbis: File missing magic signature"},
        {speex, Container::vorbis, "Vorbis: File missing magic signature"},
        {vorbis, Container::opus, "Opus: File missing magic signature"},
        {vorbis, Container::speex, "Speex: File missing magic signature"},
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
            EXPECT_EQ(tagged->container, c.reader);
            ASSERT_EQ(tagged->tags.size(), 1u);
        }
    }
    MemorySource one_packet(stream({{{{opus_head()}}, 0, kBeginningOfStream | kEndOfStream}}));
    EXPECT_EQ(read_ogg_file(one_packet, Container::opus).error().message, kExpectedMetadataPacket);
}

struct Written {
    Bytes file;
    bool audio_kept;  // the pages after the headers are one kept range of the old file
    bool patched;     // every kept range where it was, nothing derived: the save patches the headers
};
Result<Written> write(const Bytes& file, const VorbisComments& block, Container codec) {
    MemorySource src(file);
    FileImage image(src);
    TW_CHECK(write_ogg_comments(image, block, codec));
    const auto& last = image.pieces().back();
    return Written{read_all(image), last.kind == FileImage::Piece::Kind::kept && last.offset + last.length == file.size(),
                   fits_in_place(place_pieces(image))};
}

TEST(OggWriter, CommentAndSetupSharingAPageAreSplitAndLaterPagesRenumbered) {
    const std::vector<PageLayout> headers = {{{{vorbis_id()}}, 0, kBeginningOfStream},
                                           {{{vorbis_comment("Xiph vendor", {"TITLE=t", "rating=1"})}, {vorbis_setup()}}}};
    const Bytes before = stream(with_audio(headers, 4));
    VorbisComments block{"ignored", {{"TITLE", "t"}, {"RATING", "102"}}, {}};
    auto written = write(before, block, Container::vorbis);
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
    auto again = write(written->file, block, Container::vorbis);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->audio_kept);
    EXPECT_EQ(again->file, written->file);
}

// The comment packet (signature, body, Vorbis framing bit) with vendor "v".
Bytes comment_packet(Container codec, const std::vector<std::string>& fields) {
    switch (codec) {
        case Container::vorbis: return vorbis_comment("v", fields);
        case Container::opus: return opus_tags("v", fields);
        default: return comment_body("v", fields);
    }
}
// Header pages with each packet on its own, as this writer lays them out,
// unless the Vorbis comment and setup share a page; then `audio` pages.
Bytes headers_then_audio(Container codec, const Bytes& comment, std::size_t audio, bool shared_page = false) {
    std::vector<PageLayout> pages;
    switch (codec) {
        case Container::vorbis:
            pages = {{{{vorbis_id()}}, 0, kBeginningOfStream}};
            if (shared_page) {
                pages.push_back({{{comment}, {vorbis_setup()}}});
            } else {
                pages.push_back({{{comment}}});
                pages.push_back({{{vorbis_setup()}}});
            }
            break;
        case Container::opus: pages = {{{{opus_head()}}, 0, kBeginningOfStream}, {{{comment}}}}; break;
        default: pages = {{{{speex_header()}}, 0, kBeginningOfStream}, {{{comment}}}}; break;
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
        Container codec;
        Bytes before;
        const VorbisComments& block;
        Bytes packet;  // the comment packet written
        bool fits;
    };
    std::vector<Case> cases;
    for (Container codec : {Container::vorbis, Container::opus, Container::speex}) {
        const std::string name = codec == Container::vorbis ? "vorbis" : codec == Container::opus ? "opus" : "speex";
        auto with_room = [&](const std::vector<std::string>& fields, std::size_t room) {
            return headers_then_audio(codec, comment_packet(codec, fields) + Bytes(room, 0), 2);
        };
        cases.push_back({name + ": grows within its room", codec, with_room(base, 100), to_grown,
                         comment_packet(codec, grown) + Bytes(86, 0), true});
        cases.push_back({name + ": grows by all of its room", codec, with_room(base, 14), to_grown,
                         comment_packet(codec, grown), true});
        cases.push_back({name + ": shrinks", codec, with_room(grown, 10), to_base, comment_packet(codec, base) + Bytes(24, 0),
                         true});
        cases.push_back({name + ": grows one byte past its room", codec, with_room(base, 13), to_grown,
                         comment_packet(codec, grown) + Bytes(kCommentRoom, 0), false});
    }
    // Room enough, paged otherwise than this writer pages: the pages are kept
    // as they are, only the comment's bytes in them change.
    cases.push_back({"vorbis: comment and setup share a page", Container::vorbis,
                     headers_then_audio(Container::vorbis, comment_packet(Container::vorbis, base) + Bytes(100, 0), 2, true),
                     to_grown, comment_packet(Container::vorbis, grown) + Bytes(86, 0), true});
    // opusenc leaves 512 zero bytes after the fields.
    cases.push_back({"opus: an encoder's padding", Container::opus,
                     headers_then_audio(Container::opus, opus_tags("v", base) + Bytes(512, 0), 2), to_grown,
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
            const std::size_t audio = old_pages[old_pages.size() - 2].header.total_length() + old_pages.back().header.total_length();
            EXPECT_TRUE(std::equal(c.before.end() - static_cast<std::ptrdiff_t>(audio), c.before.end(),
                                   written->file.end() - static_cast<std::ptrdiff_t>(audio)))
                << c.name;
        }
        for (std::size_t back = 1; back <= 2; ++back) {
            const auto& was = old_pages[old_pages.size() - back].header;
            const auto& now = pages[pages.size() - back];
            EXPECT_EQ(now.content, old_pages[old_pages.size() - back].content) << c.name;
            EXPECT_EQ(std::pair(now.header.granule, now.header.header_type), std::pair(was.granule, was.header_type)) << c.name;
        }

        // Saving the result again with the same fields changes nothing.
        auto again = write(written->file, c.block, c.codec);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->file, written->file) << c.name;
        EXPECT_TRUE(again->patched) << c.name;
    }
}

TEST(OggWriter, ACommentPacketLargerThanAPageSpansSeveralAndItsVendorStays) {
    const Bytes before = stream(with_audio({{{{opus_head()}}, 0, kBeginningOfStream}, {{{opus_tags("libopus 1.3", {"A=1"})}}}}, 3));
    const std::string big(9000, 'x');
    VorbisComments block{"", {{"A", "1"}, {"LYRICS", big}}, {B("PICTURE")}};
    auto written = write(before, block, Container::opus);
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
        {{{vorbis_comment("v", {})}, {vorbis_setup()}, {Bytes(audio_start.begin(), audio_start.begin() + 255), false}}, 0},
        {{{Bytes(audio_start.begin() + 255, audio_start.end()) + audio_rest}}, 2000},
        {{{B("other stream data")}}, 500, kEndOfStream, kOtherSerial},
        {{{pattern(90, 3)}}, 3000, kEndOfStream},
    });
    auto written = write(before, VorbisComments{"", {{"A", "1"}}, {}}, Container::vorbis);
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
        Container codec;
        Bytes before;  // three audio pages, the middle one damaged
        const VorbisComments& block;
        std::uint32_t shift;  // how far the audio pages' sequence numbers move
        bool patched;
    };
    auto audio_damaged = [](Container codec, std::size_t room, bool shared_page = false) {
        const Bytes file = headers_then_audio(codec, comment_packet(codec, {}) + Bytes(room, 0), 3, shared_page);
        return with_damaged_page(file, pages_of(file).size() - 2);
    };
    const std::vector<Case> cases = {
        {"vorbis: comment and setup shared a page", Container::vorbis, audio_damaged(Container::vorbis, 0, true),
         small, 1, false},
        {"vorbis: the comment fits its room", Container::vorbis, audio_damaged(Container::vorbis, 100), small, 0, true},
        {"opus: the comment moves the audio", Container::opus, audio_damaged(Container::opus, 0), small, 0, false},
        {"opus: the comment takes a page more", Container::opus, audio_damaged(Container::opus, 0), large, 1, false},
        {"speex: the comment fits its room", Container::speex, audio_damaged(Container::speex, 100), small, 0, true},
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
        const Bytes before = with_damaged_page(stream(with_audio({{{{vorbis_id()}}, 0, kBeginningOfStream},
                                                                  {{{B("other header")}}, 0, kBeginningOfStream, kOtherSerial},
                                                                  {{{vorbis_comment("v", {}) + Bytes(room, 0)}}},
                                                                  {{{vorbis_setup()}}}},
                                                                 2)),
                                               1);
        const auto old_pages = pages_of(before);
        ASSERT_FALSE(old_pages[1].checksum_ok);
        const auto other_at = static_cast<std::ptrdiff_t>(old_pages[0].header.total_length());
        const auto other_end = other_at + static_cast<std::ptrdiff_t>(old_pages[1].header.total_length());

        auto written = write(before, VorbisComments{"", {{"A", "1"}}, {}}, Container::vorbis);
        ASSERT_TRUE(written) << room << ": " << written.error().render();
        EXPECT_EQ(written->patched, room != 0);
        // Right after the identification page, as it was.
        EXPECT_TRUE(std::equal(before.begin() + other_at, before.begin() + other_end, written->file.begin() + other_at));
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
    const Bytes vorbis_with_room = headers_then_audio(Container::vorbis, vorbis_comment("v", {}) + Bytes(100, 0), 1);
    const Bytes audio_on_setup_page = stream({{{{vorbis_id()}}, 0, kBeginningOfStream},
                                              {{{vorbis_comment("v", {})}, {vorbis_setup()}, {pattern(255, 1), false}}},
                                              {{{pattern(20, 2)}}, 2000, kEndOfStream}});
    struct Case {
        const char* name;
        Bytes file;
        Container codec;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"comment signature", opus_without_signature, Container::opus, kCommentSignatureMissing},
        {"one packet", opus_head_only, Container::opus, kExpectedMetadataPacket},
        {"no setup packet", vorbis_without_setup, Container::vorbis, kExpectedMetadataPacket},
        {"not a page", B("fLaC") + Bytes(60, 0), Container::opus, kMissingPageMagic},
        {"identification page checksum", with_damaged_page(vorbis_with_room, 0), Container::vorbis, kDamagedHeaderPage},
        {"comment page checksum", with_damaged_page(vorbis_with_room, 1), Container::vorbis, kDamagedHeaderPage},
        {"setup page checksum", with_damaged_page(vorbis_with_room, 2), Container::vorbis, kDamagedHeaderPage},
        {"opus comment page checksum", with_damaged_page(headers_then_audio(Container::opus, opus_tags("v", {}), 1), 1),
         Container::opus, kDamagedHeaderPage},
        {"audio on the setup page", with_damaged_page(audio_on_setup_page, 1), Container::vorbis, kDamagedHeaderPage},
    };
    for (const auto& c : cases) {
        MemorySource src(c.file);
        FileImage image(src);
        auto result = write_ogg_comments(image, VorbisComments{}, c.codec);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.error) << c.name;
        EXPECT_TRUE(image.unchanged()) << c.name;
    }
}

TEST(OggWriter, SpeexCommentHasNoSignatureAndAnInvalidVendorIsDropped) {
    const Bytes before = stream(with_audio({{{{speex_header()}}, 0, kBeginningOfStream}, {{{comment_body("bad \xff", {"A=1"})}}}}, 2));
    auto written = write(before, VorbisComments{"", {{"A", "2"}}, {}}, Container::speex);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->audio_kept);
    // Five bytes shorter without the vendor: they become room.
    EXPECT_EQ(packets_of(written->file)[1], comment_body("", {"A=2"}) + Bytes(5, 0));
}

}  // namespace
}  // namespace tw
