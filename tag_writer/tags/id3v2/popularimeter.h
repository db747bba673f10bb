#pragma once

#include <cstdint>
#include <optional>

#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

// What a POPM frame holds: the typed content the reader gave it, or, for a
// body left raw (a group byte in front of it, a data length indicator too
// short to remove, or bytes built outside the reader), that body read by the
// reader's own decoder after the group byte. None for a frame that is not
// POPM, for a body behind compression or encryption, and for a body too
// short to hold its rating byte.
std::optional<PopularimeterContent> popularimeter_of(const Frame& frame);

// Replaces the rating byte and keeps owner and counter as stored (and a raw
// body's group byte). False, and nothing changed, where popularimeter_of
// gives none.
bool set_popularimeter_rating(Frame& frame, std::uint8_t rating);

}  // namespace tw::id3v2
