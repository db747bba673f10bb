// Vorbis comment bodies as FLAC and Ogg carry them: little-endian counted
// strings, the vendor first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace tw::testing {

inline Bytes counted(std::string_view s) { return le32(s.size()) + B(s); }

// The vendor, the number of fields (`count_override` when not zero), the fields.
inline Bytes comment_body(std::string_view vendor, const std::vector<std::string>& fields,
                          std::uint32_t count_override = 0) {
    Bytes out = counted(vendor) + le32(count_override ? count_override : fields.size());
    for (const auto& f : fields) out = out + counted(f);
    return out;
}

}  // namespace tw::testing
