#pragma once

#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

// ID3v2.2 and 2.3 text frames hold one value, and taggers often leave zero
// bytes after its terminator; readers of those versions drop them. ID3v2.4
// reads every terminator as the end of a value, so the same bytes in the
// upgraded tag would show an empty value after the real one. Drops the zeros
// after the first terminator that closes the frame's last value, in text
// frames (TXXX included), COMM and USLT read from an ID3v2.2 or 2.3 tag, so
// the frame reads in ID3v2.4 as it read before. Frames of other kinds, frames
// stored compressed, encrypted or grouped, and bodies that cannot be read are
// left as they are.
void drop_text_padding(Frame& frame);

}  // namespace tw::id3v2
