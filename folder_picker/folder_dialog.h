#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace picker {

// The user confirmed. `local_path` is the chosen directory's file-system path
// (UTF-8 on the platforms we ship), or nothing when the dialog gave no item
// or an item without a local path (a remote location that is not mounted).
struct Confirmed {
    std::optional<std::string> local_path;
};

// The user backed out: the cancel button, Escape, or closing the window.
struct Cancelled {};

// The dialog ended in any other way, or could not be shown at all.
struct ClosedOtherwise {};

using DialogAnswer = std::variant<Confirmed, Cancelled, ClosedOtherwise>;

// A folder-selection dialog shown once. The platform panels implement it;
// tests drive the core through a scripted stand-in.
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // Blocks until the dialog closes.
    virtual DialogAnswer run() = 0;
};

// The panel of the platform this program was built for.
std::unique_ptr<FolderDialog> make_platform_dialog();

}  // namespace picker
