#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace tw {

bool is_valid_utf8(std::string_view text);

// The text with every control character (U+0000 to U+001F, U+007F to U+009F)
// written as an escape: \n, \r and \t, the others as \u00XX. What a path
// holds can then neither break a line that must stay one line nor drive a
// terminal. Bytes that are not UTF-8 are left as they are.
std::string escape_control_characters(std::string_view text);

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim_unicode_space(std::string_view text);
bool is_unicode_space(char32_t c);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
std::string ascii_lowercase(std::string_view text);

// Latin-1 bytes to UTF-8, one character per byte.
std::string latin1_to_utf8(ByteView bytes);
// UTF-8 to Latin-1; characters above U+00FF become '?'. Invalid UTF-8 bytes are
// taken as Latin-1 characters of their own.
Bytes utf8_to_latin1(std::string_view text);

// UTF-16 (big- or little-endian) to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(ByteView bytes, bool big_endian);
Bytes utf8_to_utf16(std::string_view text, bool big_endian);

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances, or
// nullopt on an invalid sequence (pos unchanged).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);
void encode_utf8(std::string& out, char32_t c);

}  // namespace tw
