#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace tw {

// True when running the same request again later can succeed: the track was
// held or changed by another program meanwhile (the lock, another writer, a
// track replaced under the read), or the system was short of something that
// comes back (disk space or quota, memory, file handles, a busy resource).
bool is_retryable(const Error& error);

// The record of a request that failed, without its line feed:
//   {"path":"/m/a.mp3","error":"<the error line a run prints>","retryable":false}
// `path` null when the request line names no track.
std::string render_error_record(const std::optional<std::string>& path, const Error& error);

}  // namespace tw
