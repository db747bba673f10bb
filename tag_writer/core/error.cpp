#include "core/error.h"

#include <cstring>

namespace tw {

Error Error::with_context(std::string context, const Error& lower) {
    Error e(lower.kind, std::move(context));
    e.os_errno = lower.os_errno;
    e.causes.push_back(lower.message);
    e.causes.insert(e.causes.end(), lower.causes.begin(), lower.causes.end());
    return e;
}

Error Error::from_errno(int err) {
    Error e(ErrorKind::os, std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
    e.os_errno = err;
    return e;
}

std::string Error::render() const {
    std::string line = message;
    for (const auto& cause : causes) {
        line += ": ";
        line += cause;
    }
    return line;
}

}  // namespace tw
