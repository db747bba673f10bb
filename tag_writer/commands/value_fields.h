#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/read_scales.h"
#include "generic/generic_item.h"

namespace tw {

// The parts the value readers of each tag format share (commands/track_values.h).

// The values of a text item (several are separated by zero characters),
// without empty ones and without any that is not valid UTF-8. None for an
// item of another kind.
std::vector<std::string> text_values(const ItemValue& value);

// Whether an item's key is `wanted`: named keys by identity, free-text keys
// byte for byte, or without regard to ASCII case where the tag format's names
// are case-insensitive (Vorbis comments, APE tags).
bool key_is(const GenericKey& key, const GenericKey& wanted, bool ignoring_case);

// All the values of the first key in `keys` whose items hold any, in item order.
std::vector<std::string> values_of_first_key(const std::vector<GenericItem>& items, const std::vector<GenericKey>& keys,
                                             bool ignoring_case);

// A value as the commands report it: a rating held as text (our raw number,
// stars x 51, or a star count from 1 to 5 as some taggers write it, which
// our raw numbers never are; "raw" is then the number as stored), a BPM (0
// is none), a keyword list (several values joined, then normalised as
// set-tags normalises; none when nothing is left).
std::optional<StarRating> rating_of_text(std::string_view text);
std::optional<std::uint32_t> bpm_of_text(std::string_view text);
std::optional<std::string> keyword_list_of(const std::vector<std::string>& values);

// The first value, key by key in the order of `keys` and item by item, that
// reads as a value by `read`; a value that does not read gives way to the next.
template <class Read>
auto read_first(const std::vector<GenericItem>& items, const std::vector<GenericKey>& keys, bool ignoring_case,
                Read read) -> decltype(read(std::string_view())) {
    for (const GenericKey& wanted : keys)
        for (const GenericItem& item : items) {
            if (!key_is(item.key, wanted, ignoring_case)) continue;
            for (const std::string& value : text_values(item.value))
                if (auto got = read(value)) return got;
        }
    return std::nullopt;
}

}  // namespace tw
