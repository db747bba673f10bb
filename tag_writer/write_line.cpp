#include "write_line.h"

#include <unistd.h>

#include <cerrno>

#include "core/text.h"

namespace tw {

int write_line(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int write_error_line(int fd, const Error& error) {
    (void)write_line(fd, escape_control_characters(error.render()) + "\n");
    return 1;
}

}  // namespace tw
