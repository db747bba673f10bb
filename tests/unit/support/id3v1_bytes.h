// ID3v1 records laid out byte by byte: 128 bytes, "TAG", fixed-width text
// fields padded with zeros, the genre byte last.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "support/bytes.h"

namespace tw::testing {

namespace id3v1_at {
inline constexpr std::size_t title = 3, artist = 33, album = 63, year = 93, comment = 97, track = 126;
}

// A record of zeros after "TAG", with each text placed at its offset.
inline Bytes id3v1_record(std::initializer_list<std::pair<std::size_t, std::string_view>> fields,
                          std::uint8_t genre = 255) {
    Bytes r(128, 0);
    auto put = [&r](std::size_t at, std::string_view text) {
        for (char c : text) r.at(at++) = static_cast<std::uint8_t>(c);
    };
    put(0, "TAG");
    for (auto [at, text] : fields) put(at, text);
    r[127] = genre;
    return r;
}

}  // namespace tw::testing
