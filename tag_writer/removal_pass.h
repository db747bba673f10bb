#pragma once

#include <utility>
#include <vector>

namespace tw {

// Removes every matching entry in one pass: each match is swapped to a
// boundary at the front, and the front part is dropped at the end. Survivors
// change order when matches lie between them: [A, x, B, x, C] becomes
// [B, A, C]. Readers of the written tags see the same order this way as the
// host's earlier tag writer produced.
template <class T, class Matches>
void removal_pass(std::vector<T>& list, Matches matches) {
    std::size_t boundary = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (matches(list[i])) {
            if (i != boundary) std::swap(list[i], list[boundary]);
            ++boundary;
        }
    }
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(boundary));
}

}  // namespace tw
