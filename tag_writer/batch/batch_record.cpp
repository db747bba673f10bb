#include "batch/batch_record.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include "core/text.h"

namespace tw {

bool is_retryable(const Error& error) {
    switch (error.kind) {
        case ErrorKind::lock:
        case ErrorKind::track_changed: return true;
        case ErrorKind::os: break;
        default: return false;
    }
    if (!error.os_errno) return false;
    switch (*error.os_errno) {
        case ENOSPC:
        case EDQUOT:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EINTR:
        case EBUSY:
        case ETXTBSY:
        case ENOMEM:
        case EMFILE:
        case ENFILE:
        case ENOLCK: return true;
        default: return false;
    }
}

std::string render_error_record(const std::optional<std::string>& path, const Error& error) {
    nlohmann::ordered_json json;
    json["path"] = path ? nlohmann::ordered_json(*path) : nlohmann::ordered_json(nullptr);
    // The very line a run would print on standard error, control characters escaped.
    json["error"] = escape_control_characters(error.render());
    json["retryable"] = is_retryable(error);
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tw
