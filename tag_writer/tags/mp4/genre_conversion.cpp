#include "tags/mp4/genre_conversion.h"

#include "tags/id3v1_genres.h"

namespace tw::mp4 {

std::optional<Item> convert_numeric_genre(const std::vector<ByteView>& payloads) {
    Item genre{kGenreCode, {}, {}};
    for (ByteView payload : payloads) {
        // Stored as a 16-bit number, one above the ID3v1 genre number.
        if (payload.size() < 2 || payload[1] < 1 || payload[1] > 192) continue;
        if (auto name = id3v1_genre_name(static_cast<std::uint8_t>(payload[1] - 1)))
            genre.values.emplace_back(Utf8Text{std::string(*name)});
    }
    if (genre.values.empty()) return std::nullopt;
    return genre;
}

}  // namespace tw::mp4
