#pragma once

#include <optional>
#include <string>

#include "core/byte_reader.h"
#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

std::optional<TextEncoding> text_encoding_from_byte(std::uint8_t b);

// Decodes a string up to its terminator (one zero byte, or two aligned zero
// bytes for UTF-16) or to the end of the reader.
std::string read_terminated_text(ByteReader& reader, TextEncoding encoding);
// Decodes all that is left of the reader.
std::string read_text_to_end(ByteReader& reader, TextEncoding encoding);
// Decodes all that is left of the reader as values separated by
// terminators, each value on its own (in UTF-16 each may open with its own
// byte-order mark), joined by zero characters.
std::string read_text_values(ByteReader& reader, TextEncoding encoding);

// Encodes `text` (UTF-8) in `encoding`; UTF-16 with a byte-order mark.
// Zero characters inside `text` separate values, each with its own mark.
Bytes encode_text(std::string_view text, TextEncoding encoding);
void append_terminator(Bytes& out, TextEncoding encoding);

}  // namespace tw::id3v2
