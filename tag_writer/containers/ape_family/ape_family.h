#pragma once

#include <array>
#include <optional>

#include "containers/end_tags/end_tags.h"
#include "core/byte_source.h"
#include "core/result.h"
#include "tags/id3v2/reader.h"

namespace tw {

// The tags of a Monkey's Audio, Musepack or WavPack file: the APE tag and the
// ID3v1 record at the end and, in a Monkey's Audio file, an ID3v2 tag at the
// start. Such a file may not carry an ID3v2 tag; a save can only remove one
// that holds no frames. A Musepack stream behind an ID3v2 tag is read, and
// the tag left where it is.
struct ApeFamilyFile {
    std::optional<id3v2::ReadTag> id3v2;
    EndTags end_tags;
};

struct ContainerRow;

// One member of the family: its container's row, and the reader of its
// files. Each reader checks the stream's own header:
// - Monkey's Audio: "MAC ", then a descriptor and header (version 3980 and
//   later) or the older combined header, with a channel count and a sample
//   rate that describe audio; a stream that counts no frames must consist of
//   exactly what its header states, up to the tags at the end;
// - Musepack: "MPCK" and a stream header packet of version 8 among the first
//   packets, or "MP+" with stream version 7 and its whole header, or the
//   header word of versions 4 to 6 and playable frames that end before the
//   tags at the end (musepack_early.h);
// - WavPack: a first block "wvpk" at offset 0 with a known stream version
//   that lies within the file.
struct ApeFamilyMember {
    const ContainerRow* row;
    Result<ApeFamilyFile> (*read)(const ByteSource& file);
};

extern const ApeFamilyMember kMonkeysAudio;
extern const ApeFamilyMember kMusepack;
extern const ApeFamilyMember kWavPack;

// Every member of the family.
inline constexpr std::array<const ApeFamilyMember*, 3> kApeFamily = {&kMonkeysAudio, &kMusepack, &kWavPack};

Result<ApeFamilyFile> read_ape_family_file(const ByteSource& file, const ApeFamilyMember& member);

}  // namespace tw
