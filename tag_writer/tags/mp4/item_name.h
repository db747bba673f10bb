#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// Items are named in text one way everywhere (field tables, command rules,
// what `get` reads): a code is its four bytes read as Latin-1, so the code
// "\xA9gen" is the name "\xC2\xA9gen" (the sign © in UTF-8, then "gen"); a
// freeform item is "----:" mean ":" name.
std::string item_name(const Identity& identity);

// The identity a name gives: "----:" mean ":" name (the mean ends at the
// first colon), or four characters that Latin-1 can hold. None for any other
// text, so a name that item_name could not have made names no item.
std::optional<Identity> identity_named(std::string_view name);

}  // namespace tw::mp4
