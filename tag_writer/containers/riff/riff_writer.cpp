#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "containers/riff/riff_file.h"
#include "containers/riff/riff_writer.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "generic/aiff_text_mapping.h"
#include "generic/riff_info_mapping.h"
#include "tags/id3v2/header.h"
#include "tags/id3v2/writer.h"

namespace tw {

namespace {

constexpr std::uint32_t kMaxChunkSize = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxKeptTextChunks = 65536;
// ID3v2 chunks that are moved behind the new tag are held in memory.
constexpr std::size_t kMaxTagChunks = 64;
constexpr std::uint64_t kMaxMovedTagBytes = std::uint64_t{1} << 28;
// A filler chunk is made in memory; one in place of a tag chunk is no larger than the tag.
constexpr std::uint64_t kMaxTagChunkBytes = std::uint64_t{1} << 28;

void put_size(Bytes& out, const ChunkLayout& layout, std::uint32_t size) {
    if (layout.little_endian_sizes) put_le32(out, size);
    else put_be32(out, size);
}

// Identifier, size, content and the pad byte after content of odd size.
Result<Bytes> chunk_bytes(const ChunkLayout& layout, std::string_view id, ByteView content) {
    if (content.size() > kMaxChunkSize - 1) return fail(kTooMuchData);
    Bytes out = to_bytes(id);
    put_size(out, layout, static_cast<std::uint32_t>(content.size()));
    append(out, content);
    if (content.size() % 2 != 0) out.push_back(0);
    return out;
}

// The bytes a chunk occupies in the image: a pad byte a writer left out at
// the very end is not there to remove.
std::uint64_t occupied_length(const FileImage& image, const ChunkHeader& chunk) {
    return std::min(chunk.padded_end(), image.size()) - chunk.offset;
}

// What one walk over the chunks finds for a save, which then edits the image
// from it: the chunks the save takes out or replaces, in file order, and
// where the walk ended.
struct FoundChunks {
    std::vector<ChunkHeader> chunks;
    std::uint64_t walk_end = 0;
};

// The chunks whose identifier `wanted` names. More than `most` of them fail:
// the save holds them in memory.
Result<FoundChunks> find_chunks(const FileImage& image, const ChunkLayout& layout, bool (*wanted)(std::string_view id),
                                std::size_t most) {
    FoundChunks found;
    found.walk_end = TW_TRY(walk_chunks(image, layout, [&](const ChunkHeader& chunk) -> Result<WalkStep> {
        if (!wanted(chunk.id)) return WalkStep::next;
        if (found.chunks.size() == most) return fail(kTooMuchData);
        found.chunks.push_back(chunk);
        return WalkStep::next;
    }));
    return found;
}

// Where chunks appended by a save go, worked out before its edits (which
// remove only whole chunks, before the end of the walk), so that one walk
// serves the whole save.
struct ChunksEnd {
    // The file ends in a chunk of odd size whose pad byte a writer left out,
    // once the found chunks are taken out: the walk ended one byte past the
    // end of the file, and the last chunk it visited is not one of them (a
    // chunk taken out takes its missing byte with it).
    bool pad_missing = false;
    // Bytes after the last chunk that start no chunk: junk, or a tag another
    // program appended without a chunk around it. They stay last: a chunk
    // put after them is out of every reader's reach, this program's too.
    std::uint64_t trailing = 0;
};

ChunksEnd chunks_end(const FileImage& image, const FoundChunks& removed) {
    if (removed.walk_end < image.size()) return ChunksEnd{false, image.size() - removed.walk_end};
    if (removed.walk_end == image.size()) return ChunksEnd{};
    return ChunksEnd{removed.chunks.empty() || removed.chunks.back().padded_end() != removed.walk_end, 0};
}

// Puts whole chunks after the last chunk of the file. When that chunk has odd
// size and its pad byte was left out, the pad byte goes in first, or the new
// chunks would start one byte early for every reader.
Result<void> append_chunks(FileImage& image, const ChunksEnd& end, Bytes chunks) {
    std::uint64_t at = image.size() - end.trailing;
    if (end.pad_missing) TW_CHECK(image.splice(at++, 0, Bytes{0}));
    return image.splice(at, 0, std::move(chunks));
}

// The RIFF or FORM size at offset 4: the length of the file minus its first 8 bytes.
Result<void> set_container_size(FileImage& image, const ChunkLayout& layout) {
    if (image.size() < kContainerHeaderSize) return fail(ErrorKind::truncated, kInvalidSize);
    const std::uint64_t size = image.size() - kChunkHeaderSize;
    if (size > kMaxChunkSize) return fail(kTooMuchData);
    Bytes field;
    put_size(field, layout, static_cast<std::uint32_t>(size));
    if (TW_TRY(image.read_at(4, 4)) == field) return {};
    return image.splice(4, 4, std::move(field));
}

// The room the tag in an ID3v2 chunk leaves to the tag written in its place:
// the chunk's whole content, padding after the tag included. None when the
// content does not start with a tag that may pass its room on.
Result<std::optional<std::uint64_t>> chunk_room(const FileImage& image, const ChunkHeader& chunk) {
    if (chunk.size < id3v2::kHeaderSize) return std::optional<std::uint64_t>{};
    const Bytes head = TW_TRY(image.read_exact(chunk.content_offset(), id3v2::kHeaderSize, kInvalidSize));
    auto header = id3v2::parse_header(head);
    if (!header) return std::optional<std::uint64_t>{};
    return id3v2::reusable_room(*header, chunk.size);
}

// The content of a filler chunk that a save adds as room for the next edit,
// as other formats keep 1024 bytes of room.
constexpr std::uint64_t kFillerRoom = 1024;

// A filler chunk `length` bytes long in all (even, at least a chunk header):
// zeros, which readers skip.
Result<Bytes> filler_chunk(const ChunkLayout& layout, std::uint64_t length) {
    if (length < kChunkHeaderSize || length % 2 != 0 || length - kChunkHeaderSize > kMaxTagChunkBytes)
        return fail(kTooMuchData);
    return chunk_bytes(layout, layout.filler_chunk_id, Bytes(length - kChunkHeaderSize, 0));
}

// Takes the found chunks out of the image, last first. A chunk that only
// other found chunks follow is cut out: nothing after it but bytes after the
// last chunk moves. Any other becomes a filler chunk of its length, so the
// audio after it stays where it is and its old bytes are gone.
Result<void> take_out(FileImage& image, const ChunkLayout& layout, const FoundChunks& found) {
    std::uint64_t tail = found.walk_end;
    for (auto it = found.chunks.rbegin(); it != found.chunks.rend(); ++it) {
        const std::uint64_t length = occupied_length(image, *it);
        if (it->padded_end() == tail) {
            TW_CHECK(image.splice(it->offset, length, {}));
            tail = it->offset;
        } else TW_CHECK(image.splice(it->offset, length, TW_TRY(filler_chunk(layout, length))));
    }
    return {};
}

// Where a tag chunk stands and the room it may fill: its own bytes and those
// of the filler chunks right after it.
struct ChunkRoom {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool last = false;  // no other chunk follows it
};

Result<WalkStep> every_chunk(const ChunkHeader&) { return WalkStep::next; }

// The room of the first LIST chunk of type INFO (readers take the first).
Result<std::optional<ChunkRoom>> first_info_list_room(const FileImage& image) {
    std::optional<ChunkRoom> room;
    std::uint64_t end = 0;
    bool followed = false;
    auto visit = [&](const ChunkHeader& chunk) -> Result<WalkStep> {
        if (!room) {
            if (TW_TRY(is_info_list(image, chunk))) {
                room = ChunkRoom{.offset = chunk.offset};
                end = chunk.padded_end();
            }
            return WalkStep::next;
        }
        if (!is_filler_chunk(kWavChunks, chunk.id)) {
            followed = true;
            return WalkStep::stop;
        }
        end = chunk.padded_end();
        return WalkStep::next;
    };
    TW_TRY(walk_chunks(image, kWavChunks, visit));
    if (room) {
        room->length = std::min(end, image.size()) - room->offset;
        room->last = !followed;
    }
    return room;
}

// Puts whole chunks (padded; none to take the chunk out) in a room. What the
// room has left over becomes a filler chunk, so the chunks after it, the
// audio among them, stay where they are. When the chunks outgrow the room,
// or leave less of it than a chunk header, the chunks after it move this
// once, and a filler chunk of kFillerRoom bytes after the new ones keeps room
// for the next edits. A room that no chunk follows takes the new length.
Result<void> put_in_room(FileImage& image, const ChunkLayout& layout, const ChunkRoom& room, Bytes chunks) {
    if (!room.last) {
        const std::uint64_t length = chunks.size();
        if (length + kChunkHeaderSize <= room.length)
            append(chunks, TW_TRY(filler_chunk(layout, room.length - length)));
        else if (length != room.length) append(chunks, TW_TRY(filler_chunk(layout, kChunkHeaderSize + kFillerRoom)));
    }
    return image.splice(room.offset, room.length, std::move(chunks));
}

}  // namespace

Result<void> write_wav_info_generic(FileImage& image, const GenericTag& tag) {
    RiffInfo info = generic_to_riff_info(tag);
    const RiffInfo* read = riff_info_as_read(tag);
    if (read && *read == info) return {};  // the list stays exactly as read

    // A list without fields is not written: the chunk goes.
    Bytes chunk = info.fields.empty() ? Bytes{} : TW_TRY(render_riff_info_chunk(info));
    if (chunk.size() % 2 != 0) chunk.push_back(0);
    const std::optional<ChunkRoom> room = TW_TRY(first_info_list_room(image));
    if (room) TW_CHECK(put_in_room(image, kWavChunks, *room, std::move(chunk)));
    else if (!chunk.empty()) {
        const FoundChunks none{.chunks = {}, .walk_end = TW_TRY(walk_chunks(image, kWavChunks, every_chunk))};
        TW_CHECK(append_chunks(image, chunks_end(image, none), std::move(chunk)));
    }
    return set_container_size(image, kWavChunks);
}

Result<void> write_aiff_text_generic(FileImage& image, const GenericTag& tag) {
    AiffText text = generic_to_aiff_text(tag);
    const AiffText* read = aiff_text_as_read(tag);
    if (read && *read == text) return {};  // the chunks stay exactly as read

    Bytes block;
    for (const AiffTextChunk& chunk : text.chunks) append(block, TW_TRY(render_aiff_chunk(chunk)));

    // The text chunks are written as one run where the first of them stood.
    const FoundChunks existing = TW_TRY(find_chunks(image, kAiffChunks, is_aiff_text_chunk, kMaxKeptTextChunks));
    const ChunksEnd end = chunks_end(image, existing);
    for (auto it = existing.chunks.rbegin(); it != existing.chunks.rend(); ++it)
        TW_CHECK(image.splice(it->offset, occupied_length(image, *it), {}));
    if (!existing.chunks.empty()) TW_CHECK(image.splice(existing.chunks.front().offset, 0, std::move(block)));
    else if (!block.empty()) TW_CHECK(append_chunks(image, end, std::move(block)));
    return set_container_size(image, kAiffChunks);
}

Result<void> write_id3v2_chunk(FileImage& image, const ChunkLayout& layout, const id3v2::Tag& tag) {
    const FoundChunks found = TW_TRY(find_chunks(image, layout, is_id3v2_chunk, kMaxTagChunks));
    const std::vector<ChunkHeader>& existing = found.chunks;

    // The new tag fills the old chunk's content when its frames fit, so the
    // chunk keeps its place and its size and nothing around it moves.
    const std::optional<std::uint64_t> room =
        existing.empty() ? std::nullopt : TW_TRY(chunk_room(image, existing.front()));
    Bytes rendered = TW_TRY(id3v2::render_tag_into(tag, room));
    if (rendered.empty() && existing.size() > 1)
        rendered = id3v2::render_frameless_tag(id3v2::padding_for_room(room, id3v2::kHeaderSize));

    if (!existing.empty() && !rendered.empty() && rendered.size() <= existing.front().size) {
        // Any further ID3v2 chunks stay behind it, as they were. The chunk
        // takes the name readers know, whatever it was called.
        const ChunkHeader& old = existing.front();
        rendered.resize(old.size, 0);
        Bytes chunk = TW_TRY(chunk_bytes(layout, layout.id3v2_chunk_id, rendered));
        TW_CHECK(image.splice(old.offset, occupied_length(image, old), std::move(chunk)));
        return set_container_size(image, layout);
    }

    // The tag is new, outgrows its chunk or goes: the chunks go from where
    // they were, and a tag is appended at the end with the other ID3v2 chunks,
    // byte for byte (with a pad byte a writer left out at the end), behind it.
    Bytes others;
    for (std::size_t i = 1; i < existing.size(); ++i) {
        const std::uint64_t length = occupied_length(image, existing[i]);
        if (others.size() + length > kMaxMovedTagBytes) return fail(kTooMuchData);
        append(others, TW_TRY(image.read_exact(existing[i].offset, length, kInvalidSize)));
        if (length % 2 != 0) others.push_back(0);
    }
    Bytes appended = rendered.empty() ? Bytes{} : TW_TRY(chunk_bytes(layout, layout.id3v2_chunk_id, rendered));
    append(appended, others);
    const ChunksEnd end = chunks_end(image, found);
    TW_CHECK(take_out(image, layout, found));
    if (!appended.empty()) TW_CHECK(append_chunks(image, end, std::move(appended)));
    return set_container_size(image, layout);
}

}  // namespace tw
