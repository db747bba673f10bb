#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <span>
#include <string>

#include "batch/run_batch.h"
#include "commands/arguments.h"
#include "core/error.h"
#include "core/messages.h"
#include "one_command.h"
#include "usage.h"
#include "write_line.h"

namespace {

using tw::write_line;

int print_error(const tw::Error& error) { return tw::write_error_line(STDERR_FILENO, error); }

// A standard stream the host closed would otherwise be the number the next
// open gets: the track would then take the result line. Each closed one is
// held by /dev/null instead; true when standard output was closed.
bool hold_closed_standard_streams() {
    bool output_closed = false;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        output_closed = output_closed || fd == STDOUT_FILENO;
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
    return output_closed;
}

}  // namespace

int main(int argc, char** argv) {
    const bool output_closed = hold_closed_standard_streams();
    // A reader that went away is an error to report, not a reason to die mid-run.
    std::signal(SIGPIPE, SIG_IGN);
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    // Nobody would learn what an edit did: none is made.
    if (output_closed) return print_error(tw::Error::with_context(tw::kResultNotWritten, tw::Error::from_errno(EBADF)));
    if (auto text = tw::help_or_version(arguments)) {
        if (int err = write_line(STDOUT_FILENO, *text)) {
            return print_error(tw::Error::with_context(tw::kResultNotWritten, tw::Error::from_errno(err)));
        }
        return 0;
    }
    if (tw::is_batch(arguments)) {
        auto options = tw::read_batch_options(arguments);
        if (!options) return print_error(options.error());
        return tw::run_batch(*options, STDIN_FILENO, STDOUT_FILENO);
    }
    return tw::run_one_command(tw::Arguments(arguments), STDOUT_FILENO, STDERR_FILENO);
}
