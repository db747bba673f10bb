// Small MP4 files laid out atom by atom: ftyp, moov with a track whose chunk
// offsets point into mdat, and the udta (meta, hdlr, ilst) under test.
#pragma once

#include <string>
#include <string_view>

#include "support/mp4_bytes.h"
#include "tags/mp4/item_list.h"

namespace tw::testing {

inline const Bytes kHdlr = L("\0\0\0\x21hdlr\0\0\0\0\0\0\0\0mdirappl\0\0\0\0\0\0\0\0\0");
inline Bytes meta(const Bytes& children) { return atom("meta", be32(0) + children); }
inline Bytes udta(const Bytes& children) { return atom("udta", children); }

// An item list of one text item whose payload is `text`, as bytes and as items.
inline Bytes ilst_with(std::string_view text) { return atom("ilst", atom("\xA9nam", text_data_atom(text))); }
inline mp4::ItemList list_with(std::string_view text) {
    return mp4::ItemList{{mp4::Item{mp4::fourcc("\xA9nam"), {mp4::Utf8Text{std::string(text)}}, {}}}};
}

// A small MP4 file: ftyp, moov (mvhd, a track whose chunk offsets point into
// mdat, the given udta), free space right after moov if asked for, and mdat,
// moov before or after mdat. The offsets follow from the layout, so a builder
// with the expected udta gives the expected file.
struct Mp4Builder {
    Bytes moov_lead;  // children before mvhd (where a new udta goes)
    Bytes moov_tail;  // children after the track (the udta of most writers)
    bool moov_first = true;
    bool extended_moov = false;
    bool co64 = false;
    std::size_t free_after_moov = 0;  // a top-level free atom of this size

    Bytes moov(std::uint64_t mdat_at) const {
        const std::uint64_t first = mdat_at + 8, second = mdat_at + 58;
        Bytes table = co64 ? atom("co64", be32(0) + be32(2) + be64(first) + be64(second))
                           : atom("stco", be32(0) + be32(2) + be32(first) + be32(second));
        Bytes trak = atom("trak", atom("mdia", atom("minf", atom("stbl", table))));
        Bytes content = moov_lead + atom("mvhd", Bytes(20, 0)) + trak + moov_tail;
        return extended_moov ? extended_atom("moov", content) : atom("moov", content);
    }
    Bytes build() const {
        const Bytes ftyp = atom("ftyp", to_bytes("M4A ") + be32(0) + to_bytes("M4A mp42"));
        const Bytes mdat = atom("mdat", Bytes(100, 0xAA));
        const Bytes free = free_after_moov > 0 ? free_atom(free_after_moov) : Bytes{};
        const std::uint64_t mdat_at = ftyp.size() + (moov_first ? moov(0).size() + free.size() : 0);
        return moov_first ? ftyp + moov(mdat_at) + free + mdat : ftyp + mdat + moov(mdat_at) + free;
    }
};

inline Mp4Builder with_udta(Bytes udta_atom, bool moov_first = true, std::size_t free_after_moov = 0) {
    Mp4Builder b;
    b.moov_tail = std::move(udta_atom);
    b.moov_first = moov_first;
    b.free_after_moov = free_after_moov;
    return b;
}

}  // namespace tw::testing
