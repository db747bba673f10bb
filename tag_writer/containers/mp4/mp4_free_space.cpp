#include "containers/mp4/mp4_free_space.h"

#include <limits>

namespace tw {

namespace {

using mp4::fourcc;

constexpr std::uint64_t kMinFreeAtom = 8;  // a header and no content
constexpr std::uint64_t kMaxFreeAtom = std::numeric_limits<std::uint32_t>::max();

}  // namespace

bool is_free_space(const mp4::AtomHeader& atom) { return atom.is(fourcc("free")) || atom.is(fourcc("skip")); }

FreeRun free_run_from(const std::vector<mp4::AtomHeader>& siblings, std::uint64_t at) {
    FreeRun run{at, at};
    for (const mp4::AtomHeader& atom : siblings) {
        if (atom.offset < run.end) continue;
        if (atom.offset > run.end || !is_free_space(atom)) break;
        run.end = atom.end();
    }
    return run;
}

FreeRun free_run_at_end(const std::vector<mp4::AtomHeader>& siblings, std::uint64_t end) {
    FreeRun run{end, end};
    for (auto it = siblings.rbegin(); it != siblings.rend() && is_free_space(*it); ++it) {
        if (run.empty()) {
            run.end = it->end();
        } else if (it->end() != run.begin) {
            break;
        }
        run.begin = it->offset;
    }
    return run;
}

std::optional<Absorption> absorb_change(std::span<const std::uint64_t> rooms, std::int64_t growth) {
    // Room and growth stay far below 2^63: the atoms lie in a file, and a
    // change is one item list.
    const auto wanted = static_cast<std::uint64_t>(growth < 0 ? 0 : growth);
    const auto given_back = growth < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(growth) : std::uint64_t{0};
    std::uint64_t room = given_back;
    for (std::size_t used = 1; used <= rooms.size(); ++used) {
        room += rooms[used - 1];
        if (room < wanted) continue;
        const std::uint64_t leftover = room - wanted;
        if (leftover > kMaxFreeAtom) return std::nullopt;  // more runs only leave more
        // 1 to 7 bytes make no atom: the next run may take them.
        if (leftover == 0 || leftover >= kMinFreeAtom) return Absorption{used, leftover};
    }
    return std::nullopt;
}

}  // namespace tw
