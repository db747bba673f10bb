#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

// What a POPM frame holds: the owner (an e-mail address, Latin-1, here in
// UTF-8), whether its play counter is above zero, and the rating byte (0: no
// rating). The counter has no fixed width (four bytes or more, or none at
// all), so only whether it counts is looked at.
struct PopularimeterView {
    std::string owner;
    bool counts_plays = false;
    std::uint8_t rating = 0;
};

// None for a frame that is not POPM, for a body behind compression or
// encryption, and for a body too short to hold its rating byte.
std::optional<PopularimeterView> read_popularimeter(const Frame& frame);

// Replaces the rating byte and keeps owner and counter as stored. False, and
// nothing changed, where read_popularimeter gives none.
bool set_popularimeter_rating(Frame& frame, std::uint8_t rating);

}  // namespace tw::id3v2
