#include "tags/id3v2/text_encoding.h"

#include "core/text.h"

namespace tw::id3v2 {

namespace {

bool is_utf16(TextEncoding e) { return e == TextEncoding::utf16 || e == TextEncoding::utf16be; }

// UTF-16 with an optional byte-order mark; without one, big-endian for
// encoding 2 and little-endian (the common writer habit) for encoding 1.
std::string decode_utf16(ByteView bytes, TextEncoding encoding) {
    bool big_endian = encoding == TextEncoding::utf16be;
    if (bytes.size() >= 2) {
        if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            big_endian = true;
            bytes = bytes.subspan(2);
        } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            big_endian = false;
            bytes = bytes.subspan(2);
        }
    }
    return utf16_to_utf8(bytes, big_endian);
}

std::string decode(ByteView bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::latin1: return latin1_to_utf8(bytes);
        case TextEncoding::utf8: return to_string(bytes);
        case TextEncoding::utf16:
        case TextEncoding::utf16be: return decode_utf16(bytes, encoding);
    }
    return {};
}

}  // namespace

std::optional<TextEncoding> text_encoding_from_byte(std::uint8_t b) {
    if (b > 3) return std::nullopt;
    return static_cast<TextEncoding>(b);
}

std::string read_terminated_text(ByteReader& reader, TextEncoding encoding) {
    ByteView rest = reader.rest();
    if (!is_utf16(encoding)) {
        ByteView text = reader.until_zero();
        return decode(text, encoding);
    }
    std::size_t i = 0;
    while (i + 1 < rest.size() && !(rest[i] == 0 && rest[i + 1] == 0)) i += 2;
    std::size_t text_len = std::min(i, rest.size());
    std::size_t consumed = std::min(rest.size(), text_len + 2);
    (void)reader.skip(consumed);
    return decode(rest.first(text_len), encoding);
}

std::string read_text_to_end(ByteReader& reader, TextEncoding encoding) {
    ByteView rest = reader.rest();
    (void)reader.skip(rest.size());
    return decode(rest, encoding);
}

std::string read_text_values(ByteReader& reader, TextEncoding encoding) {
    std::string out;
    // Each read takes at least one byte, so the loop ends.
    for (bool first = true; reader.remaining() > 0; first = false) {
        if (!first) out.push_back('\0');
        out += read_terminated_text(reader, encoding);
    }
    return out;
}

void append_terminator(Bytes& out, TextEncoding encoding) {
    out.push_back(0);
    if (is_utf16(encoding)) out.push_back(0);
}

Bytes encode_text(std::string_view text, TextEncoding encoding) {
    Bytes out;
    std::size_t start = 0;
    while (true) {
        std::size_t zero = text.find('\0', start);
        std::string_view value =
            text.substr(start, zero == std::string_view::npos ? std::string_view::npos : zero - start);
        switch (encoding) {
            case TextEncoding::latin1: append(out, utf8_to_latin1(value)); break;
            case TextEncoding::utf8: append(out, value); break;
            case TextEncoding::utf16:
                out.push_back(0xFF);
                out.push_back(0xFE);
                append(out, utf8_to_utf16(value, false));
                break;
            case TextEncoding::utf16be: append(out, utf8_to_utf16(value, true)); break;
        }
        if (zero == std::string_view::npos) break;
        append_terminator(out, encoding);
        start = zero + 1;
    }
    return out;
}

}  // namespace tw::id3v2
