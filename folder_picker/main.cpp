#include "decide.h"
#include "folder_dialog.h"

// No arguments are read: the host starts the program, reads one JSON line
// from standard output and the exit status.
int main() {
    const auto dialog = picker::make_platform_dialog();
    return picker::run_picker(*dialog);
}
