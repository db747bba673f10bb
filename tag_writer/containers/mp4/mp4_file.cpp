#include "containers/mp4/mp4_file.h"

#include "containers/mp4/mp4_row.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/mp4/item_parser.h"

namespace tw {

namespace {

using mp4::AtomHeader;
using mp4::fourcc;

// Far above any real moov (a day of audio needs a few MB), low enough that a
// damaged size field cannot ask for the whole disk.
constexpr std::uint64_t kMaxAtomInMemory = std::uint64_t{1} << 29;

// A "meta" written as a full atom has four bytes of version and flags before
// its children; the QuickTime form starts with a child ("hdlr") at once.
bool is_full_meta(ByteView moov, const AtomHeader& meta) {
    return !has_at(moov, static_cast<std::size_t>(meta.content_offset() + 4), "hdlr");
}

}  // namespace

Result<Mp4Layout> scan_mp4_layout(const ByteSource& file) {
    Mp4Layout layout;
    const std::uint64_t size = file.size();
    std::uint64_t at = 0;
    while (size - at >= 8) {
        Bytes head = TW_TRY(file.read_at(at, 16));
        if (at == 0) {
            layout.begins_with_ftyp = has_at(head, 4, "ftyp");
            if (!layout.begins_with_ftyp) break;  // not MP4: its bytes mean nothing here
        }
        AtomHeader h = TW_TRY(mp4::parse_atom_header_prefix(head, at));
        if (h.form == AtomHeader::SizeForm::to_end) h.size = size - at;
        if (h.size < h.header_size()) return fail(ErrorKind::truncated, kInvalidSize);
        layout.top_level.push_back(h);
        if (h.size > size - at) break;  // cut off: nothing after it can be found
        at = h.end();
    }
    return layout;
}

Result<Bytes> read_whole_atom(const ByteSource& file, const AtomHeader& atom) {
    if (atom.size > kMaxAtomInMemory) return fail(kTooMuchData);
    if (!atom.fits_within(file.size())) return fail(ErrorKind::truncated, kInvalidSize);
    return file.read_exact(atom.offset, atom.size, kInvalidSize);
}

Result<ItemListPath> locate_item_list(ByteView moov) {
    ItemListPath path;
    path.moov = TW_TRY(mp4::parse_atom_header(moov, 0, moov.size()));
    path.moov_children = TW_TRY(mp4::child_atoms(moov, path.moov.content_offset(), path.moov.end()));
    if (const AtomHeader* udta = mp4::find_child(path.moov_children, fourcc("udta"))) path.udta = *udta;
    if (!path.udta) return path;

    path.udta_children = TW_TRY(mp4::child_atoms(moov, path.udta->content_offset(), path.udta->end()));
    if (const AtomHeader* meta = mp4::find_child(path.udta_children, fourcc("meta"))) path.meta = *meta;
    if (!path.meta) return path;

    path.meta_children_begin = path.meta->content_offset() + (is_full_meta(moov, *path.meta) ? 4 : 0);
    if (path.meta_children_begin > path.meta->end()) return fail(ErrorKind::truncated, kInvalidSize);
    path.meta_children = TW_TRY(mp4::child_atoms(moov, path.meta_children_begin, path.meta->end()));
    for (std::size_t i = 0; i < path.meta_children.size(); ++i)
        if (path.meta_children[i].is(fourcc("ilst"))) path.ilst = i;
    return path;
}

Result<Mp4File> read_mp4_file(const ByteSource& file) {
    Mp4Layout layout = TW_TRY(scan_mp4_layout(file));
    if (!layout.begins_with_ftyp) return fail(container_error(kMp4Row, kMp4NoFtyp));
    const AtomHeader* moov = layout.find(fourcc("moov"));
    if (!moov) return fail(container_error(kMp4Row, kMp4NoMoov));
    Bytes moov_bytes = TW_TRY(read_whole_atom(file, *moov));
    ItemListPath path = TW_TRY(locate_item_list(moov_bytes));
    Mp4File out;
    if (path.ilst) {
        const AtomHeader& ilst = path.meta_children[*path.ilst];
        ByteView content = ByteView(moov_bytes)
                               .subspan(static_cast<std::size_t>(ilst.content_offset()),
                                        static_cast<std::size_t>(ilst.size - ilst.header_size()));
        out.items = mp4::parse_item_list(content);
    }
    return out;
}

}  // namespace tw
