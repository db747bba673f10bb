#pragma once

#include <span>

#include "containers/container_row.h"

namespace tw {

// Every container's row, in the order `--version --json` lists their
// extensions and the content check tries their signatures.
std::span<const ContainerRow* const> container_rows();

// Every tag of the file, read by the reader of `container`; none (an
// extension this program does not know) fails with kNoFormat.
Result<TaggedFile> read_tagged_file(const ByteSource& file, const ContainerRow* container);

}  // namespace tw
