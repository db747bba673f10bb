#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tw {

// The bookkeeping of a batch, apart from the work: which requests may start,
// and which records may be printed. Requests are numbered in the order they
// were read. A request names the tracks it touches (any strings that are
// equal when the tracks are: its path, its file's device and inode); it may
// start only when every earlier request that names one of them has
// finished, so requests on one track run one after another in order, and
// requests on different tracks run side by side. Records leave in request
// order, and at most `window` requests are held between being read and
// their record leaving, so a batch holds little whatever its length.
class RequestOrder {
public:
    explicit RequestOrder(std::size_t window) : window_(window == 0 ? 1 : window) {}

    // Whether another request may be read now.
    bool has_room() const { return states_.size() < window_; }
    // Takes the next request in; its number. Needs room.
    std::uint64_t admit(std::vector<std::string> tracks);
    // Takes in a request that is done already (a line that is no request).
    std::uint64_t admit_done();

    // The earliest request that may start now, marked running.
    std::optional<std::uint64_t> start_next();
    // A running request is done: the next requests on its tracks may start.
    void finish(std::uint64_t number);
    // Every request read and not started is marked done, started by nobody;
    // their numbers, in order.
    std::vector<std::uint64_t> drop_waiting();

    // The next request in order, once done: it leaves, and its record may go out.
    std::optional<std::uint64_t> take_printable();

    bool empty() const { return states_.empty(); }
    // Requests read and not yet started (ready or waiting for their track).
    std::size_t waiting() const { return waiting_; }

private:
    enum class State { waiting, running, done };
    struct Entry {
        State state = State::waiting;
        std::vector<std::string> tracks;
    };

    Entry& entry(std::uint64_t number) { return states_[static_cast<std::size_t>(number - first_)]; }
    bool first_on_its_tracks(std::uint64_t number);

    std::size_t window_;
    std::uint64_t first_ = 0;  // the number of states_.front()
    std::deque<Entry> states_;
    // For each track, the requests on it not yet finished, in order.
    std::unordered_map<std::string, std::deque<std::uint64_t>> on_track_;
    std::set<std::uint64_t> ready_;
    std::size_t waiting_ = 0;
};

}  // namespace tw
