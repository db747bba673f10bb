#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// One NAME=value field, both kept as the bytes read (UTF-8 in well-formed
// files) so that a save gives them back unchanged.
struct VorbisField {
    std::string name;
    std::string value;
    bool operator==(const VorbisField&) const = default;
};

// A Vorbis comment block: the vendor string, the fields in stored order, and
// the pictures, each a FLAC picture structure (tags/flac_picture.h). FLAC
// keeps pictures in PICTURE blocks; Ogg streams in METADATA_BLOCK_PICTURE
// fields after the other fields.
struct VorbisComments {
    std::string vendor;
    std::vector<VorbisField> fields;
    std::vector<Bytes> pictures;
    bool operator==(const VorbisComments&) const = default;
};

inline constexpr std::string_view kPictureFieldName = "METADATA_BLOCK_PICTURE";

// Parses a comment body: vendor length and vendor, field count, then each
// field as a length and NAME=value (all counts 32-bit little-endian). The
// vendor must fit; after it, reading is lenient: a field without "=" is
// skipped, and reading stops at a field that runs past the data. Bytes after
// the last field (Opus allows binary data there) are ignored.
Result<VorbisComments> parse_comment_body(ByteView body);

// How many bytes the body's own lengths and field count cover (vendor, count,
// every counted field), or none when a counted field or the vendor runs past
// the end of `body`.
std::optional<std::uint64_t> comment_body_extent(ByteView body);

// Turns every METADATA_BLOCK_PICTURE field, and every old COVERART field
// (with its COVERARTMIME companion), into a picture appended to the block.
// A field whose content is not a picture stays a field.
void extract_picture_fields(VorbisComments& block);

// Renders a comment body with `vendor`: the fields whose value is not empty,
// in order, then, when `pictures_as_fields`, one METADATA_BLOCK_PICTURE
// field per picture. The count covers exactly the fields written.
Result<Bytes> render_comment_body(std::string_view vendor, const VorbisComments& block, bool pictures_as_fields);

// The vendor string of an existing comment body, or empty when it is not
// valid UTF-8 or cannot be read.
std::string vendor_of_body(ByteView body);

// Removes every field whose name equals `name` without regard to ASCII case,
// in one removal pass (survivors between matches change order).
void remove_fields_named(VorbisComments& block, std::string_view name);

// Replaces every field of that name (ASCII case ignored) with one new field
// after all others.
void put_field(VorbisComments& block, std::string name, std::string value);

}  // namespace tw
