#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// The data type codes of the values the model holds as typed values; any
// other code is kept as OtherData.
namespace type_code {
inline constexpr std::uint32_t utf8 = 1;
inline constexpr std::uint32_t utf16 = 2;
inline constexpr std::uint32_t gif = 12;
inline constexpr std::uint32_t jpeg = 13;
inline constexpr std::uint32_t png = 14;
inline constexpr std::uint32_t signed_int = 21;
inline constexpr std::uint32_t unsigned_int = 22;
inline constexpr std::uint32_t bmp = 27;
}  // namespace type_code

// The one table the parser reads kinds from and the renderer writes codes
// by: each picture format with its type code. TIFF has none, so a TIFF
// picture cannot be written.
struct PictureType {
    PictureFormat format;
    std::uint32_t code;
};
inline constexpr std::array kPictureTypes{
    PictureType{PictureFormat::gif, type_code::gif},
    PictureType{PictureFormat::jpeg, type_code::jpeg},
    PictureType{PictureFormat::png, type_code::png},
    PictureType{PictureFormat::bmp, type_code::bmp},
};

// The widths, in bytes, that an integer is stored in, narrowest first. An
// integer payload of any other width is no integer to this model.
inline constexpr std::array<std::uint8_t, 3> kIntegerWidths{1, 2, 4};

constexpr bool is_integer_width(std::size_t width) {
    for (std::uint8_t w : kIntegerWidths)
        if (w == width) return true;
    return false;
}

// Whether a value fits `width` bytes: in two's complement, or unsigned.
constexpr bool fits_signed(std::int64_t value, std::size_t width) {
    if (!is_integer_width(width)) return false;
    const std::int64_t half = std::int64_t{1} << (8 * width - 1);
    return value >= -half && value < half;
}
constexpr bool fits_unsigned(std::uint64_t value, std::size_t width) {
    return is_integer_width(width) && value < (std::uint64_t{1} << (8 * width));
}

constexpr std::optional<PictureFormat> picture_format_of(std::uint32_t code) {
    for (const PictureType& type : kPictureTypes)
        if (type.code == code) return type.format;
    return std::nullopt;
}
constexpr std::optional<std::uint32_t> picture_code_of(PictureFormat format) {
    for (const PictureType& type : kPictureTypes)
        if (type.format == format) return type.code;
    return std::nullopt;
}

}  // namespace tw::mp4
