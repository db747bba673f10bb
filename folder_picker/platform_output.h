#pragma once

#include <string_view>

namespace picker {

// Writes the whole text to the descriptor in one write (the loop only covers
// a kernel that takes fewer bytes than asked, or a signal). Nothing is
// reported on failure: there is nowhere left to report it.
void write_text(int fd, std::string_view text);

}  // namespace picker
