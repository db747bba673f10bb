#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw {

// What went wrong, for code that decides what to do next; the text is for people.
enum class ErrorKind {
    format,         // the bytes are not what the format allows (the usual failure, hence the default)
    truncated,      // a size field points past the data that holds it
    unsupported,    // a container or tag this program does not read or write
    usage,          // a command, option or value the caller gave is not acceptable
    os,             // a system call failed: `os_errno` holds its errno
    lock,           // another edit held the track for too long
    track_changed,  // the track changed under a read or a save
};

// A failure: a kind, the errno where the system reported it, one message and
// the ordered chain of lower errors that caused it, outermost first. Printed
// once, at the top, as "message: cause: cause".
struct Error {
    ErrorKind kind = ErrorKind::format;
    std::optional<int> os_errno;
    std::string message;
    std::vector<std::string> causes;

    Error() = default;
    explicit Error(std::string msg) : message(std::move(msg)) {}
    Error(ErrorKind k, std::string msg) : kind(k), message(std::move(msg)) {}

    // Places `context` above `lower`: the lower error becomes the first cause,
    // and its kind and errno stay those of the whole chain.
    static Error with_context(std::string context, const Error& lower);

    // "Permission denied (os error 13)" for errno 13, of kind os.
    static Error from_errno(int err);

    std::string render() const;

    bool operator==(const Error&) const = default;
};

}  // namespace tw
