#include "batch/request_order.h"

#include <algorithm>

namespace tw {

bool RequestOrder::first_on_its_tracks(std::uint64_t number) {
    const Entry& e = entry(number);
    return std::all_of(e.tracks.begin(), e.tracks.end(),
                       [&](const std::string& track) { return on_track_.at(track).front() == number; });
}

std::uint64_t RequestOrder::admit(std::vector<std::string> tracks) {
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    const std::uint64_t number = first_ + states_.size();
    for (const std::string& track : tracks) on_track_[track].push_back(number);
    states_.push_back(Entry{State::waiting, std::move(tracks)});
    ++waiting_;
    if (first_on_its_tracks(number)) ready_.insert(number);
    return number;
}

std::uint64_t RequestOrder::admit_done() {
    const std::uint64_t number = first_ + states_.size();
    states_.push_back(Entry{State::done, {}});
    return number;
}

std::optional<std::uint64_t> RequestOrder::start_next() {
    if (ready_.empty()) return std::nullopt;
    const std::uint64_t number = *ready_.begin();
    ready_.erase(ready_.begin());
    entry(number).state = State::running;
    --waiting_;
    return number;
}

void RequestOrder::finish(std::uint64_t number) {
    Entry& e = entry(number);
    e.state = State::done;
    for (const std::string& track : e.tracks) {
        auto it = on_track_.find(track);
        it->second.pop_front();
        if (it->second.empty()) {
            on_track_.erase(it);
            continue;
        }
        const std::uint64_t next = it->second.front();
        if (entry(next).state == State::waiting && first_on_its_tracks(next)) ready_.insert(next);
    }
    e.tracks.clear();
}

std::vector<std::uint64_t> RequestOrder::drop_waiting() {
    std::vector<std::uint64_t> dropped;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        Entry& e = states_[i];
        if (e.state != State::waiting) continue;
        const std::uint64_t number = first_ + i;
        for (const std::string& track : e.tracks) {
            auto it = on_track_.find(track);
            std::erase(it->second, number);
            if (it->second.empty()) on_track_.erase(it);
        }
        e.tracks.clear();
        e.state = State::done;
        dropped.push_back(number);
    }
    ready_.clear();
    waiting_ = 0;
    return dropped;
}

std::optional<std::uint64_t> RequestOrder::take_printable() {
    if (states_.empty() || states_.front().state != State::done) return std::nullopt;
    states_.pop_front();
    return first_++;
}

}  // namespace tw
