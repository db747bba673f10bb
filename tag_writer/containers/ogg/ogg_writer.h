#pragma once

#include "containers/ogg/ogg_codec.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "tags/vorbis_comments.h"

namespace tw {

// Writes `block` as the comment header of the Ogg stream of `codec` that the
// image starts with. The header packets are laid out
// on freshly built pages. A comment no longer than the old packet (room
// included: whatever followed the old fields) is padded to its length; when the header
// pages then keep their number and their length, every later page stays as
// it is, where it is. Otherwise the comment gets kCommentRoom bytes of room,
// and the later pages are kept as they are when their number does not
// change, and are otherwise renumbered and re-checksummed while they are
// streamed.
//
// Checksums: every page the save builds, or whose content it changes, gets a
// right one. A page of the stream's header packets whose checksum fails is
// refused (kDamagedHeaderPage), since those packets are read and written
// again; any other page with a bad checksum (audio, another stream's) is kept
// byte for byte, or renumbered with its checksum exactly as wrong as it was.
Result<void> write_ogg_comments(FileImage& image, const VorbisComments& block, const OggCodec& codec);

}  // namespace tw
