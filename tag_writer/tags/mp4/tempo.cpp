#include "tags/mp4/tempo.h"

#include <charconv>

namespace tw::mp4 {

std::optional<DataValue> tempo_value(std::uint32_t bpm) {
    if (bpm > kMaxTempo) return std::nullopt;
    return SignedInt{static_cast<std::int32_t>(bpm), 2};
}

std::optional<DataValue> tempo_value(std::string_view decimal) {
    std::uint32_t bpm = 0;
    const char* end = decimal.data() + decimal.size();
    auto [stop, ec] = std::from_chars(decimal.data(), end, bpm);
    if (decimal.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return tempo_value(bpm);
}

std::optional<Item> tempo_item(std::uint32_t bpm) {
    auto value = tempo_value(bpm);
    if (!value) return std::nullopt;
    return Item{kTempo, {std::move(*value)}, {}};
}

}  // namespace tw::mp4
