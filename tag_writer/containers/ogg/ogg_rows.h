#pragma once

#include "containers/container_row.h"

namespace tw {

// Ogg streams of Vorbis, Opus and Speex: one comment header each, of the
// Vorbis comment format.
extern const ContainerRow kVorbisRow;
extern const ContainerRow kOpusRow;
extern const ContainerRow kSpeexRow;

// Every Ogg Vorbis, Opus and Speex stream has exactly one comment header.
// `codec` is vorbis, opus or speex.
Result<TaggedFile> read_ogg_generic(const ByteSource& file, Container codec);

}  // namespace tw
