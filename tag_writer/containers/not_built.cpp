#include "core/messages.h"
#include "containers/container.h"
#include "containers/generic_writers.h"

namespace tw {

Error writer_not_built(Container c, std::string_view what) {
    return container_error(c, writing_not_built(what), ErrorKind::unsupported);
}

}  // namespace tw
