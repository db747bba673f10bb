// A save journal's header as the tests of the journal start from: a track
// grown by 200 bytes in three steps (its new length, the audio moved on, the
// new tag written at the start from the journal's data).
#pragma once

#include "disk/journal_format.h"

namespace tw::testing {

inline JournalHeader sample_header() {
    JournalHeader h;
    h.device = 65024;
    h.inode = 1234567;
    h.birth_ns = 1700000000123456789u;
    h.old_size = 100000;
    h.new_size = 100200;
    h.chunk = 4096;
    h.steps = {{JournalStep::Kind::set_length, 0, 0, 100200},
               {JournalStep::Kind::move, 300, 500, 99700},
               {JournalStep::Kind::write, 0, 0, 500}};
    h.data_offset = journal_steps_end(h.steps.size());
    h.slot_offset = h.data_offset + 500;
    return h;
}

}  // namespace tw::testing
