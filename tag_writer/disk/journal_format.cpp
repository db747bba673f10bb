#include "disk/journal_format.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace tw {

namespace {

constexpr char kHeaderMagic[8] = {'C', 'V', 'J', 'R', 'N', 'L', '0', '2'};
// The most steps a header may name: far more than any save makes, and small
// enough that a damaged count cannot ask for an absurd read.
constexpr std::uint64_t kMostSteps = 1u << 20;
// The most chunks all moves may take together: a 16 MiB chunk moves 64 TiB
// in that many, and no journal can make a run take one small step at a time
// for days while it holds the track.
constexpr std::uint64_t kMostChunks = 1u << 22;
// The largest move chunk, and so the largest slot.
constexpr std::uint64_t kLargestChunk = std::uint64_t{1} << 30;
constexpr std::size_t kCountAt = 8 + 8 * 8;

void put_magic(Bytes& out, const char (&magic)[8]) {
    for (char c : magic) out.push_back(static_cast<std::uint8_t>(c));
}

bool has_magic(ByteView bytes, const char (&magic)[8]) {
    return bytes.size() >= 8 && std::equal(magic, magic + 8, bytes.begin());
}

bool within(std::uint64_t at, std::uint64_t length, std::uint64_t end) { return at <= end && length <= end - at; }

// A step of a journal that this program wrote stays within the track's two
// lengths and the journal's data; a journal that says otherwise is damaged.
bool step_fits(const JournalHeader& header, const JournalStep& step) {
    const std::uint64_t track_end = std::max(header.old_size, header.new_size);
    switch (step.kind) {
        case JournalStep::Kind::move:
            return within(step.from, step.length, track_end) && within(step.to, step.length, track_end);
        case JournalStep::Kind::write:
            return within(step.from, step.length, header.slot_offset - header.data_offset) &&
                   within(step.to, step.length, track_end);
        case JournalStep::Kind::set_length: return step.length == header.old_size || step.length == header.new_size;
    }
    return false;
}

// A save grows a track by its new bytes only, each held in the data; twice
// the old length leaves room for any layout a writer may choose. Anything
// larger would turn the track into a huge sparse file.
bool sizes_fit(const JournalHeader& header) {
    const std::uint64_t data = header.slot_offset - header.data_offset;
    if (header.old_size > (std::uint64_t{1} << 62) || data > (std::uint64_t{1} << 62)) return false;
    return header.new_size <= 2 * header.old_size + data;
}

}  // namespace

bool JournalHeader::has_moves() const {
    return std::any_of(steps.begin(), steps.end(),
                       [](const JournalStep& s) { return s.kind == JournalStep::Kind::move; });
}

std::uint64_t journal_steps_end(std::uint64_t step_count) {
    return kJournalStepsOffset + step_count * kJournalStepSize;
}

Bytes encode_journal_header(const JournalHeader& header) {
    Bytes out;
    put_magic(out, kHeaderMagic);
    for (std::uint64_t field :
         {header.device, header.inode, header.birth_ns, header.old_size, header.new_size, header.chunk,
          header.data_offset, header.slot_offset, static_cast<std::uint64_t>(header.steps.size())}) {
        put_le64(out, field);
    }
    out.resize(kJournalStepsOffset, 0);
    for (const auto& step : header.steps) {
        put_le64(out, static_cast<std::uint64_t>(step.kind));
        put_le64(out, step.from);
        put_le64(out, step.to);
        put_le64(out, step.length);
    }
    return out;
}

std::optional<std::uint64_t> journal_header_length(ByteView first) {
    if (first.size() < kCountAt + 8 || !has_magic(first, kHeaderMagic)) return std::nullopt;
    std::uint64_t count = 0;
    for (unsigned i = 0; i < 8; ++i) count |= std::uint64_t{first[kCountAt + i]} << (8 * i);
    if (count > kMostSteps) return std::nullopt;
    return journal_steps_end(count);
}

std::optional<JournalHeader> decode_journal_header(ByteView bytes) {
    const auto length = journal_header_length(bytes);
    if (!length || bytes.size() != *length) return std::nullopt;
    ByteReader in(bytes);
    if (!in.skip(8)) return std::nullopt;
    JournalHeader header;
    std::uint64_t count = 0;
    for (std::uint64_t* field : {&header.device, &header.inode, &header.birth_ns, &header.old_size, &header.new_size,
                                 &header.chunk, &header.data_offset, &header.slot_offset, &count}) {
        auto value = in.le64();
        if (!value) return std::nullopt;
        *field = *value;
    }
    if (count > kMostSteps || header.chunk == 0 || header.chunk > kLargestChunk) return std::nullopt;
    if (header.data_offset != *length || header.slot_offset < header.data_offset) return std::nullopt;
    if (!sizes_fit(header)) return std::nullopt;
    // Between the fields and the steps: zeros, as written.
    for (std::size_t i = kCountAt + 8; i < kJournalStepsOffset; ++i) {
        if (bytes[i] != 0) return std::nullopt;
    }
    if (!in.seek(kJournalStepsOffset)) return std::nullopt;
    std::uint64_t chunks = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        JournalStep step;
        auto kind = in.le64();
        auto from = in.le64();
        auto to = in.le64();
        auto step_length = in.le64();
        if (!kind || !from || !to || !step_length) return std::nullopt;
        if (*kind < 1 || *kind > 3) return std::nullopt;
        step.kind = static_cast<JournalStep::Kind>(*kind);
        step.from = *from;
        step.to = *to;
        step.length = *step_length;
        if (!step_fits(header, step)) return std::nullopt;
        if (step.kind == JournalStep::Kind::move) {
            chunks += move_chunk_count(step, header.chunk);
            if (chunks > kMostChunks) return std::nullopt;
        }
        header.steps.push_back(step);
    }
    return header;
}

std::uint64_t move_chunk_count(const JournalStep& move, std::uint64_t chunk) {
    return move.length / chunk + (move.length % chunk != 0 ? 1 : 0);
}

MoveChunk move_chunk_at(const JournalStep& move, std::uint64_t chunk, std::uint64_t index) {
    if (move.to < move.from) {
        const std::uint64_t start = index * chunk;
        return MoveChunk{move.from + start, move.to + start, std::min(chunk, move.length - start)};
    }
    const std::uint64_t high = move.length - index * chunk;
    const std::uint64_t low = high - std::min(chunk, high);
    return MoveChunk{move.from + low, move.to + low, high - low};
}

}  // namespace tw
