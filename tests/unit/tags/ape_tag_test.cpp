#include "tags/ape_tag.h"
#include "core/messages.h"

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "support/ape_bytes.h"
#include "support/error_texts.h"

namespace tw {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using namespace tw::testing;

std::uint32_t size32(const Bytes& b) { return static_cast<std::uint32_t>(b.size()); }

ApeItem text(std::string key, std::string_view value, bool read_only = false) {
    return {std::move(key), ApeItem::Kind::text, read_only, to_bytes(value)};
}

TEST(ApeTagRender, LaysOutHeaderItemsAndFooter) {
    // Spelled out once, byte by byte: preamble, version 2000, size 32, no
    // items, flags (header: has header + is header; footer: has header), 8 zeros.
    const Bytes empty = concat({to_bytes("APETAGEX"),
                                {0xD0, 0x07, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0},
                                Bytes(8, 0),
                                to_bytes("APETAGEX"),
                                {0xD0, 0x07, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80},
                                Bytes(8, 0)});
    EXPECT_EQ(*render_ape_tag(ApeTag{}), empty);

    ApeTag tag{.version = 1000,  // always written as 2000
               .read_only = false,
               .items = {text("Title", "Hi", true), {"Cover", ApeItem::Kind::binary, false, to_bytes("\0\1"sv)}}};
    Bytes items = concat({ape_item(1, "Title", "Hi"), ape_item(2, "Cover", "\0\1"sv)});
    std::uint32_t size = size32(items) + 32;
    EXPECT_EQ(*render_ape_tag(tag),
              concat({ape_frame(2000, size, 2, kApeHeaderFlags), items, ape_frame(2000, size, 2, kApeFooterFlags)}));
    tag.read_only = true;
    EXPECT_EQ(*render_ape_tag(tag), concat({ape_frame(2000, size, 2, kApeHeaderFlags | 1), items,
                                            ape_frame(2000, size, 2, kApeFooterFlags | 1)}));
}

TEST(ApeTagRender, RefusesKeysItCannotWrite) {
    for (std::string key : {"A"s, std::string(256, 'k'), "Ti\0tle"s, "Caf\xC3\xA9"s, "Tab\x7F"s}) {
        ApeTag tag{.items = {text(key, "v")}};
        EXPECT_FALSE(render_ape_tag(tag)) << key;
    }
}

TEST(ApeTagParse, RoundTripsRenderedTags) {
    const ApeTag tags[] = {
        {},
        {.read_only = true,
         .items = {text("Artist", "One\0Two"sv),  // two values, kept joined
                   text("Comment", "", true),
                   text(std::string(255, 'K'), "caf\xC3\xA9"),
                   {"Cover Art (Front)", ApeItem::Kind::binary, false, to_bytes("x.jpg\0\xFF\xD8"sv)},
                   {"Related", ApeItem::Kind::locator, true, to_bytes("http://example.invalid/")},
                   text("Artist", "duplicate keys are kept")}},
    };
    for (const auto& tag : tags) {
        auto bytes = render_ape_tag(tag);
        ASSERT_TRUE(bytes);
        auto back = parse_ape_tag(*bytes);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, tag);
    }
}

TEST(ApeTagParse, ItemFlags) {
    struct Case {
        std::uint32_t flags;
        ApeItem::Kind kind;
        bool read_only;
    };
    const Case cases[] = {
        {0, ApeItem::Kind::text, false},   {1, ApeItem::Kind::text, true},
        {2, ApeItem::Kind::binary, false}, {4, ApeItem::Kind::locator, false},
        {5, ApeItem::Kind::locator, true}, {6, ApeItem::Kind::binary, false},  // reserved kind
        {7, ApeItem::Kind::binary, true},  {0xFFFF'FFF8, ApeItem::Kind::text, false},
    };
    for (const auto& c : cases) {
        auto tag = parse_ape_tag(ape_tag_bytes(ape_item(c.flags, "Key", "v"), 1, true));
        ASSERT_TRUE(tag) << c.flags;
        ASSERT_EQ(tag->items.size(), 1u);
        EXPECT_EQ(tag->items[0].kind, c.kind) << c.flags;
        EXPECT_EQ(tag->items[0].read_only, c.read_only) << c.flags;
    }
}

TEST(ApeTagParse, ReadsVersion1WithoutHeader) {
    auto tag =
        parse_ape_tag(ape_tag_bytes(concat({ape_item(0, "Title", "T"), ape_item(0, "Year", "1998")}), 2, false, 1000));
    ASSERT_TRUE(tag);
    EXPECT_EQ(*tag, (ApeTag{.version = 1000, .items = {text("Title", "T"), text("Year", "1998")}}));
}

TEST(ApeTagParse, ItemCountVersusItemsArea) {
    Bytes two = concat({ape_item(0, "Ab", "1234567890"), ape_item(0, "Cd", "1234567890")});
    // More items announced than the area holds (but no more than could fit):
    // the area's end ends the list.
    auto more = parse_ape_tag(ape_tag_bytes(two, 3, true));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->items.size(), 2u);
    // Fewer announced: bytes past the last counted item are not items.
    auto fewer = parse_ape_tag(ape_tag_bytes(two, 1, true));
    ASSERT_TRUE(fewer);
    ASSERT_EQ(fewer->items.size(), 1u);
    EXPECT_EQ(fewer->items[0].key, "Ab");
}

TEST(ApeTagParse, RefusesBadSizesAndData) {
    const Bytes good = ape_item(0, "Key", "value");
    Bytes wrong_header = ape_tag_bytes(good, 1, true);
    wrong_header[0] = 'X';
    const Bytes empty_tag = ape_frame(2000, 32, 0, 0);
    Bytes no_footer = ape_tag_bytes(good, 1, false);
    no_footer[no_footer.size() - 32] = 'X';
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, kNotATagText},
        {"shorter than a footer", Bytes(empty_tag.begin(), empty_tag.end() - 1), kNotATagText},
        {"no footer preamble", no_footer, kNotATagText},
        {"a header where the footer belongs", concat({good, ape_frame(2000, size32(good) + 32, 1, kApeHeaderFlags)}),
         kNotATagText},
        {"header preamble missing", wrong_header, kNotATagText},
        {"tag size below 32", concat({good, ape_frame(2000, 31, 0, 0)}), kInvalidSize},
        {"tag size beyond the data", concat({good, ape_frame(2000, size32(good) + 33, 1, 0)}), kInvalidSize},
        {"data before the tag", concat({Bytes{0}, good, ape_frame(2000, size32(good) + 32, 1, 0)}), kInvalidSize},
        {"header flagged but absent", concat({good, ape_frame(2000, size32(good) + 32, 1, kApeFooterFlags)}),
         kInvalidSize},
        {"more items than could fit", ape_tag_bytes(good, size32(good) / 9 + 1, false), kInvalidSize},
        {"item count wrapping in 32 bits", ape_tag_bytes(good, 0x1C71'C71D, false), kInvalidSize},  // x9 = 2^32 + 5
        // The value may not spill into the footer that follows the items.
        {"value one byte too long", ape_tag_bytes(ape_item(6, 0, "Key\0"sv, "value"), 1, true), kInvalidSize},
        {"value size 2^32-1", ape_tag_bytes(ape_item(0xFFFF'FFFF, 0, "Key\0"sv, "value"), 1, true), kInvalidSize},
        {"key without terminator", ape_tag_bytes(ape_item(0, 0, "Key", ""), 1, true), kInvalidSize},
        {"item head cut short", ape_tag_bytes(concat({good, Bytes{1, 0, 0, 0, 0}}), 2, true), kInvalidSize},
        {"key of one byte", ape_tag_bytes(ape_item(0, "K", "v"), 1, true), kNotATagText},
        {"key of 256 bytes", ape_tag_bytes(ape_item(0, std::string(256, 'K'), "v"), 1, true), kNotATagText},
        {"key with a control byte", ape_tag_bytes(ape_item(0, "Ke\x1Fy", "v"), 1, true), kNotATagText},
        {"key with DEL", ape_tag_bytes(ape_item(0, "Ke\x7Fy", "v"), 1, true), kNotATagText},
        {"key with a non-ASCII byte", ape_tag_bytes(ape_item(0, "K\xC3\xA9", "v"), 1, true), kNotATagText},
    };
    for (const auto& c : cases) {
        auto tag = parse_ape_tag(c.bytes);
        ASSERT_FALSE(tag) << c.name;
        EXPECT_EQ(tag.error().message, c.error) << c.name;
    }
}

// Every cut of a good tag is refused, and no corruption of a single byte leads
// to a read outside the input (each input is its own exactly-sized buffer, for
// the sanitizers).
TEST(ApeTagParse, TruncatedOrCorruptedInput) {
    ApeTag tag{.items = {text("Title", "Song"), {"Cover", ApeItem::Kind::binary, true, Bytes(20, 7)}}};
    const Bytes whole = *render_ape_tag(tag);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        EXPECT_FALSE(parse_ape_tag(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
        EXPECT_FALSE(parse_ape_tag(Bytes(whole.begin() + static_cast<std::ptrdiff_t>(n) + 1, whole.end()))) << n;
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (std::uint8_t value : std::initializer_list<std::uint8_t>{0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes bad = whole;
            bad[at] = value;
            auto parsed = parse_ape_tag(bad);
            MemorySource file(bad);
            auto located = locate_ape_tag(file, file.size());
            if (parsed) {
                EXPECT_TRUE(located && *located) << at;
            }
        }
    }
}

TEST(ApeTagLocate, FindsTagsBeforeTheGivenEnd) {
    const Bytes items = ape_item(0, "Title", "T");
    const Bytes with_header = ape_tag_bytes(items, 1, true);
    const Bytes without_header = ape_tag_bytes(items, 1, false);
    const Bytes audio = to_bytes("audio data");
    const Bytes id3v1(128, 'T');
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t end;
        std::optional<ApeLocation> want;
    };
    const Case cases[] = {
        {"with header", concat({audio, with_header}), 10 + with_header.size(), ApeLocation{10, with_header.size()}},
        {"without header", concat({audio, without_header}), 10 + without_header.size(),
         ApeLocation{10, without_header.size()}},
        {"tag is the whole file", with_header, with_header.size(), ApeLocation{0, with_header.size()}},
        {"before an ID3v1 record", concat({audio, with_header, id3v1}), 10 + with_header.size(),
         ApeLocation{10, with_header.size()}},
        {"ID3v1 record not skipped by the caller", concat({audio, with_header, id3v1}), 10 + with_header.size() + 128,
         std::nullopt},
        {"no tag", audio, audio.size(), std::nullopt},
        {"too small for a footer", Bytes(31, 0), 31, std::nullopt},
        {"header only", concat({audio, ape_frame(2000, 32, 0, kApeHeaderFlags)}), 42, std::nullopt},
    };
    for (const auto& c : cases) {
        MemorySource file(c.file);
        auto found = locate_ape_tag(file, c.end);
        ASSERT_TRUE(found) << c.name << ": " << found.error().message;
        EXPECT_EQ(*found, c.want) << c.name;
        if (*found) {
            Bytes whole = *file.read_exact((*found)->start, (*found)->length, "short");
            EXPECT_TRUE(parse_ape_tag(whole)) << c.name;
        }
    }
}

TEST(ApeTagLocate, RefusesFootersThatDoNotFit) {
    const Bytes items = ape_item(0, "Title", "T");
    const std::uint32_t size = size32(items) + 32;
    Bytes bad_header = concat({Bytes(32, 'x'), items, ape_frame(2000, size, 1, kApeFooterFlags)});
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    };
    const Case cases[] = {
        {"tag size below 32", concat({items, ape_frame(2000, 31, 0, 0)}), kInvalidSize},
        {"tag size beyond the file start", concat({items, ape_frame(2000, size + 1, 1, 0)}), kInvalidSize},
        {"header beyond the file start", concat({items, ape_frame(2000, size, 1, kApeFooterFlags)}), kInvalidSize},
        {"header preamble missing", bad_header, kNotATagText},
        {"more items than could fit", concat({items, ape_frame(2000, size, size, 0)}), kInvalidSize},
        {"item count wrapping in 32 bits", concat({items, ape_frame(2000, size, 0x1C71'C71D, 0)}), kInvalidSize},
        {"tag size 2^32-1", concat({items, ape_frame(2000, 0xFFFF'FFFF, 1, kApeFooterFlags)}), kInvalidSize},
    };
    for (const auto& c : cases) {
        MemorySource file(c.file);
        auto found = locate_ape_tag(file, file.size());
        ASSERT_FALSE(found) << c.name;
        EXPECT_EQ(found.error().message, c.error) << c.name;
    }
    MemorySource file(Bytes(64, 0));
    EXPECT_FALSE(locate_ape_tag(file, 65));  // an end past the source
}

}  // namespace
}  // namespace tw
