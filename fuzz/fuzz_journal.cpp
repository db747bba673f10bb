// A save journal found on disk is read before anything is carried out: its
// header, steps and progress records never read out of bounds, and a move
// step that passes the checks splits into chunks inside the track.
#include <cstdint>
#include <cstdlib>

#include "disk/journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tw::ByteView bytes(data, size);
    if (size < tw::kJournalStepsOffset) return 0;
    const auto length = tw::journal_header_length(bytes);
    if (!length || *length > size) return 0;
    const tw::ByteView head = bytes.first(static_cast<std::size_t>(*length));
    const auto header = tw::decode_journal_header(head);
    if (!header) return 0;
    for (std::uint64_t sequence = 1; sequence <= 2; ++sequence) {
        const std::uint64_t at = tw::journal_progress_offset(sequence);
        (void)tw::decode_journal_progress(bytes.subspan(static_cast<std::size_t>(at), tw::kJournalProgressSize), head);
    }
    const std::uint64_t track_end = std::max(header->old_size, header->new_size);
    for (const auto& step : header->steps) {
        if (step.kind != tw::JournalStep::Kind::move) continue;
        const std::uint64_t count = tw::move_chunk_count(step, header->chunk);
        for (std::uint64_t i : {std::uint64_t{0}, count / 2, count == 0 ? 0 : count - 1}) {
            if (i >= count) continue;
            const tw::MoveChunk chunk = tw::move_chunk_at(step, header->chunk, i);
            if (chunk.from + chunk.length > track_end || chunk.to + chunk.length > track_end) std::abort();
        }
    }
    return 0;
}
