#pragma once

#include "core/byte_source.h"
#include "core/messages.h"
#include "core/result.h"

namespace tw {

struct ContainerRow;

// Recognises the container from the file's first bytes (never from its
// name), with the registry's signatures (ContainerRow::signature): those at
// the start, after an ID3v2 tag those of the formats that may carry one,
// then the streams without a signature, and otherwise a frame sync within the
// next kFrameSyncWindow bytes. Gives the row of the container found.
Result<const ContainerRow*> detect_container(const ByteSource& file);

}  // namespace tw
