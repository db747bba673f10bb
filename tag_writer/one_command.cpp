#include "one_command.h"

#include "commands/commands.h"
#include "commands/write_result.h"
#include "core/messages.h"
#include "write_line.h"

namespace tw {

int run_one_command(const Arguments& args, int output, int errors) {
    auto result = run_command(args);
    if (!result) return write_error_line(errors, result.error());
    if (int err = write_line(output, render_json(*result) + "\n")) {
        // run_command succeeded, so the command word was read and is one of
        // the five: every one but get has saved the track by now.
        const auto command = args.command();
        const bool edited = command && *command && **command != "get";
        return write_error_line(errors, Error::with_context(edited ? kEditSavedResultNotWritten : kResultNotWritten,
                                                            Error::from_errno(err)));
    }
    return 0;
}

}  // namespace tw
