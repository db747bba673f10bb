#include "core/byte_reader.h"

#include <algorithm>

#include "core/messages.h"

namespace tw {

Result<ByteView> ByteReader::take(std::uint64_t n) {
    if (n > remaining()) return fail(ErrorKind::truncated, kInvalidSize);
    ByteView out = data_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return out;
}

Result<std::uint8_t> ByteReader::u8() {
    auto b = TW_TRY(take(1));
    return b[0];
}
Result<std::uint16_t> ByteReader::be16() {
    auto b = TW_TRY(take(2));
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}
Result<std::uint16_t> ByteReader::le16() {
    auto b = TW_TRY(take(2));
    return static_cast<std::uint16_t>((b[1] << 8) | b[0]);
}
Result<std::uint32_t> ByteReader::be24() {
    auto b = TW_TRY(take(3));
    return (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
}
Result<std::uint32_t> ByteReader::be32() {
    auto b = TW_TRY(take(4));
    return load_be32(b);
}
Result<std::uint32_t> ByteReader::le32() {
    auto b = TW_TRY(take(4));
    return load_le32(b);
}
Result<std::uint64_t> ByteReader::be64() {
    auto b = TW_TRY(take(8));
    return (std::uint64_t{load_be32(b)} << 32) | load_be32(b.subspan(4));
}
Result<std::uint64_t> ByteReader::le64() {
    auto b = TW_TRY(take(8));
    return (std::uint64_t{load_le32(b.subspan(4))} << 32) | load_le32(b);
}
Result<ByteView> ByteReader::bytes(std::uint64_t n) { return take(n); }
Result<std::string> ByteReader::text(std::uint64_t n) {
    auto b = TW_TRY(take(n));
    return to_string(b);
}
Result<void> ByteReader::skip(std::uint64_t n) {
    TW_TRY(take(n));
    return {};
}
Result<void> ByteReader::seek(std::uint64_t absolute) {
    if (absolute > data_.size()) return fail(ErrorKind::truncated, kInvalidSize);
    pos_ = static_cast<std::size_t>(absolute);
    return {};
}

ByteView ByteReader::until_zero() {
    ByteView r = rest();
    auto zero = std::find(r.begin(), r.end(), std::uint8_t{0});
    std::size_t n = static_cast<std::size_t>(zero - r.begin());
    pos_ += n;
    if (pos_ < data_.size()) ++pos_;  // the terminator
    return r.first(n);
}

}  // namespace tw
