#include "save/writers/format_writers.h"

namespace tw {

Error writer_not_built(Container c, std::string_view what) {
    return Error(ErrorKind::unsupported, std::string(container_name(c)) + ": Writing " + std::string(what) + " is not supported yet");
}

}  // namespace tw
