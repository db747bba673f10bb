#include "containers/mp4/mp4_ilst_placement.h"

#include "containers/mp4/mp4_file.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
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

Result<Bytes> new_meta(ByteView ilst) {
    Bytes content(4, 0);  // version and flags of the full atom
    append(content, metadata_handler());
    append(content, ilst);
    return mp4::make_atom(fourcc("meta"), content);
}

Result<Bytes> new_udta(ByteView ilst) { return mp4::make_atom(fourcc("udta"), TW_TRY(new_meta(ilst))); }

void replace(Bytes& data, std::uint64_t start, std::uint64_t end, const Bytes& with) {
    auto first = data.begin() + static_cast<std::ptrdiff_t>(start);
    auto it = data.erase(first, data.begin() + static_cast<std::ptrdiff_t>(end));
    data.insert(it, with.begin(), with.end());
}

// Grows (or shrinks) the atoms enclosing the change, whose headers all lie
// before it and so are where they were.
Result<void> resize_parents(Bytes& moov, std::initializer_list<const AtomHeader*> parents, std::int64_t delta) {
    for (const AtomHeader* parent : parents) {
        const std::int64_t new_size = static_cast<std::int64_t>(parent->size) + delta;
        if (new_size < static_cast<std::int64_t>(parent->header_size())) return fail(ErrorKind::truncated, kInvalidSize);
        TW_CHECK(mp4::rewrite_atom_size(moov, *parent, static_cast<std::uint64_t>(new_size)));
    }
    return {};
}

// The old "ilst" widened over the "free" atoms right before and after it.
std::pair<std::uint64_t, std::uint64_t> reusable_range(const std::vector<AtomHeader>& children, std::size_t ilst) {
    std::uint64_t start = children[ilst].offset, end = children[ilst].end();
    for (std::size_t i = ilst; i > 0 && children[i - 1].is(fourcc("free")) && children[i - 1].end() == start; --i)
        start = children[i - 1].offset;
    for (std::size_t i = ilst + 1; i < children.size() && children[i].is(fourcc("free")) && children[i].offset == end; ++i)
        end = children[i].end();
    return {start, end};
}

Result<std::optional<IlstPlacement>> place_in_meta(Bytes moov, const ItemListPath& path, ByteView ilst) {
    const bool removing = ilst.empty();
    std::uint64_t start = path.meta->end(), end = start;  // no "ilst": the new one goes last in "meta"
    if (path.ilst) {
        const AtomHeader& old = path.meta_children[*path.ilst];
        std::tie(start, end) = removing ? std::pair{old.offset, old.end()} : reusable_range(path.meta_children, *path.ilst);
    } else if (removing) {
        return std::nullopt;
    }
    const std::uint64_t range = end - start;
    Bytes replacement(ilst.begin(), ilst.end());

    // Room to spare beyond a "free" header: nothing outside the range moves.
    if (!removing && range > ilst.size() + 8) {
        append(replacement, TW_TRY(mp4::make_free_atom(range - ilst.size())));
        replace(moov, start, end, replacement);
        return IlstPlacement{std::move(moov), start, 0};
    }

    std::int64_t delta = static_cast<std::int64_t>(ilst.size()) - static_cast<std::int64_t>(range);
    if (!removing && delta <= -8) {
        append(replacement, TW_TRY(mp4::make_free_atom(static_cast<std::uint64_t>(-delta))));
        delta = 0;
    } else if (!removing && delta < 0) {
        // Too little left for a "free" header: pad generously instead.
        append(replacement, TW_TRY(mp4::make_free_atom(kMp4PreferredPadding)));
        delta += static_cast<std::int64_t>(kMp4PreferredPadding);
    }
    replace(moov, start, end, replacement);
    if (delta != 0) TW_CHECK(resize_parents(moov, {&*path.meta, &*path.udta, &path.moov}, delta));
    return IlstPlacement{std::move(moov), start, delta};
}

}  // namespace

Result<std::optional<IlstPlacement>> place_ilst_in_moov(ByteView old_moov, ByteView ilst) {
    ItemListPath path = TW_TRY(locate_item_list(old_moov));
    Bytes moov(old_moov.begin(), old_moov.end());
    if (path.meta) return place_in_meta(std::move(moov), path, ilst);
    if (ilst.empty()) return std::nullopt;

    // A new "meta" is the first child of "udta"; a new "udta" the first child of "moov".
    const bool have_udta = path.udta.has_value();
    const Bytes inserted = have_udta ? TW_TRY(new_meta(ilst)) : TW_TRY(new_udta(ilst));
    const std::uint64_t at = have_udta ? path.udta->content_offset() : path.moov.content_offset();
    const auto delta = static_cast<std::int64_t>(inserted.size());
    replace(moov, at, at, inserted);
    if (have_udta) {
        TW_CHECK(resize_parents(moov, {&*path.udta, &path.moov}, delta));
    } else {
        TW_CHECK(resize_parents(moov, {&path.moov}, delta));
    }
    return IlstPlacement{std::move(moov), at, delta};
}

}  // namespace tw
