#include "tags/mp4/tempo.h"

namespace tw::mp4 {

std::optional<Item> tempo_item(std::uint32_t bpm) {
    if (bpm > kMaxTempo) return std::nullopt;
    return Item{kTempo, {SignedInt{static_cast<std::int32_t>(bpm), 2}}, {}};
}

}  // namespace tw::mp4
