#pragma once

#include <optional>
#include <string>

#include "status.h"

namespace picker {

// The two streams a record goes to; tests pass pipes.
struct Streams {
    int out = 1;
    int err = 2;
};

// The record as one compact JSON object of strings plus a line feed, or
// nothing when a value is not valid UTF-8 and so has no JSON form.
std::optional<std::string> encode_line(const StatusRecord& record);

// Writes the encoded line to `streams.out` in one write and returns true; if
// the record cannot be encoded, writes the encoding-failure text to
// `streams.err` instead and returns false.
bool write_record(const StatusRecord& record, Streams streams);

// write_record, then ends the process with status 1 if encoding failed,
// whatever the outcome would have been.
void emit(const StatusRecord& record, Streams streams = {});

}  // namespace picker
