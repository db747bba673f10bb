#include "emit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

namespace picker {
namespace {

constexpr std::string_view encoding_failure_text = "Unable to encode folder picker result.\n";

// The whole text is handed to one write call so that a reader never sees a
// partial line followed by the line feed; the loop only covers the kernel
// accepting fewer bytes than asked (a full pipe) or a signal.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report a failing stream
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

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

bool write_record(const StatusRecord& record, Streams streams) {
    const std::optional<std::string> line = encode_line(record);
    if (!line) {
        write_all(streams.err, encoding_failure_text);
        return false;
    }
    write_all(streams.out, *line);
    return true;
}

void emit(const StatusRecord& record, Streams streams) {
    if (!write_record(record, streams)) std::exit(1);
}

}  // namespace picker
