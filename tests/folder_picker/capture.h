#pragma once

#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>

#include "emit.h"

// Two pipes standing in for standard output and standard error. The records
// are far smaller than a pipe's buffer, so writing before reading is safe.
class CapturedStreams {
public:
    CapturedStreams() {
        if (::pipe(out_.data()) != 0 || ::pipe(err_.data()) != 0) throw std::runtime_error("pipe failed");
    }
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;
    ~CapturedStreams() {
        for (int fd : {out_[0], out_[1], err_[0], err_[1]})
            if (fd >= 0) ::close(fd);
    }

    picker::Streams streams() const { return {out_[1], err_[1]}; }

    // Closes the writing ends and returns everything written to each stream.
    std::string out() { return drain(out_); }
    std::string err() { return drain(err_); }

private:
    static std::string drain(std::array<int, 2>& pipe) {
        if (pipe[1] >= 0) {
            ::close(pipe[1]);
            pipe[1] = -1;
        }
        std::string text;
        std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t n = ::read(pipe[0], buffer.data(), buffer.size());
            if (n <= 0) break;
            text.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return text;
    }

    std::array<int, 2> out_{-1, -1};
    std::array<int, 2> err_{-1, -1};
};
