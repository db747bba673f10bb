#pragma once

#include "containers/container.h"
#include "core/byte_source.h"
#include "core/messages.h"
#include "core/result.h"

namespace tw {

// Recognises the container from the file's first bytes (never from its
// name): the signatures at the start, after an ID3v2 tag the signatures of the
// formats that may carry one, then the header word and frames of a Musepack
// stream of version 4 to 6, and otherwise an MPEG or ADTS frame sync within
// the next 1024 bytes.
Result<Container> detect_container(const ByteSource& file);

}  // namespace tw
