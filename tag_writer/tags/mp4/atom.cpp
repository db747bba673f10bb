#include "tags/mp4/atom.h"

#include <algorithm>
#include <limits>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"

namespace tw::mp4 {

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

void store_be32(Bytes& data, std::uint64_t at, std::uint32_t v) {
    tw::store_be32(std::span(data).subspan(static_cast<std::size_t>(at), 4), v);
}

}  // namespace

Result<AtomHeader> parse_atom_header_prefix(ByteView first_bytes, std::uint64_t offset) {
    ByteReader r(first_bytes);
    AtomHeader h;
    h.offset = offset;
    const std::uint32_t size32 = TW_TRY(r.be32());
    ByteView name = TW_TRY(r.bytes(4));
    std::copy(name.begin(), name.end(), h.name.begin());
    if (size32 == 1) {
        h.form = AtomHeader::SizeForm::extended;
        h.size = TW_TRY(r.be64());
        if (h.size < 16) return fail(ErrorKind::truncated, kInvalidSize);
    } else if (size32 == 0) {
        h.form = AtomHeader::SizeForm::to_end;
        h.size = 0;
    } else {
        if (size32 < 8) return fail(ErrorKind::truncated, kInvalidSize);
        h.size = size32;
    }
    return h;
}

Result<AtomHeader> parse_atom_header(ByteView data, std::uint64_t offset, std::uint64_t limit) {
    if (limit > data.size() || offset > limit) return fail(ErrorKind::truncated, kInvalidSize);
    ByteView here = data.subspan(static_cast<std::size_t>(offset),
                                 static_cast<std::size_t>(std::min<std::uint64_t>(limit - offset, 16)));
    AtomHeader h = TW_TRY(parse_atom_header_prefix(here, offset));
    if (h.form == AtomHeader::SizeForm::to_end) h.size = limit - offset;
    if (h.size < h.header_size() || h.size > limit - offset) return fail(ErrorKind::truncated, kInvalidSize);
    return h;
}

Result<std::vector<AtomHeader>> child_atoms(ByteView data, std::uint64_t begin, std::uint64_t end) {
    if (end > data.size() || begin > end) return fail(ErrorKind::truncated, kInvalidSize);
    std::vector<AtomHeader> out;
    std::uint64_t at = begin;
    while (end - at >= 8) {
        AtomHeader h = TW_TRY(parse_atom_header(data, at, end));
        out.push_back(h);
        at = h.end();
    }
    return out;
}

const AtomHeader* find_child(const std::vector<AtomHeader>& children, const FourCC& name) {
    auto it = std::find_if(children.begin(), children.end(), [&](const AtomHeader& h) { return h.is(name); });
    return it == children.end() ? nullptr : &*it;
}

Result<void> rewrite_atom_size(Bytes& data, const AtomHeader& header, std::uint64_t new_size) {
    if (header.offset + header.header_size() > data.size()) return fail(ErrorKind::truncated, kInvalidSize);
    switch (header.form) {
        case AtomHeader::SizeForm::to_end: return {};
        case AtomHeader::SizeForm::compact:
            if (new_size > kMax32) return fail(kTooMuchData);
            store_be32(data, header.offset, static_cast<std::uint32_t>(new_size));
            return {};
        case AtomHeader::SizeForm::extended:
            store_be32(data, header.offset + 8, static_cast<std::uint32_t>(new_size >> 32));
            store_be32(data, header.offset + 12, static_cast<std::uint32_t>(new_size));
            return {};
    }
    return {};
}

Result<Bytes> make_atom(const FourCC& name, ByteView content) {
    const std::uint64_t size = std::uint64_t{content.size()} + 8;
    if (size > kMax32) return fail(kTooMuchData);
    Bytes out;
    out.reserve(static_cast<std::size_t>(size));
    put_be32(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), name.begin(), name.end());
    append(out, content);
    return out;
}

Result<Bytes> make_free_atom(std::uint64_t size) {
    if (size < 8) return fail(ErrorKind::truncated, kInvalidSize);
    if (size > kMax32) return fail(kTooMuchData);
    Bytes out;
    out.reserve(static_cast<std::size_t>(size));
    put_be32(out, static_cast<std::uint32_t>(size));
    append(out, std::string_view("free"));
    out.resize(static_cast<std::size_t>(size), std::uint8_t{1});
    return out;
}

Error write_error(std::string_view description) {
    std::string quoted = "\"";
    for (char c : description) {
        if (c == '"') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return Error(std::string(kErrorName) + ": " + quoted);
}

}  // namespace tw::mp4
