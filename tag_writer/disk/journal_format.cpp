#include "disk/journal_format.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace tw {

namespace {

constexpr char kHeaderMagic[8] = {'C', 'V', 'J', 'R', 'N', 'L', '0', '1'};
constexpr char kProgressMagic[8] = {'C', 'V', 'J', 'P', 'R', 'G', '0', '1'};
// The most steps a header may name: far more than any save makes, and small
// enough that a damaged count cannot ask for an absurd read.
constexpr std::uint64_t kMostSteps = 1u << 20;
// The largest move chunk, and so the largest slot.
constexpr std::uint64_t kLargestChunk = std::uint64_t{1} << 30;

std::uint64_t fnv1a(ByteView bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void put_magic(Bytes& out, const char (&magic)[8]) {
    for (char c : magic) out.push_back(static_cast<std::uint8_t>(c));
}

bool has_magic(ByteView bytes, const char (&magic)[8]) {
    return bytes.size() >= 8 && std::equal(magic, magic + 8, bytes.begin());
}

// The header's bytes without the progress records, which change under it.
std::uint64_t header_checksum(ByteView header_bytes) {
    const std::size_t first = std::min<std::size_t>(header_bytes.size(), kJournalHeaderSize);
    std::uint64_t hash = fnv1a(header_bytes.first(first));
    if (header_bytes.size() > kJournalStepsOffset) hash ^= fnv1a(header_bytes.subspan(kJournalStepsOffset)) * 31;
    return hash;
}

// A step of a journal that this program wrote stays within the track's two
// lengths and the journal's data; a journal that says otherwise is damaged.
bool step_fits(const JournalHeader& header, const JournalStep& step) {
    const std::uint64_t track_end = std::max(header.old_size, header.new_size);
    auto within = [](std::uint64_t at, std::uint64_t length, std::uint64_t end) {
        return at <= end && length <= end - at;
    };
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

}  // namespace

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
    out.resize(kJournalStepsOffset, 0);  // the progress records start out void
    for (const auto& step : header.steps) {
        put_le64(out, static_cast<std::uint64_t>(step.kind));
        put_le64(out, step.from);
        put_le64(out, step.to);
        put_le64(out, step.length);
    }
    return out;
}

std::optional<std::uint64_t> journal_header_length(ByteView first) {
    constexpr std::size_t kCountAt = 8 + 8 * 8;
    if (first.size() < kCountAt + 8 || !has_magic(first, kHeaderMagic)) return std::nullopt;
    std::uint64_t count = 0;
    for (unsigned i = 0; i < 8; ++i) count |= std::uint64_t{first[kCountAt + i]} << (8 * i);
    if (count > kMostSteps) return std::nullopt;
    return journal_steps_end(count);
}

std::optional<JournalHeader> decode_journal_header(ByteView bytes) {
    if (!has_magic(bytes, kHeaderMagic)) return std::nullopt;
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
    if (header.data_offset < journal_steps_end(count) || header.slot_offset < header.data_offset) return std::nullopt;
    if (!in.seek(kJournalStepsOffset)) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        JournalStep step;
        auto kind = in.le64();
        auto from = in.le64();
        auto to = in.le64();
        auto length = in.le64();
        if (!kind || !from || !to || !length) return std::nullopt;
        if (*kind < 1 || *kind > 3) return std::nullopt;
        step.kind = static_cast<JournalStep::Kind>(*kind);
        step.from = *from;
        step.to = *to;
        step.length = *length;
        if (!step_fits(header, step)) return std::nullopt;
        header.steps.push_back(step);
    }
    return header;
}

Bytes encode_journal_progress(const JournalProgress& progress, ByteView header_bytes) {
    Bytes out;
    put_magic(out, kProgressMagic);
    put_le64(out, progress.sequence);
    put_le64(out, progress.step);
    put_le64(out, progress.chunk);
    put_le64(out, (progress.slot_holds_chunk ? 1u : 0u) | (progress.finished ? 2u : 0u));
    put_le64(out, header_checksum(header_bytes));
    put_le64(out, fnv1a(out));
    return out;
}

std::optional<JournalProgress> decode_journal_progress(ByteView record, ByteView header_bytes) {
    constexpr std::size_t kLength = 8 + 6 * 8;
    if (record.size() < kLength || !has_magic(record, kProgressMagic)) return std::nullopt;
    ByteReader in(record.first(kLength));
    JournalProgress progress;
    std::uint64_t flags = 0, checksum = 0, self = 0;
    if (!in.skip(8)) return std::nullopt;
    for (std::uint64_t* field : {&progress.sequence, &progress.step, &progress.chunk, &flags, &checksum, &self}) {
        auto value = in.le64();
        if (!value) return std::nullopt;
        *field = *value;
    }
    if (self != fnv1a(record.first(kLength - 8))) return std::nullopt;
    if (checksum != header_checksum(header_bytes)) return std::nullopt;
    if (progress.sequence == 0 || flags > 3) return std::nullopt;
    progress.slot_holds_chunk = (flags & 1u) != 0;
    progress.finished = (flags & 2u) != 0;
    return progress;
}

std::uint64_t move_chunk_count(const JournalStep& move, std::uint64_t chunk) {
    return (move.length + chunk - 1) / chunk;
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
