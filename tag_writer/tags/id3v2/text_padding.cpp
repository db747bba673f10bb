#include "tags/id3v2/text_padding.h"

#include <algorithm>
#include <optional>

#include "core/byte_reader.h"
#include "tags/id3v2/text_encoding.h"

namespace tw::id3v2 {

namespace {

// Where the values of a text-bearing frame start: after the encoding byte,
// and for COMM and USLT the language and description, for TXXX the
// description. None for frames of other kinds.
std::optional<std::size_t> values_start(const std::string& id, ByteView body, TextEncoding encoding) {
    const bool language = id == "COMM" || id == "USLT";
    const bool description = language || id == "TXXX";
    if (!language && !description && !id.starts_with('T')) return std::nullopt;
    ByteReader reader(body);
    if (!reader.skip(language ? 4 : 1)) return std::nullopt;
    // A description without its terminator leaves no value to tidy.
    if (description) {
        const std::size_t before = reader.position();
        (void)read_terminated_text(reader, encoding);
        if (reader.position() == before) return std::nullopt;
    }
    return reader.position();
}

}  // namespace

void drop_text_padding(Frame& frame) {
    auto* raw = std::get_if<RawContent>(&frame.content);
    if (!raw || raw->body.empty() || !body_is_plain(frame.flags)) return;
    Bytes& body = raw->body;
    const auto encoding = text_encoding_from_byte(body[0]);
    if (!encoding) return;
    const auto start = values_start(frame.id, body, *encoding);
    if (!start || *start >= body.size()) return;

    // UTF-16 characters are two bytes from the start of the values on; a
    // stray odd byte at the end counts as padding only when it is zero.
    const std::size_t unit = (*encoding == TextEncoding::utf16 || *encoding == TextEncoding::utf16be) ? 2 : 1;
    std::size_t end = *start + (body.size() - *start) / unit * unit;
    if (std::any_of(body.begin() + static_cast<std::ptrdiff_t>(end), body.end(), [](std::uint8_t b) { return b != 0; }))
        return;
    auto zero_unit = [&](std::size_t at) {
        return std::all_of(body.begin() + static_cast<std::ptrdiff_t>(at),
                           body.begin() + static_cast<std::ptrdiff_t>(at + unit),
                           [](std::uint8_t b) { return b == 0; });
    };
    while (end >= *start + unit && zero_unit(end - unit)) end -= unit;
    // One terminator stays: it closes the last value (an empty value too).
    const std::size_t keep = std::min(body.size(), end + unit);
    body.resize(keep);
}

}  // namespace tw::id3v2
