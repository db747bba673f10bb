#pragma once

#include <span>

#include "core/result.h"

namespace tw {

struct BatchOptions {
    // How many tracks are edited at once.
    unsigned jobs = 1;
};

// Whether the command line asks for a batch ("batch" as the command word).
bool is_batch(std::span<const char* const> argv);

// "batch [--jobs N]"; without --jobs, as many jobs as this process may use cores.
Result<BatchOptions> read_batch_options(std::span<const char* const> argv);

// Reads requests as JSON lines from `input` until its end and writes one
// record line per request to `output`, in request order, each once its
// request is carried out (a track saved, a read done). Requests on
// different tracks run `jobs` at a time; requests on one track one after
// another, in order. SIGINT or SIGTERM stops the batch: the requests under
// way finish and are reported, the ones read and not started are reported as
// stopped, and nothing more is read. Returns the exit status: 0 when every
// request succeeded, else 1 (after a line on standard error when the records
// could not be written or the requests not read).
int run_batch(const BatchOptions& options, int input, int output);

}  // namespace tw
