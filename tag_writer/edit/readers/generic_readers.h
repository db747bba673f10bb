#pragma once

#include <optional>

#include "core/byte_source.h"
#include "core/result.h"
#include "generic/generic_tag.h"

namespace tw {

// Container readers of the generic road: each checks enough of its stream to
// refuse a file that is not of its container, and returns the file's tags as
// generic tags, in the order the file holds them. One source file each.
Result<TaggedFile> read_mpeg_generic(const ByteSource& file);
Result<TaggedFile> read_mp4_generic(const ByteSource& file);
Result<TaggedFile> read_flac_generic(const ByteSource& file);
Result<TaggedFile> read_ogg_generic(const ByteSource& file, Container codec);  // vorbis, opus, speex
Result<TaggedFile> read_wav_generic(const ByteSource& file);
Result<TaggedFile> read_aiff_generic(const ByteSource& file);
Result<TaggedFile> read_aac_generic(const ByteSource& file);
Result<TaggedFile> read_ape_family_generic(const ByteSource& file, Container c);  // ape, musepack, wavpack

// Every tag of the file, read by the reader of `container`; none (an
// extension this program does not know) fails with kNoFormat.
Result<TaggedFile> read_tagged_file(const ByteSource& file, std::optional<Container> container);

}  // namespace tw
