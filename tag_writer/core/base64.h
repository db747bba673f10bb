#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace tw {

// Standard base64 (RFC 4648 alphabet, "=" padding).
std::string base64_encode(ByteView bytes);
// Accepts the padding or its absence and skips line breaks; anything else
// outside the alphabet gives nullopt.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace tw
