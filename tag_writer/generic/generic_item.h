#pragma once

#include <string>
#include <variant>

#include "core/bytes.h"

namespace tw {

// Keys with a fixed field in some tag formats.
enum class NamedKey {
    title,
    artist,
    album,
    year,
    comment,
    track_number,
    genre,
    integer_bpm,       // ID3v2 TBPM, MP4 tmpo
    bpm,               // Vorbis BPM, MP4 freeform BPM
    rating,            // ID3v2 POPM, MP4 rate, Vorbis RATING, RIFF IRTD
    podcast_keywords,  // ID3v2 TKWD, MP4 keyw
};

// A named key, or a free-text key compared byte for byte.
using GenericKey = std::variant<NamedKey, std::string>;

struct TextValue {
    std::string text;  // UTF-8; several values may be separated by zero characters
    bool operator==(const TextValue&) const = default;
};
struct LocatorValue {
    std::string url;
    bool operator==(const LocatorValue&) const = default;
};
struct BinaryValue {  // a field's content that has no text form, kept as read
    Bytes bytes;
    bool operator==(const BinaryValue&) const = default;
};
using ItemValue = std::variant<TextValue, LocatorValue, BinaryValue>;

struct GenericItem {
    GenericKey key;
    ItemValue value;
    bool operator==(const GenericItem&) const = default;
};

}  // namespace tw
