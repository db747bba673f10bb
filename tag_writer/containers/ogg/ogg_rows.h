#pragma once

#include "containers/container_row.h"
#include "containers/ogg/ogg_codec.h"

namespace tw {

// Ogg streams of Vorbis, Opus and Speex: one comment header each, of the
// Vorbis comment format.
extern const ContainerRow kVorbisRow;
extern const ContainerRow kOpusRow;
extern const ContainerRow kSpeexRow;

// Every Ogg Vorbis, Opus and Speex stream has exactly one comment header.
Result<TaggedFile> read_ogg_generic(const ByteSource& file, const OggCodec& codec);

}  // namespace tw
