#pragma once

#include "core/bytes.h"
#include "core/result.h"
#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// Reads the items held in the content of an "ilst" atom (the bytes after its
// header). Every item is kept and a save writes each data atom back exactly
// as read (type code, locale, payload and its width): one whose layout the
// model cannot hold exactly is kept verbatim, a value that its kind would
// write differently is kept as its code and payload. The numeric genre item is converted to "©gen" here. Bytes
// after the last whole item atom (a damaged tail) are skipped.
ItemList parse_item_list(ByteView ilst_content);

// The data type codes of the values the model holds as typed values.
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

}  // namespace tw::mp4
