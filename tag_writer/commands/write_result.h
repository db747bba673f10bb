#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tw {

// What a successful command wrote; printed as one compact JSON line.
struct WriteResult {
    std::string path;
    std::optional<std::uint8_t> rating;
    std::optional<std::uint8_t> rating_raw;
    std::optional<std::string> tags;
    std::optional<std::uint32_t> bpm;
    std::optional<std::string> genre;
    bool is_vinyl_rip = false;
};

// The JSON object, keys in their fixed order, without the line feed. Text
// values must be valid UTF-8 (arguments are checked before they get here).
std::string render_json(const WriteResult& result);

}  // namespace tw
