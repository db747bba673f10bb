#include "emit.h"

#include <cstdlib>
#include <string_view>

#include "platform_output.h"

namespace picker {
namespace {

constexpr std::string_view encoding_failure_text = "Unable to encode folder picker result.\n";

}  // namespace

bool write_record(const StatusRecord& record, Streams streams) {
    const std::optional<std::string> line = encode_line(record);
    if (!line) {
        write_text(streams.err, encoding_failure_text);
        return false;
    }
    write_text(streams.out, *line);
    return true;
}

void emit(const StatusRecord& record, Streams streams) {
    if (!write_record(record, streams)) std::exit(1);
}

}  // namespace picker
