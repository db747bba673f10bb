// A save journal, and the mark on a track that names it, are read before
// anything is carried out: the header, the steps and the mark never read out
// of bounds, and a move step that passes the checks splits into a bounded
// number of chunks inside the track. The input is a mark's length (two
// bytes), the mark, then the journal.
#include <cstdint>
#include <cstdlib>

#include "disk/journal_format.h"
#include "disk/save_mark.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::ByteView bytes(data, size);
    if (size < 2) return 0;
    const std::size_t mark_length = std::min<std::size_t>(bytes[0] | (std::size_t{bytes[1]} << 8), size - 2);
    const auto mark = tw::decode_save_mark(bytes.subspan(2, mark_length));
    if (mark && (mark->journal.empty() || mark->journal.front() != '/')) std::abort();
    bytes = bytes.subspan(2 + mark_length);
    if (bytes.size() < tw::kJournalStepsOffset) return 0;
    const auto length = tw::journal_header_length(bytes);
    if (!length || *length > bytes.size()) return 0;
    const auto header = tw::decode_journal_header(bytes.first(static_cast<std::size_t>(*length)));
    if (!header) return 0;
    if (header->new_size > 2 * header->old_size + (header->slot_offset - header->data_offset)) std::abort();
    const std::uint64_t track_end = std::max(header->old_size, header->new_size);
    std::uint64_t chunks = 0;
    for (const auto& step : header->steps) {
        if (step.kind != tw::JournalStep::Kind::move) continue;
        const std::uint64_t count = tw::move_chunk_count(step, header->chunk);
        chunks += count;
        for (std::uint64_t i : {std::uint64_t{0}, count / 2, count == 0 ? 0 : count - 1}) {
            if (i >= count) continue;
            const tw::MoveChunk chunk = tw::move_chunk_at(step, header->chunk, i);
            if (chunk.from + chunk.length > track_end || chunk.to + chunk.length > track_end) std::abort();
        }
    }
    if (chunks > (std::uint64_t{1} << 22)) std::abort();
    return 0;
}
