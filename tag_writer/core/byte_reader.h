#pragma once

#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// The one cursor through which parsers read tag and container bytes. Every read
// is checked against the end of the buffer; an overrun is an error value, never
// a read past the end.
class ByteReader {
public:
    explicit ByteReader(ByteView data) : data_(data) {}

    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ == data_.size(); }
    ByteView rest() const { return data_.subspan(pos_); }

    Result<std::uint8_t> u8();
    Result<std::uint16_t> be16();
    Result<std::uint16_t> le16();
    Result<std::uint32_t> be24();
    Result<std::uint32_t> be32();
    Result<std::uint32_t> le32();
    Result<std::uint64_t> be64();
    Result<std::uint64_t> le64();
    Result<ByteView> bytes(std::uint64_t n);
    Result<std::string> text(std::uint64_t n);  // n raw bytes as a std::string
    Result<void> skip(std::uint64_t n);
    Result<void> seek(std::uint64_t absolute);

    // Bytes up to (not including) the next zero byte, which is consumed too.
    // Without a terminator the rest of the buffer is taken.
    ByteView until_zero();

private:
    Result<ByteView> take(std::uint64_t n);

    ByteView data_;
    std::size_t pos_ = 0;
};

}  // namespace tw
