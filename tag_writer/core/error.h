#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tw {

// A failure: one message and the ordered chain of lower errors that caused it,
// outermost first. Printed once, at the top, as "message: cause: cause".
struct Error {
    std::string message;
    std::vector<std::string> causes;

    Error() = default;
    explicit Error(std::string msg) : message(std::move(msg)) {}

    // Places `context` above `lower`: the lower error becomes the first cause.
    static Error with_context(std::string context, const Error& lower);

    // "Permission denied (os error 13)" for errno 13.
    static Error from_errno(int err);

    std::string render() const;

    bool operator==(const Error&) const = default;
};

}  // namespace tw
