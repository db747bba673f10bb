#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/sha256.h"
#include "disk/journal_format.h"

namespace tw {

// The mark a save in place leaves on the track itself, in an extended
// attribute, while the track is part old, part new: which journal finishes
// the save, the length and SHA-256 of that journal's sealed bytes, and how
// far the steps got. Setting an attribute needs the right to write the
// track, so the mark is a writer's word: a journal that does not match it
// is never carried out, and every run of every user sees the mark, wherever
// the journal lies. The attribute is set before the first byte of the track
// changes and removed once the track is the new one.
struct SaveMark {
    std::string journal;  // the journal's path
    std::uint64_t sealed_length = 0;
    Sha256Digest sealed_digest{};
    JournalProgress progress;
    Sha256Digest slot_digest{};  // of the slot's first bytes, the chunk's length, while it holds a chunk

    bool operator==(const SaveMark&) const = default;
};

// The attribute's name.
#if defined(__APPLE__)
inline constexpr const char* kSaveMarkAttribute = "org.corvid.tag-writer.save";
#else
inline constexpr const char* kSaveMarkAttribute = "user.corvid-tag-writer.save";
#endif

// The longest journal path a mark holds.
inline constexpr std::size_t kLongestMarkedPath = 4096;

Bytes encode_save_mark(const SaveMark& mark);
// nullopt unless the bytes are exactly a mark of this format.
std::optional<SaveMark> decode_save_mark(ByteView bytes);

}  // namespace tw
