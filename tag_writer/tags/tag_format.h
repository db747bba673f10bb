#pragma once

namespace tw {

// The kinds of tag a file can hold, whatever its container.
enum class TagFormat { ape, id3v1, id3v2, mp4_ilst, vorbis_comments, riff_info, aiff_text };

}  // namespace tw
