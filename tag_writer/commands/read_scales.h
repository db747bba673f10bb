#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// How the values that players and taggers store read back as the numbers
// and names that the commands write.

// A decimal number written by any tagger, to the nearest whole number, half
// up: "128", "+128", " 120.5" (121), "97.99" (98). White space around it is
// allowed; a sign other than "+", an exponent or any other character is
// not, and neither is a number above 4294967295.
std::optional<std::uint32_t> nearest_whole_number(std::string_view text);

// A star rating and the byte it was read from.
struct StarRating {
    std::uint8_t stars = 0;  // 1 to 5
    std::uint8_t raw = 0;
    bool operator==(const StarRating&) const = default;
};

// The rating of one of our own fields, which hold stars x 51: the nearest
// star count, at least one for any raw value above 0. None for 0 (no
// rating) and for a value above 255.
std::optional<StarRating> rating_of_own_raw(std::uint32_t raw);

// The rating byte of another player's POPM frame, on the common five-step
// scale (1, 64, 128, 196, 255 for one to five stars): 1-31 is one star,
// 32-95 two, 96-159 three, 160-223 four, 224-255 five. None for 0.
std::optional<StarRating> rating_of_other_player(std::uint8_t byte);

// An ID3v2 genre (the first of a TCON frame's values) as a name: a number of
// the ID3v1 list, bare ("17") or in parentheses ("(17)"), reads as its name
// ("Rock"); "(RX)" and "(CR)" read as "Remix" and "Cover"; a text after the
// references ("(31)Eurotrance") is the name; "((" stands for "(". A number
// the list has no name for stays as it is. None for an empty text.
std::optional<std::string> genre_of_tcon(std::string_view text);

}  // namespace tw
