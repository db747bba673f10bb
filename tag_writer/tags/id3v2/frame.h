#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bytes.h"

namespace tw::id3v2 {

enum class TextEncoding : std::uint8_t { latin1 = 0, utf16 = 1, utf16be = 2, utf8 = 3 };

// Frame bodies. The reader gives text, user-text, user-URL and popularimeter
// frames the typed kinds below, as this program builds them; every other
// frame, and one whose body it cannot read (see body_is_plain), stays raw
// bytes.
struct RawContent {
    Bytes body;
};
struct TextContent {  // T*** frames; several values are separated by a zero character
    TextEncoding encoding = TextEncoding::utf8;
    std::string text;
};
struct UserTextContent {  // TXXX
    TextEncoding encoding = TextEncoding::utf8;
    std::string description;
    std::string text;
};
struct UrlContent {  // W*** frames
    std::string url;
};
struct UserUrlContent {  // WXXX
    TextEncoding encoding = TextEncoding::utf8;
    std::string description;
    std::string url;
};
struct PopularimeterContent {  // POPM
    std::string owner;         // an e-mail address, Latin-1 in the frame
    std::uint8_t rating = 0;   // 0: no rating
    // The play counter as stored, big-endian: it has no fixed width (four
    // bytes or more, or none at all), and an edit of the rating keeps it.
    Bytes counter{};

    bool counts_plays() const;
};

using FrameContent =
    std::variant<RawContent, TextContent, UserTextContent, UrlContent, UserUrlContent, PopularimeterContent>;

// Frame flags in their ID3v2.4 positions (the two flag bytes as one number).
namespace frame_flag {
inline constexpr std::uint16_t tag_alter_preservation = 0x4000;
inline constexpr std::uint16_t file_alter_preservation = 0x2000;
inline constexpr std::uint16_t read_only = 0x1000;
inline constexpr std::uint16_t grouping = 0x0040;
inline constexpr std::uint16_t compression = 0x0008;
inline constexpr std::uint16_t encryption = 0x0004;
inline constexpr std::uint16_t unsynchronisation = 0x0002;
inline constexpr std::uint16_t data_length_indicator = 0x0001;
}  // namespace frame_flag

struct Frame {
    std::string id;  // four characters, ID3v2.4 form
    std::uint16_t flags = 0;
    FrameContent content;
    // The body as read, when `content` is the typed reading of it: written
    // back instead of the content, so that a frame no edit touches keeps its
    // every byte (its encoding, byte-order marks, terminators). Whoever
    // changes a read frame's content drops it.
    std::optional<Bytes> body_as_read = std::nullopt;
};

// Whether a body holds plain frame data that can be read: no group byte in
// front, not compressed or encrypted, and no data length indicator left (the
// reader removes one that is not needed, so one left marks a body too short
// to hold its four bytes). The same rule in every ID3v2 version, since the
// reader gives every frame ID3v2.4 flags.
bool body_is_plain(std::uint16_t flags);

// Tag flags that survive a rewrite on the MPEG road.
namespace tag_flag {
inline constexpr std::uint8_t unsynchronisation = 0x80;
inline constexpr std::uint8_t extended_header = 0x40;
inline constexpr std::uint8_t experimental = 0x20;
inline constexpr std::uint8_t footer = 0x10;
}  // namespace tag_flag

struct Tag {
    std::uint8_t flags = 0;  // only experimental and footer are written back
    std::vector<Frame> frames;
};

// "A"-"Z" and "0"-"9", four characters.
bool is_valid_frame_id(std::string_view id);

// The name of the content kind, as the invalid-frame message reports it.
std::string_view content_kind_name(const FrameContent& content);

// The description of a TXXX or WXXX frame; none where the frame is held raw
// (its body could not be read).
std::optional<std::string> user_frame_description(const Frame& frame);

// The value of a TXXX frame: several values are separated by zero
// characters. None where the frame is held raw.
std::optional<std::string> user_frame_value(const Frame& frame);

// The first value of a text frame; none where the frame is held raw.
std::optional<std::string> first_text_value(const Frame& frame);

Frame make_user_text_frame(std::string description, std::string text);
Frame make_popularimeter_frame(std::string owner, std::uint8_t rating, std::uint64_t counter);

}  // namespace tw::id3v2
