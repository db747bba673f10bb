#pragma once

#include "emit.h"
#include "folder_dialog.h"
#include "status.h"

namespace picker {

inline constexpr const char* not_local_message = "The selected item is not a local or mounted directory.";
inline constexpr const char* closed_unexpectedly_message = "The folder picker closed unexpectedly.";

// Maps the dialog's answer to the record that reports it.
StatusRecord decide(const DialogAnswer& answer);

// Shows the dialog once, emits the record and returns the exit status
// (unless encoding fails, in which case emit ends the process).
int run_picker(FolderDialog& dialog, Streams streams = {});

}  // namespace picker
