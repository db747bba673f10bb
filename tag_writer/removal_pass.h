#pragma once

#include <utility>
#include <vector>

namespace tw {

// Removes every matching entry in one pass; the others keep their order.
// A pass that swapped matches to the front instead would reorder survivors
// ([A1, x, A2, x] would become [A2, A1]) and so turn the first artist of a
// multi-valued field into the second.
template <class T, class Matches>
void removal_pass(std::vector<T>& list, Matches matches) {
    std::erase_if(list, matches);
}

}  // namespace tw
