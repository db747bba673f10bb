#include "batch/run_batch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/batch_record.h"
#include "batch/batch_request.h"
#include "batch/request_order.h"
#include "commands/arguments.h"
#include "commands/write_result.h"
#include "core/messages.h"
#include "write_line.h"

namespace tw {

namespace {

constexpr unsigned kMostJobs = 1024;
// Requests held between being read and their record going out, per job: enough
// that a slow track holds up the others only once they have all run ahead of it.
constexpr std::size_t kWindowPerJob = 4;

unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

Result<unsigned> parse_jobs(std::string_view text) {
    auto parsed = parse_unsigned_decimal(text, 32);
    if (!parsed) return fail(Error::with_context(kJobsNotANumber, parsed.error()));
    if (*parsed < 1 || *parsed > kMostJobs) return fail(ErrorKind::usage, kJobsOutOfRange);
    return static_cast<unsigned>(*parsed);
}

// The names under which two requests touch the same track: the path as
// given, and the file it leads to (a link or another spelling of the path).
std::vector<std::string> tracks_of(const std::string& path) {
    std::vector<std::string> tracks{"path:" + path};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        tracks.push_back("file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
    }
    return tracks;
}

// The error of a request that was read but not started when the batch was
// stopped: interrupted, so it may be sent again.
Error stopped_error() {
    Error error(ErrorKind::os, kBatchStopped);
    error.os_errno = EINTR;
    return error;
}

// A signal set of the signals that stop a batch.
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

struct Slot {
    BatchRequest request;
    std::string record;  // without its line feed, once done
    bool failed = false;
};

class Batch {
public:
    Batch(unsigned jobs, int input, int output)
        : jobs_(jobs), input_(input), output_(output), order_(std::size_t{jobs} * kWindowPerJob) {}

    int run() {
        if (::pipe(wake_) != 0) return report(Error::from_errno(errno));
        // Only the watcher takes the stop signals; every other thread starts with them blocked.
        const sigset_t signals = stop_signals();
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &signals, &previous);
        std::thread watcher([this] { watch_signals(); });
        std::thread printer([this] { print(); });
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < jobs_; ++i) workers.emplace_back([this] { work(); });

        read_requests();
        {
            std::lock_guard lock(mutex_);
            input_done_ = true;
            changed_.notify_all();
        }
        for (auto& worker : workers) worker.join();
        printer.join();
        finished_.store(true);
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
        // A stop signal that came once the watcher had gone would end the
        // process when it is let through: it is taken here instead.
        for (sigset_t pending; sigpending(&pending) == 0 &&
                               (sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1);) {
            int signal = 0;
            (void)sigwait(&signals, &signal);
            stopped_ = true;
        }
        ::close(wake_[0]);
        ::close(wake_[1]);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);

        if (output_error_) return report(*output_error_);
        if (input_error_) return report(*input_error_);
        return (failed_ || stopped_) ? 1 : 0;
    }

private:
    int report(const Error& error) { return write_error_line(STDERR_FILENO, error); }

    Slot& slot(std::uint64_t number) { return slots_[static_cast<std::size_t>(number - first_slot_)]; }

    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    // Starts no request from now on; those read and not started are answered
    // as stopped. The caller holds the mutex.
    void stop_locked() {
        if (stopped_) return;
        stopped_ = true;
        for (const std::uint64_t number : order_.drop_waiting()) {
            Slot& s = slot(number);
            s.record = render_error_record(s.request.path, stopped_error());
            s.failed = true;
            s.request = {};
        }
        changed_.notify_all();
        const char wake = 0;
        (void)!::write(wake_[1], &wake, 1);
    }

    void watch_signals() {
        const sigset_t signals = stop_signals();
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0) continue;
            if (finished_.load()) return;
            std::lock_guard lock(mutex_);
            stop_locked();
        }
    }

    // One request line read: answered at once when it is no request, else
    // queued behind the earlier requests on its track. Waits for room.
    void take_line(std::string_view line) {
        if (is_blank_request(line)) return;
        BatchRequest request = parse_request(line);
        if (request.error) return take_answered(request.path, *request.error);
        std::vector<std::string> tracks = tracks_of(*request.path);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || order_.has_room(); });
        if (stopped_) return;
        order_.admit(std::move(tracks));
        slots_.push_back(Slot{std::move(request), {}, false});
        changed_.notify_all();
    }

    // A line that is no request: its record is ready, and goes out in its turn.
    void take_answered(const std::optional<std::string>& path, const Error& error) {
        std::string record = render_error_record(path, error);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || order_.has_room(); });
        if (stopped_) return;
        order_.admit_done();
        slots_.push_back(Slot{{}, std::move(record), true});
        changed_.notify_all();
    }

    // Reads lines until the end of the input or a stop. A line longer than
    // kLongestRequest is not held: it is answered as too long.
    void read_requests() {
        std::string pending;
        bool too_long = false;
        std::vector<char> chunk(64 * 1024);
        for (;;) {
            pollfd fds[2] = {{input_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return fail_input(errno);
            }
            if (stopping()) return;
            if (fds[0].revents == 0) continue;
            const ssize_t got = ::read(input_, chunk.data(), chunk.size());
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                return fail_input(errno);
            }
            if (got == 0) break;
            std::string_view data(chunk.data(), static_cast<std::size_t>(got));
            while (!data.empty()) {
                const std::size_t end = data.find('\n');
                const std::string_view part = data.substr(0, end);
                if (!too_long && pending.size() + part.size() > kLongestRequest) {
                    too_long = true;
                    pending.clear();
                    pending.shrink_to_fit();
                }
                if (!too_long) pending.append(part);
                if (end == std::string_view::npos) break;
                data.remove_prefix(end + 1);
                finish_line(pending, too_long);
                if (stopping()) return;
            }
        }
        // The last line may lack its line feed.
        if (!pending.empty() || too_long) finish_line(pending, too_long);
    }

    void finish_line(std::string& pending, bool& too_long) {
        if (too_long) {
            take_answered(std::nullopt, Error(ErrorKind::usage, request_too_long(kLongestRequest)));
        } else {
            take_line(pending);
        }
        pending.clear();
        too_long = false;
    }

    void fail_input(int err) {
        std::lock_guard lock(mutex_);
        input_error_ = Error::with_context(kRequestsNotRead, Error::from_errno(err));
        stop_locked();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!stopped_) {
                if (auto number = order_.start_next()) {
                    BatchRequest request = std::move(slot(*number).request);
                    lock.unlock();
                    auto result = carry_out(request);
                    std::string record =
                        result ? render_json(*result) : render_error_record(request.path, result.error());
                    request = {};
                    lock.lock();
                    Slot& s = slot(*number);
                    s.record = std::move(record);
                    s.failed = !result;
                    order_.finish(*number);
                    changed_.notify_all();
                    continue;
                }
            }
            if ((input_done_ || stopped_) && order_.waiting() == 0) return;
            changed_.wait(lock);
        }
    }

    void print() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (order_.take_printable()) {
                Slot s = std::move(slots_.front());
                slots_.pop_front();
                ++first_slot_;
                changed_.notify_all();
                failed_ = failed_ || s.failed;
                if (output_error_) continue;
                lock.unlock();
                const int err = write_line(output_, s.record + "\n");
                lock.lock();
                if (err != 0) {
                    output_error_ = Error::with_context(kBatchLineNotWritten, Error::from_errno(err));
                    stop_locked();
                }
                continue;
            }
            if (input_done_ && order_.empty()) return;
            changed_.wait(lock);
        }
    }

    const unsigned jobs_;
    const int input_;
    const int output_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> finished_{false};

    std::mutex mutex_;
    std::condition_variable changed_;
    RequestOrder order_;
    std::deque<Slot> slots_;  // the requests of the window, by number
    std::uint64_t first_slot_ = 0;
    bool input_done_ = false;
    bool stopped_ = false;
    bool failed_ = false;
    std::optional<Error> output_error_;
    std::optional<Error> input_error_;
};

}  // namespace

bool is_batch(std::span<const char* const> argv) {
    return argv.size() >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == "batch";
}

Result<BatchOptions> read_batch_options(std::span<const char* const> argv) {
    BatchOptions options{usable_cores()};
    options.jobs = std::min(options.jobs, kMostJobs);
    for (std::size_t i = 2; i < argv.size() && argv[i] != nullptr; ++i) {
        const std::string_view word(argv[i]);
        if (word == "--jobs" && i + 1 < argv.size() && argv[i + 1] != nullptr) {
            options.jobs = TW_TRY(parse_jobs(argv[++i]));
        } else if (word.starts_with("--jobs=")) {
            options.jobs = TW_TRY(parse_jobs(word.substr(7)));
        } else {
            return fail(ErrorKind::usage, unsupported_batch_argument(word));
        }
    }
    return options;
}

int run_batch(const BatchOptions& options, int input, int output) {
    Batch batch(std::max(1u, options.jobs), input, output);
    return batch.run();
}

}  // namespace tw
