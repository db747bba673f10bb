#include "commands/write_result.h"

#include <nlohmann/json.hpp>

namespace tw {

namespace {
template <class T>
nlohmann::ordered_json optional_value(const std::optional<T>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
}  // namespace

std::string render_json(const WriteResult& result) {
    nlohmann::ordered_json json;
    json["path"] = result.path;
    json["rating"] = optional_value(result.rating);
    json["rating_raw"] = optional_value(result.rating_raw);
    json["tags"] = optional_value(result.tags);
    json["bpm"] = optional_value(result.bpm);
    json["genre"] = optional_value(result.genre);
    json["is_vinyl_rip"] = result.is_vinyl_rip;
    // Compact, non-ASCII kept as UTF-8, control characters escaped with
    // lower-case hex: exactly the line the host parses.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tw
