#include "disk/save_mark.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace tw {

namespace {

constexpr char kMagic[8] = {'C', 'V', 'S', 'A', 'V', 'E', '0', '1'};
constexpr std::size_t kFixedLength = 8 + 8 + 32 + 3 * 8 + 32 + 4;

void put_digest(Bytes& out, const Sha256Digest& d) { out.insert(out.end(), d.begin(), d.end()); }

bool take_digest(ByteReader& in, Sha256Digest& d) {
    auto bytes = in.bytes(d.size());
    if (!bytes) return false;
    std::copy(bytes->begin(), bytes->end(), d.begin());
    return true;
}

}  // namespace

Bytes encode_save_mark(const SaveMark& mark) {
    Bytes out(kMagic, kMagic + 8);
    put_le64(out, mark.sealed_length);
    put_digest(out, mark.sealed_digest);
    put_le64(out, mark.progress.step);
    put_le64(out, mark.progress.chunk);
    put_le64(out, mark.progress.slot_holds_chunk ? 1 : 0);
    put_digest(out, mark.slot_digest);
    put_le32(out, static_cast<std::uint32_t>(mark.journal.size()));
    out.insert(out.end(), mark.journal.begin(), mark.journal.end());
    return out;
}

std::optional<SaveMark> decode_save_mark(ByteView bytes) {
    if (bytes.size() < kFixedLength || !std::equal(kMagic, kMagic + 8, bytes.begin())) return std::nullopt;
    ByteReader in(bytes);
    SaveMark mark;
    std::uint64_t flags = 0;
    if (!in.skip(8)) return std::nullopt;
    auto sealed = in.le64();
    if (!sealed || !take_digest(in, mark.sealed_digest)) return std::nullopt;
    auto step = in.le64();
    auto chunk = in.le64();
    auto flag_word = in.le64();
    if (!step || !chunk || !flag_word || !take_digest(in, mark.slot_digest)) return std::nullopt;
    auto path_length = in.le32();
    if (!path_length || *path_length == 0 || *path_length > kLongestMarkedPath) return std::nullopt;
    if (bytes.size() != kFixedLength + *path_length) return std::nullopt;
    auto path = in.bytes(*path_length);
    if (!path) return std::nullopt;
    flags = *flag_word;
    if (flags > 1) return std::nullopt;
    mark.sealed_length = *sealed;
    mark.progress = JournalProgress{*step, *chunk, flags == 1};
    mark.journal.assign(path->begin(), path->end());
    // An absolute path without NUL bytes: anything else names no file of ours.
    if (mark.journal.front() != '/' || mark.journal.find('\0') != std::string::npos) return std::nullopt;
    return mark;
}

}  // namespace tw
