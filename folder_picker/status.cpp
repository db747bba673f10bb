#include "status.h"

namespace picker {

std::string_view status_text(Status status) {
    switch (status) {
        case Status::selected: return "selected";
        case Status::cancelled: return "cancelled";
        case Status::error: return "error";
    }
    return "error";  // unreachable for valid enumerators
}

int exit_status(Status status) {
    switch (status) {
        case Status::selected: return 0;
        case Status::cancelled: return 2;
        case Status::error: return 1;
    }
    return 1;
}

}  // namespace picker
