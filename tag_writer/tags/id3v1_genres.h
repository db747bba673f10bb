#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tw {

// The genre list of the ID3v1 record: index = the genre byte. Byte values
// 192..254 have no name; 255 means "no genre".
std::span<const std::string_view> id3v1_genres();

// The name for a genre byte, or none for 192..255.
std::optional<std::string_view> id3v1_genre_name(std::uint8_t number);

// The number of the name in the list that equals `name`, letter case
// included; none when the list has no such name.
std::optional<std::uint8_t> id3v1_genre_number(std::string_view name);

// The byte to store for a genre text: the number of the name equal to it
// (letter case included), else the text read as a decimal 0..255 ("+17" and
// "017" too, nothing else), else 255.
std::uint8_t id3v1_genre_byte(std::string_view genre);

}  // namespace tw
