#include "core/error.h"

#include <cstring>

namespace tw {

Error Error::with_context(std::string context, const Error& lower) {
    Error e(std::move(context));
    e.causes.push_back(lower.message);
    e.causes.insert(e.causes.end(), lower.causes.begin(), lower.causes.end());
    return e;
}

Error Error::from_errno(int err) {
    return Error(std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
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
