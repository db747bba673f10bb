#pragma once

#include <optional>

#include "core/result.h"
#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

inline constexpr std::uint32_t kDefaultPadding = 1024;

// Renders the tag as ID3v2.4: header, frames in order, then `padding` zero
// bytes, or the footer instead of padding when the tag carries the footer
// flag. A tag without frames renders to nothing: it is not written at all.
// Every frame is checked first, so a failure leaves nothing half-built.
Result<Bytes> render_tag(const Tag& tag, std::uint32_t padding = kDefaultPadding);

// Renders the tag to stand in the `room` bytes an old tag leaves (see
// reusable_room in header.h), so that nothing after it moves: when the header
// and frames fit, the padding is whatever is left and the tag is exactly
// `room` bytes long, however little or much that leaves. A tag that does not
// fit, one with no old tag to replace (no room) and one that carries the
// footer flag (it has no padding) are rendered as render_tag does, with
// kDefaultPadding.
Result<Bytes> render_tag_into(const Tag& tag, std::optional<std::uint64_t> room);

// The padding that makes a tag of `used` bytes (header and frames) exactly
// `room` bytes long; kDefaultPadding when there is no room or it is too small,
// or too large for a tag's size field.
std::uint32_t padding_for_room(std::optional<std::uint64_t> room, std::uint64_t used);

// A tag without frames: the header and `padding` zero bytes. For the one place
// where an empty tag must still be written: in front of other ID3v2 chunks of
// a WAV or AIFF file, which readers would otherwise take for the file's tag.
Bytes render_frameless_tag(std::uint32_t padding = kDefaultPadding);

// The body of one frame as it is written.
Result<Bytes> render_frame_body(const Frame& frame);

}  // namespace tw::id3v2
