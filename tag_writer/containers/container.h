#pragma once

#include <string_view>

#include "core/error.h"
#include "tags/tag_format.h"

namespace tw {

// The containers this program reads and writes: the ids of the registry's
// rows (containers/registry.cpp), where each one's facts live.
enum class Container { aac, aiff, ape, flac, mpeg, mp4, musepack, opus, vorbis, speex, wav, wavpack };

// The name used in the container's own error messages ("Mpeg: ...").
std::string_view container_name(Container c);

// An error of a container's reader or writer: "<Name>: <message>". The one
// place that puts a container's name in front of a message.
Error container_error(Container c, std::string_view message, ErrorKind kind = ErrorKind::format);

// The tag format edited on the generic road when the file has one.
TagFormat primary_tag_format(Container c);

// Whether a save may write a tag of `format` into `c`. (ID3v2 in FLAC, APE and
// Musepack files is accepted only without frames; the writer checks that.)
bool container_accepts(Container c, TagFormat format);

}  // namespace tw
