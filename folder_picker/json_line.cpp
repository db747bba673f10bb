// The status line where Foundation is not at hand: a compact JSON object of
// strings that decodes to the same record as the macOS encoder's line.
#include <nlohmann/json.hpp>

#include "emit.h"

namespace picker {

std::optional<std::string> encode_line(const StatusRecord& record) {
    // ordered_json keeps "status" first, which reads better; readers must
    // not depend on the order all the same.
    nlohmann::ordered_json object;
    object["status"] = status_text(record.status);
    if (record.path) object["path"] = *record.path;
    if (record.message) object["message"] = *record.message;
    try {
        // Compact, non-ASCII kept as UTF-8; the strict handler throws on
        // invalid UTF-8 rather than writing a line no reader can decode.
        std::string line = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
        line.push_back('\n');
        return line;
    } catch (const nlohmann::ordered_json::type_error&) {
        return std::nullopt;
    }
}

}  // namespace picker
