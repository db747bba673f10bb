#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "core/error.h"

namespace tw {

// The longest request line read; a longer one is answered with an error
// record, and only as much of it as this is ever held.
inline constexpr std::size_t kLongestRequest = std::size_t{1} << 20;

// One line of a batch, read:
//   {"command":"set-rating","path":"/m/a.mp3","value":"4"}
//   {"command":"get","path":"/m/a.mp3"}
//   {"path":"/m/a.mp3","edits":[{"command":"set-rating","value":"4"},{"command":"set-tags","value":"a, b"}]}
// `value` absent or null is a run without argument 3. Each value is checked
// here, as a run of its command checks it, so a line that fails does so
// before any track is opened.
struct BatchRequest {
    // The track, when the line names one as a string (null in the record otherwise).
    std::optional<std::string> path;
    // Why the line cannot be carried out; then nothing else below is set.
    std::optional<Error> error;
    bool get = false;
    // The set commands' edits, in order: one, or the several of "edits".
    std::vector<CheckedEdit> edits;
};

// Reads one line (without its line feed). Never fails: a line that is not a
// request comes back with its error.
BatchRequest parse_request(std::string_view line);

// Carries out a request read without error: reads the track (get), or
// edits and saves it, several edits at once (commands/commands.h,
// edit/edit_track.h). The record is the one a run prints: for several
// edits, each edit's keys as it reports them, later edits over earlier ones.
Result<WriteResult> carry_out(const BatchRequest& request);

// True for a line of white space only: it holds no request and gets no record.
bool is_blank_request(std::string_view line);

}  // namespace tw
