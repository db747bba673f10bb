// The item-list save on MP4 files built in memory: where the list goes, how
// free space is used and left, and the sizes and offsets around it. Each
// expected file is built whole by the same builder, so a wrong size or
// offset anywhere shows as a byte difference.
#include <gtest/gtest.h>

#include "containers/content_check.h"
#include "containers/mp4/mp4_file.h"
#include "containers/mp4/mp4_writer.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "disk/file_image.h"
#include "disk/rewrite_route.h"
#include "support/mp4_bytes.h"
#include "support/mp4_file_bytes.h"
#include "support/rewrite_test_io.h"
#include "support/source_bytes.h"
#include "tags/mp4/item_renderer.h"

namespace tw {
namespace {

using namespace tw::testing;

struct Saved {
    Bytes bytes;
    bool audio_stays = false;  // every kept range of the old file where it was
};

Result<Saved> save(const Bytes& file, const mp4::ItemList& list) {
    MemorySource source(file);
    FileImage image(source);
    TW_CHECK(write_mp4_item_list(image, list));
    Saved out;
    out.bytes = read_all(image);
    out.audio_stays = true;
    std::uint64_t at = 0;
    for (const auto& piece : image.pieces()) {
        if (piece.kind == FileImage::Piece::Kind::kept && piece.offset != at) out.audio_stays = false;
        at += piece.length;
    }
    return out;
}

// The same save carried out on a file on disk: the route it takes, and the
// bytes it leaves.
Result<std::pair<SaveRoute, Bytes>> save_on_disk(const Bytes& file, const mp4::ItemList& list) {
    ScratchFolder folder;
    const std::string path = folder.file("track.m4a");
    write_file(path, file);
    SaveRoute route{};
    {
        FileSource track = TW_TRY(FileSource::open(path, FileSource::Mode::read_write));
        FileImage image(track);
        TW_CHECK(write_mp4_item_list(image, list));
        route = TW_TRY(commit_image_with(image, track, system_rewrite_io()));
    }
    return std::pair{route, read_file(path)};
}

TEST(Mp4Save, PlacesTheListAndKeepsSizesAndOffsets) {
    const Bytes small = ilst_with("hello");  // 37 bytes
    const std::string big(100, 'x');         // 132 bytes of ilst: 95 more
    const Bytes big_ilst = ilst_with(big);
    const Bytes skip = atom("skip", Bytes(192, 0));  // 200 bytes
    struct Case {
        const char* what;
        Mp4Builder before;
        mp4::ItemList list;
        Mp4Builder after;
        bool audio_stays;  // and so the save patches the file in place
    };
    Mp4Builder new_udta_first;
    new_udta_first.moov_lead = udta(meta(kHdlr + big_ilst + free_atom(1024)));
    Mp4Builder new_udta_absorbed;
    new_udta_absorbed.moov_lead = udta(meta(kHdlr + big_ilst));
    new_udta_absorbed.free_after_moov = 500 - (big_ilst.size() + 53);
    Mp4Builder extended = with_udta(udta(meta(kHdlr + small)));
    extended.extended_moov = true;
    extended.co64 = true;
    Mp4Builder extended_after = with_udta(udta(meta(kHdlr + big_ilst + free_atom(1024))));
    extended_after.extended_moov = true;
    extended_after.co64 = true;
    auto moov_tail = [](Bytes tail, std::size_t free_after_moov = 0) {
        Mp4Builder b;
        b.moov_tail = std::move(tail);
        b.free_after_moov = free_after_moov;
        return b;
    };

    const Case cases[] = {
        // Free space next to the list takes the change up: moov keeps its
        // size, or the free space after it makes up for it.
        {"a growing list takes the free space after it", with_udta(udta(meta(kHdlr + small + free_atom(2048)))),
         list_with(big), with_udta(udta(meta(kHdlr + big_ilst + free_atom(2048 - 95)))), true},
        {"free atoms on both sides are one range", with_udta(udta(meta(kHdlr + free_atom(20) + small + free_atom(30)))),
         list_with("hello" + std::string(40, '!')), with_udta(udta(meta(kHdlr + ilst_with("hello" + std::string(40, '!')) + free_atom(10)))),
         true},
        {"a skip atom is free space", with_udta(udta(meta(kHdlr + small + skip))), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst + free_atom(105)))), true},
        {"free space after meta in udta", with_udta(udta(meta(kHdlr + small) + free_atom(200))), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst) + free_atom(105))), true},
        {"free space after udta in moov", moov_tail(udta(meta(kHdlr + small)) + free_atom(200)), list_with(big),
         moov_tail(udta(meta(kHdlr + big_ilst)) + free_atom(105)), true},
        {"free space after moov in the file", with_udta(udta(meta(kHdlr + small)), true, 200), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst)), true, 105), true},
        {"free space used up exactly goes", moov_tail(udta(meta(kHdlr + small)) + free_atom(95)), list_with(big),
         moov_tail(udta(meta(kHdlr + big_ilst))), true},
        {"a leftover too small for an atom goes to the next free space",
         with_udta(udta(meta(kHdlr + small + free_atom(100))), true, 8), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst)), true, 13), true},
        {"too little free space in meta is made up after moov",
         with_udta(udta(meta(kHdlr + small + free_atom(16))), true, 200), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst)), true, 121), true},
        {"free space after moov that ends the file", with_udta(udta(meta(kHdlr + small)), false, 200), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst)), false, 105), true},

        // Shrinking.
        {"shrinking by 300 leaves a free atom of 300", with_udta(udta(meta(kHdlr + ilst_with(std::string(305, 'x'))))),
         list_with("hello"), with_udta(udta(meta(kHdlr + small + free_atom(300)))), true},
        {"shrinking by exactly 8 leaves an empty free atom", with_udta(udta(meta(kHdlr + ilst_with("hello12345678")))),
         list_with("hello"), with_udta(udta(meta(kHdlr + small + free_atom(8)))), true},
        {"shrinking by 5 gives the bytes to the free space after moov",
         with_udta(udta(meta(kHdlr + ilst_with("hello12345"))), true, 8), list_with("hello"),
         with_udta(udta(meta(kHdlr + small)), true, 13), true},
        {"shrinking by 5 with no free space adds 1024 bytes of it", with_udta(udta(meta(kHdlr + ilst_with("hello12345")))),
         list_with("hello"), with_udta(udta(meta(kHdlr + small + free_atom(1024)))), false},
        {"the same with moov after mdat", with_udta(udta(meta(kHdlr + ilst_with("hello12345"))), false),
         list_with("hello"), with_udta(udta(meta(kHdlr + small + free_atom(1024))), false), true},

        // Not enough free space: moov is rebuilt, and the list gets 1024
        // bytes of it for the next edit.
        {"growing without free space", with_udta(udta(meta(kHdlr + small))), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst + free_atom(1024)))), false},
        {"growing past the free space", with_udta(udta(meta(kHdlr + small + free_atom(50))), true, 40), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst + free_atom(1024))), true, 40), false},
        {"growing with moov after mdat", with_udta(udta(meta(kHdlr + small)), false), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst + free_atom(1024))), false), true},
        {"64-bit moov size and co64 offsets", extended, list_with(big), extended_after, false},

        // Removing the list.
        {"the last item removed: ilst becomes free space", with_udta(udta(meta(kHdlr + small + free_atom(16)))),
         mp4::ItemList{}, with_udta(udta(meta(kHdlr + free_atom(16 + 37)))), true},
        {"the last item removed with no free space: ilst goes, hdlr and meta stay", with_udta(udta(meta(kHdlr + small))),
         mp4::ItemList{}, with_udta(udta(meta(kHdlr))), false},

        // Atoms to create.
        {"meta without ilst gets it after hdlr", with_udta(udta(meta(kHdlr))), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst + free_atom(1024)))), false},
        {"meta that ends in free space gets the list before it", with_udta(udta(meta(kHdlr + free_atom(200)))),
         list_with(big), with_udta(udta(meta(kHdlr + big_ilst + free_atom(200 - 132)))), true},
        {"udta without meta gets a new meta first",
         with_udta(udta(atom("\xA9xyz", L("\0\x02\0\0ab")))), list_with(big),
         with_udta(udta(meta(kHdlr + big_ilst + free_atom(1024)) + atom("\xA9xyz", L("\0\x02\0\0ab")))), false},
        {"no udta: a new one is the first child of moov", Mp4Builder{}, list_with(big), new_udta_first, false},
        {"no udta, moov after mdat", with_udta({}, false), list_with(big),
         [&] { Mp4Builder b = new_udta_first; b.moov_first = false; return b; }(), true},
        {"a new udta taken up by the free space after moov", with_udta({}, true, 500), list_with(big),
         new_udta_absorbed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = c.before.build(), after = c.after.build();
        auto saved = save(before, c.list);
        ASSERT_TRUE(saved) << saved.error().message;
        EXPECT_EQ(saved->bytes, after);
        EXPECT_EQ(saved->audio_stays, c.audio_stays);
        auto on_disk = save_on_disk(before, c.list);
        ASSERT_TRUE(on_disk) << on_disk.error().message;
        EXPECT_EQ(on_disk->first, c.audio_stays ? SaveRoute::patched : SaveRoute::replaced);
        EXPECT_EQ(on_disk->second, after);
    }
}

TEST(Mp4Save, NothingToWriteLeavesTheFileAlone) {
    const Mp4Builder cases[] = {Mp4Builder{}, with_udta(udta(atom("\xA9xyz", L("\0\0\0\0")))),
                                with_udta(udta(meta(kHdlr)))};
    for (const Mp4Builder& b : cases) {
        const Bytes file = b.build();
        MemorySource source(file);
        FileImage image(source);
        ASSERT_TRUE(write_mp4_item_list(image, mp4::ItemList{}));
        EXPECT_TRUE(image.unchanged());
    }
}

TEST(Mp4Save, AudioMovedByTheSaveStaysAKeptRange) {
    const Bytes file = Mp4Builder{}.build();
    MemorySource source(file);
    FileImage image(source);
    ASSERT_TRUE(write_mp4_item_list(image, list_with("x")));
    const std::uint64_t mdat_at = file.size() - 108;
    bool kept = false;
    for (const auto& piece : image.pieces())
        kept |= piece.kind == FileImage::Piece::Kind::kept && piece.offset <= mdat_at &&
                piece.offset + piece.length == file.size();
    EXPECT_TRUE(kept);
}

// A fragmented file: empty sample tables in moov, then moof + mdat pairs and
// the fragment index. Fragment offsets that are absolute move with the data;
// those relative to their moof do not.
Bytes fragmented(const Bytes& udta_atom) {
    const Bytes ftyp = atom("ftyp", to_bytes("iso5") + be32(0) + to_bytes("iso5mp41"));
    const Bytes moov =
        atom("moov", atom("mvhd", Bytes(20, 0)) +
                         atom("trak", atom("mdia", atom("minf", atom("stbl", atom("stco", be32(0) + be32(0)))))) +
                         udta_atom);
    const std::uint64_t moof_at = ftyp.size() + moov.size();
    auto tfhd = [](std::uint32_t flags, std::optional<std::uint64_t> base) {
        return atom("tfhd", be32(flags) + be32(1) + (base ? be64(*base) : Bytes{}));
    };
    const Bytes moof = atom(
        "moof", atom("mfhd", be32(0) + be32(1)) + atom("traf", tfhd(0x000001, moof_at) + tfhd(0x020000, std::nullopt)));
    const Bytes mdat = atom("mdat", Bytes(40, 0xBB));
    // tfra version 1: time and moof offset in 64 bits, one-byte numbers.
    const Bytes tfra =
        atom("tfra", be32(0x01000000) + be32(1) + be32(0) + be32(1) + be64(0) + be64(moof_at) + L("\x01\x01\x01"));
    const Bytes mfra = atom("mfra", tfra + atom("mfro", be32(0) + be32(16)));
    return ftyp + moov + moof + mdat + mfra;
}

TEST(Mp4Save, FragmentOffsetsMoveWithTheFragments) {
    auto saved = save(fragmented(udta(meta(kHdlr + ilst_with("a")))), list_with(std::string(50, 'b')));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(saved->bytes, fragmented(udta(meta(kHdlr + ilst_with(std::string(50, 'b')) + free_atom(1024)))));
}

TEST(Mp4Save, RefusesFilesAndListsItCannotWrite) {
    const Bytes no_moov = atom("ftyp", to_bytes("M4A ")) + atom("mdat", Bytes(10, 0));
    const Bytes adts = L("\xFF\xF1\x50\x80\x02\x1F\xFC") + Bytes(100, 0);
    // A chunk offset table that claims more entries than it holds, met when the offsets move.
    Bytes bad_table = Mp4Builder{}.build();
    const auto stco = std::search(bad_table.begin(), bad_table.end(), std::begin("stco"), std::end("stco") - 1);
    *(stco + 10) = 0x03;  // the entry count, after the name and the version and flags
    mp4::ItemList tiff{{mp4::Item{mp4::fourcc("covr"), {mp4::Picture{mp4::PictureFormat::tiff, L("II*\0")}}, {}}}};
    const std::tuple<const char*, Bytes, mp4::ItemList, std::string> cases[] = {
        {"not MP4", adts, list_with("x"), kNoFormat},
        {"no moov", no_moov, list_with("x"), "Mp4: \"Could not find \\\"moov\\\" atom in target file\""},
        {"a TIFF picture", Mp4Builder{}.build(), tiff, "Mp4: \"Attempted to write an unsupported picture format\""},
        {"a damaged chunk offset table", bad_table, list_with("x"),
         "Encountered an invalid item size, either too big or too small to be valid"},
    };
    for (const auto& [what, file, list, message] : cases) {
        SCOPED_TRACE(what);
        MemorySource source(file);
        FileImage image(source);
        auto written = write_mp4_item_list(image, list);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, message);
        EXPECT_TRUE(image.unchanged());
    }
}

}  // namespace
}  // namespace tw
