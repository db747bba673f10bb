#include "save/writers/format_writers.h"
#include "containers/container.h"

namespace tw {

Error writer_not_built(Container c, std::string_view what) {
    return container_error(c, "Writing " + std::string(what) + " is not supported yet", ErrorKind::unsupported);
}

}  // namespace tw
