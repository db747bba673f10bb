#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/byte_source.h"
#include "core/bytes.h"
#include "core/error.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"
#include "tags/tag_format.h"
#include "tags/vorbis_comments.h"

namespace tw {

struct ContainerRow;

// How an edit reaches a track's tag. Three roads edit one tag format in its
// own model, field by field; the generic road edits every tag of the file
// through the generic tag.
enum class Road {
    mpeg_id3v2,       // the ID3v2 tag of an MPEG file, its ID3v1 and APE tags kept as they are
    mp4_items,        // the item list of an MP4 file
    vorbis_comments,  // the comment block of a FLAC, Ogg Vorbis or Opus file
    generic,
};

// What the generic road reads a file of an extension as.
enum class GenericRead {
    as_row,    // the container of the row that lists the extension
    as_other,  // another container (Extension::other)
    refused,   // nothing: the generic road refuses the file with kNoFormat
};

// One file name extension of a container.
struct Extension {
    std::string_view name;  // lower case, without the dot; compared without regard to ASCII case
    // The road of a command that has a rule for it; a command without one
    // takes the generic road. The road a run takes is road_of(row, request).
    Road preferred_road = Road::generic;
    GenericRead generic_read = GenericRead::as_row;
    const ContainerRow* other = nullptr;  // with GenericRead::as_other
};

// How the content check (containers/content_check.h) tells a container from
// a file's first bytes, never from its name.
struct Signature {
    // The file's first kSignatureLength bytes (fewer in a shorter file) start
    // one of its streams.
    bool (*at_start)(ByteView first) = nullptr;
    // `at_start` is also tried on the 4 bytes after a leading ID3v2 tag: the
    // container's stream may follow one.
    bool after_id3v2 = false;
    // The signatures at the start exclude one another (each fixes bytes the
    // others fix otherwise), so the order they are tried in does not matter,
    // except for those that another container's file may hold beside its own
    // signature: those are tried after all the others, in registry order.
    // MP4's "ftyp" follows a box size that may spell another signature, and
    // may follow Musepack's, which is therefore tried last too, after MP4's.
    bool tried_last = false;
    // A stream without a signature, told by its header and frames: tried at
    // the start of the stream (after a leading ID3v2 tag) when no signature
    // matched, before frame syncs are looked for.
    Result<bool> (*unmarked_at)(const ByteSource& file, std::uint64_t offset) = nullptr;
    // The two bytes that start one of its frames: tried at the start of the
    // file among the signatures, then at every offset of the first
    // kFrameSyncWindow bytes of the stream.
    bool (*frame_sync)(std::uint8_t b0, std::uint8_t b1) = nullptr;
};

inline constexpr std::size_t kSignatureLength = 36;
inline constexpr std::size_t kFrameSyncWindow = 1024;

// Everything the program knows of one container: each containers/<name>/
// defines its row, and the registry lists them. A container is its row: code
// that names one holds the row's address (the folder's k...Row constant).
struct ContainerRow {
    // In its errors ("Mpeg: ..."); in lower case in `--version --json`.
    std::string_view name;
    std::span<const Extension> extensions;
    Signature signature;
    // The tag format the commands edit; its players read it first.
    TagFormat primary_format;
    // The tag formats a save may write into the container.
    std::span<const TagFormat> accepted_formats;
    // An accepted format that the container's players seldom read: a file
    // without a tag of the primary format that holds a tag of this one gets
    // a new tag of the primary format rather than having this one edited.
    std::optional<TagFormat> seldom_read_format = std::nullopt;

    // Every tag of the file, in file order, as generic tags. Checks enough
    // of the stream to refuse a file that is not of this container.
    Result<TaggedFile> (*read)(const ByteSource& file) = nullptr;
    // Writes one tag of an accepted format into the file the image holds,
    // recognised as this container; renders and checks the tag before the
    // image changes.
    Result<void> (*write)(FileImage& image, const GenericTag& tag) = nullptr;
    // The same for the tag models that the MPEG road and the comment road
    // edit, where the container accepts ID3v2 or holds Vorbis comments.
    Result<void> (*write_id3v2)(FileImage& image, const id3v2::Tag& tag) = nullptr;
    Result<VorbisComments> (*read_comments)(const ByteSource& file) = nullptr;
    Result<void> (*write_comments)(FileImage& image, const VorbisComments& block) = nullptr;

    bool accepts(TagFormat format) const {
        return std::find(accepted_formats.begin(), accepted_formats.end(), format) != accepted_formats.end();
    }
    // A file of this container without tags: the reader's start.
    TaggedFile untagged() const { return TaggedFile{primary_format, {}, seldom_read_format}; }
};

// An error of a container's reader or writer: "<Name>: <message>". The one
// place that puts a container's name in front of a message.
Error container_error(const ContainerRow& row, std::string_view message, ErrorKind kind = ErrorKind::format);

}  // namespace tw
