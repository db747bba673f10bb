// A list of Vorbis comment fields written as name/value pairs, for tests that
// build a comment block in memory.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "tags/vorbis_comments.h"

namespace tw::testing {

inline std::vector<VorbisField> F(std::initializer_list<std::pair<const char*, const char*>> fields) {
    std::vector<VorbisField> out;
    for (auto [n, v] : fields) out.push_back({n, v});
    return out;
}

}  // namespace tw::testing
