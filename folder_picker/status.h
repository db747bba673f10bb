#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace picker {

// How a run ended. Each outcome has its own text in the record and its own
// exit status, so the host can read either one.
enum class Status { selected, cancelled, error };

// "selected", "cancelled" or "error".
std::string_view status_text(Status status);

// 0 for selected, 2 for cancelled, 1 for error.
int exit_status(Status status);

// What the program reports. `path` is set only for selected and `message`
// only for error; an absent key is left out of the line, never written empty.
struct StatusRecord {
    Status status = Status::error;
    std::optional<std::string> path;
    std::optional<std::string> message;
};

}  // namespace picker
