#include "core/byte_source.h"

#include <algorithm>

#include "core/messages.h"

namespace tw {

Result<Bytes> ByteSource::read_exact(std::uint64_t offset, std::uint64_t n, const char* error_if_short) const {
    if (offset > size() || n > size() - offset) return fail(ErrorKind::truncated, error_if_short);
    auto bytes = TW_TRY(read_at(offset, static_cast<std::size_t>(n)));
    if (bytes.size() != n) return fail(ErrorKind::truncated, error_if_short);
    return bytes;
}

Result<Bytes> MemorySource::read_at(std::uint64_t offset, std::size_t n) const {
    if (offset >= data_.size()) return Bytes{};
    std::size_t start = static_cast<std::size_t>(offset);
    std::size_t count = std::min(n, data_.size() - start);
    return Bytes(data_.begin() + static_cast<std::ptrdiff_t>(start),
                 data_.begin() + static_cast<std::ptrdiff_t>(start + count));
}

}  // namespace tw
