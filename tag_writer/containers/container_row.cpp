#include "containers/container_row.h"

#include <string>

namespace tw {

Error container_error(const ContainerRow& row, std::string_view message, ErrorKind kind) {
    return Error(kind, std::string(row.name) + ": " + std::string(message));
}

}  // namespace tw
