#pragma once

#include <vector>

#include "tags/id3v2/frame.h"

namespace tw::id3v2 {

// ID3v2.2 and 2.3 keep a recording date in up to four frames (ID3v2.3 names;
// ID3v2.2 frames are renamed to them first): TYER "yyyy", TDAT "DDMM", TIME
// "HHMM" and TRDA (free text). ID3v2.4 has one timestamp frame, TDRC
// ("yyyy-MM-ddTHH:mm"). A TYER frame holding a year (four digits) becomes
// TDRC in its place; the day and month join it when TDAT holds a valid date,
// and the time when TIME holds a valid time as well; TRDA joins when it is
// itself a timestamp that agrees with the rest (the longer of the two is
// kept). A TYER frame that holds no year (empty, or other text) is not made a
// TDRC: readers would find no timestamp there and show an empty date. It stays
// as read under its own name, and nothing joins it. A frame whose value went into TDRC
// is dropped; one that did not (invalid, or left without a year) stays as
// read, so nothing it held is lost. A tag that already has TDRC keeps its old
// frames as they are.
void upgrade_v23_dates(std::vector<Frame>& frames);

}  // namespace tw::id3v2
