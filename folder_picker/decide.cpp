#include "decide.h"

#include <type_traits>

namespace picker {

StatusRecord decide(const DialogAnswer& answer) {
    return std::visit(
        [](const auto& a) -> StatusRecord {
            using Answer = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<Answer, Confirmed>) {
                // The path is reported as the dialog gave it; whether it
                // still exists or is readable is the host's business.
                if (a.local_path) return {Status::selected, a.local_path, std::nullopt};
                return {Status::error, std::nullopt, not_local_message};
            } else if constexpr (std::is_same_v<Answer, Cancelled>) {
                return {Status::cancelled, std::nullopt, std::nullopt};
            } else {
                return {Status::error, std::nullopt, closed_unexpectedly_message};
            }
        },
        answer);
}

int run_picker(FolderDialog& dialog, Streams streams) {
    const StatusRecord record = decide(dialog.run());
    emit(record, streams);
    return exit_status(record.status);
}

}  // namespace picker
