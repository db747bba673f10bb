// The generic road's save of a file's tags, planned as a run plans it: the
// planner reads the file again, as the container its content shows, and the
// edit puts the given tags in place of what it read. The new file's bytes.
#pragma once

#include "containers/content_check.h"
#include "core/byte_source.h"
#include "core/result.h"
#include "edit/plan_edit.h"
#include "edit/road_table.h"
#include "generic/generic_tag.h"

namespace tw::testing {

inline Result<Bytes> save_generic(const Bytes& original, const TaggedFile& file) {
    MemorySource source(original);
    const ContainerRow* container = TW_TRY(detect_container(source));
    EditRequest request;
    request.generic = [&](TaggedFile& read, const RoadRow&) { read.tags = file.tags; };
    const FileImage image = TW_TRY(plan_edit(source, RoadRow{"", Road::generic, container}, request));
    return image.read_at(0, static_cast<std::size_t>(image.size()));
}

}  // namespace tw::testing
