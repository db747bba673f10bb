#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>

#include "arguments.h"
#include "commands/commands.h"
#include "usage.h"

namespace {

// One write of the whole line, so the host never sees half of it.
void write_line(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    if (auto text = tw::help_or_version(arguments)) {
        write_line(STDOUT_FILENO, *text);
        return 0;
    }
    tw::Arguments args(arguments);
    auto result = tw::run_command(args);
    if (!result) {
        write_line(STDERR_FILENO, result.error().render() + "\n");
        return 1;
    }
    write_line(STDOUT_FILENO, tw::render_json(*result) + "\n");
    return 0;
}
