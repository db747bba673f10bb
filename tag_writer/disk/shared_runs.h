#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tw {

// Work on the file system whose result a caller may take from any run of it
// that began after the call: listing a folder, flushing a folder. Callers
// that ask for the same key at the same time (the saves of a batch, many
// tracks in one folder) share runs: one that arrives while a run is under
// way waits for it to end and takes part in the next, which serves every
// caller that arrived meanwhile. A caller alone runs the work itself, at
// once; nothing is kept once no caller waits.
template <class T>
class SharedRuns {
public:
    template <class Work>
    T run(const std::string& key, Work&& work) {
        std::unique_lock lock(mutex_);
        Runs& of = runs_[key];
        ++of.callers;
        // The first run to begin after now (the one under way, if any, began before).
        const std::uint64_t wanted = of.begun + 1;
        while (of.finished < wanted) {
            if (of.running) {
                done_.wait(lock);
                continue;
            }
            of.running = true;
            const std::uint64_t number = ++of.begun;
            lock.unlock();
            T result = work();
            lock.lock();
            of.last.emplace(std::move(result));
            of.finished = number;
            of.running = false;
            done_.notify_all();
        }
        T result = *of.last;
        if (--of.callers == 0) runs_.erase(key);
        return result;
    }

private:
    struct Runs {
        std::uint64_t begun = 0;
        std::uint64_t finished = 0;
        bool running = false;
        std::size_t callers = 0;
        std::optional<T> last;
    };

    std::mutex mutex_;
    std::condition_variable done_;
    std::map<std::string, Runs> runs_;
};

}  // namespace tw
