#include "containers/mp4/mp4_ilst_placement.h"

#include <algorithm>
#include <vector>

#include "containers/mp4/mp4_file.h"
#include "containers/mp4/mp4_free_space.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "tags/mp4/atom.h"

namespace tw {

namespace {

using mp4::AtomHeader;
using mp4::fourcc;

// The handler of a new "meta": version, flags and a predefined word, all
// zero; handler type "mdir"; "appl"; nine zero bytes.
Bytes metadata_handler() {
    Bytes hdlr;
    put_be32(hdlr, 33);
    append(hdlr, std::string_view("hdlr"));
    hdlr.resize(hdlr.size() + 8, 0);
    append(hdlr, std::string_view("mdirappl"));
    hdlr.resize(hdlr.size() + 9, 0);
    return hdlr;
}

Result<Bytes> new_meta(ByteView list) {
    Bytes content(4, 0);  // version and flags of the full atom
    append(content, metadata_handler());
    append(content, list);
    return mp4::make_atom(fourcc("meta"), content);
}

Result<Bytes> free_bytes(std::uint64_t size) { return size == 0 ? Bytes{} : mp4::make_free_atom(size); }

// Where the new list goes: a range of the old moov (empty for an insertion)
// and the free bytes within it that the list may take. A moov without
// "meta" gets the list wrapped in a new "meta", or a new "udta" and "meta".
struct ListSite {
    enum class Wrap { none, meta, udta };
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t room = 0;
    Wrap wrap = Wrap::none;
};

// The list followed by `free` bytes of free space, wrapped as the site needs.
Result<Bytes> site_bytes(const ListSite& site, ByteView ilst, std::uint64_t free) {
    Bytes list(ilst.begin(), ilst.end());
    append(list, TW_TRY(free_bytes(free)));
    if (site.wrap == ListSite::Wrap::none) return list;
    Bytes meta = TW_TRY(new_meta(list));
    if (site.wrap == ListSite::Wrap::meta) return meta;
    return mp4::make_atom(fourcc("udta"), meta);
}

// The old "ilst" widened over the free atoms right before and after it.
ListSite around_old_list(const ItemListPath& path) {
    const std::vector<AtomHeader>& children = path.meta_children;
    const AtomHeader& ilst = children[*path.ilst];
    std::uint64_t start = ilst.offset;
    for (std::size_t i = *path.ilst; i > 0 && is_free_space(children[i - 1]) && children[i - 1].end() == start; --i)
        start = children[i - 1].offset;
    const FreeRun after = free_run_from(children, ilst.end());
    return ListSite{start, after.end, after.end - start - ilst.size, ListSite::Wrap::none};
}

// nullopt when there is nothing to write: no list before, and none after.
std::optional<ListSite> find_site(const ItemListPath& path, bool removing) {
    if (path.ilst) return around_old_list(path);
    if (removing) return std::nullopt;
    if (path.meta) {
        // The list goes last in "meta", before any free space that ends it.
        const FreeRun tail = free_run_at_end(path.meta_children, path.meta->end());
        return ListSite{tail.begin, tail.end, tail.size(), ListSite::Wrap::none};
    }
    // A new "meta" is the first child of "udta"; a new "udta" the first child of "moov".
    if (path.udta) return ListSite{path.udta->content_offset(), path.udta->content_offset(), 0, ListSite::Wrap::meta};
    return ListSite{path.moov.content_offset(), path.moov.content_offset(), 0, ListSite::Wrap::udta};
}

// Bytes [begin, end) of the old moov that become `with`.
struct MoovEdit {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    Bytes with;
    std::int64_t growth() const {
        return static_cast<std::int64_t>(with.size()) - static_cast<std::int64_t>(end - begin);
    }
};

// Free space that may take up the change: the site's own, a run of free
// atoms in moov, or the free atoms right after moov in the file.
struct FreeRoom {
    enum class Where { site, moov, file };
    std::uint64_t size = 0;
    Where where = Where::site;
    FreeRun run;  // for Where::moov
};

std::vector<FreeRoom> rooms_near(const ItemListPath& path, const ListSite& site, bool removing,
                                 std::uint64_t free_after_moov) {
    std::vector<FreeRoom> rooms;
    // A removed list with no free space beside it takes its bytes away, as
    // it always did; any other site may end with free space of its own.
    if (!removing || site.room > 0) rooms.push_back(FreeRoom{site.room, FreeRoom::Where::site, {}});
    std::vector<FreeRun> runs;
    if (path.meta) runs.push_back(free_run_from(path.udta_children, path.meta->end()));
    if (path.udta) runs.push_back(free_run_from(path.moov_children, path.udta->end()));
    for (const FreeRun& run : runs)
        if (!run.empty()) rooms.push_back(FreeRoom{run.size(), FreeRoom::Where::moov, run});
    if (free_after_moov > 0) rooms.push_back(FreeRoom{free_after_moov, FreeRoom::Where::file, {}});
    return rooms;
}

// Every atom enclosing an edit grows by what the edits inside it add. Their
// headers lie before every edit, so they are rewritten before the edits.
Result<void> resize_parents(Bytes& moov, const ItemListPath& path, const std::vector<MoovEdit>& edits) {
    std::vector<AtomHeader> parents{path.moov};
    if (path.udta) parents.push_back(*path.udta);
    if (path.meta) parents.push_back(*path.meta);
    for (const AtomHeader& parent : parents) {
        std::int64_t delta = 0;
        for (const MoovEdit& e : edits)
            if (e.begin >= parent.content_offset() && e.end <= parent.end()) delta += e.growth();
        if (delta == 0) continue;
        const std::int64_t new_size = static_cast<std::int64_t>(parent.size) + delta;
        if (new_size < static_cast<std::int64_t>(parent.header_size())) return fail(ErrorKind::truncated, kInvalidSize);
        TW_CHECK(mp4::rewrite_atom_size(moov, parent, static_cast<std::uint64_t>(new_size)));
    }
    return {};
}

// The old moov with the edits (sorted, not overlapping) carried out.
Bytes carry_out(const Bytes& moov, const std::vector<MoovEdit>& edits) {
    Bytes out;
    std::uint64_t at = 0;
    for (const MoovEdit& e : edits) {
        out.insert(out.end(), moov.begin() + static_cast<std::ptrdiff_t>(at),
                   moov.begin() + static_cast<std::ptrdiff_t>(e.begin));
        append(out, e.with);
        at = e.end;
    }
    out.insert(out.end(), moov.begin() + static_cast<std::ptrdiff_t>(at), moov.end());
    return out;
}

}  // namespace

Result<std::optional<IlstPlacement>> place_ilst_in_moov(ByteView old_moov, std::uint64_t free_after_moov,
                                                        ByteView ilst) {
    const ItemListPath path = TW_TRY(locate_item_list(old_moov));
    const bool removing = ilst.empty();
    const std::optional<ListSite> site = find_site(path, removing);
    if (!site) return std::nullopt;

    const std::vector<FreeRoom> rooms = rooms_near(path, *site, removing, free_after_moov);
    std::vector<std::uint64_t> sizes;
    for (const FreeRoom& room : rooms) sizes.push_back(room.size);
    const Bytes bare = TW_TRY(site_bytes(*site, ilst, 0));
    const std::int64_t growth =
        static_cast<std::int64_t>(bare.size()) - static_cast<std::int64_t>(site->end - site->begin - site->room);
    const std::optional<Absorption> absorbed = absorb_change(sizes, growth);

    // Nothing takes the change up: the bytes behind it move, and the list
    // gets room for the next edit.
    std::uint64_t site_free = removing ? 0 : kMp4PreferredPadding;
    std::vector<MoovEdit> edits;
    std::optional<Bytes> after_moov;
    if (absorbed) {
        site_free = 0;
        for (std::size_t i = 0; i < absorbed->runs; ++i) {
            const std::uint64_t left = i + 1 == absorbed->runs ? absorbed->leftover : 0;
            const FreeRoom& room = rooms[i];
            if (room.where == FreeRoom::Where::site) site_free = left;
            if (room.where == FreeRoom::Where::moov)
                edits.push_back(MoovEdit{room.run.begin, room.run.end, TW_TRY(free_bytes(left))});
            if (room.where == FreeRoom::Where::file) after_moov = TW_TRY(free_bytes(left));
        }
    }
    edits.push_back(MoovEdit{site->begin, site->end, TW_TRY(site_bytes(*site, ilst, site_free))});
    // An insertion sorts before the free space that starts where it goes.
    std::sort(edits.begin(), edits.end(), [](const MoovEdit& a, const MoovEdit& b) {
        return std::pair{a.begin, a.end} < std::pair{b.begin, b.end};
    });

    Bytes moov(old_moov.begin(), old_moov.end());
    TW_CHECK(resize_parents(moov, path, edits));
    std::int64_t delta = 0;
    for (const MoovEdit& e : edits) delta += e.growth();
    if (after_moov) delta += static_cast<std::int64_t>(after_moov->size()) - static_cast<std::int64_t>(free_after_moov);
    return IlstPlacement{carry_out(moov, edits), std::move(after_moov), site->begin, delta};
}

}  // namespace tw
