#include "tags/mp4/item_name.h"

#include "core/text.h"

namespace tw::mp4 {

namespace {

constexpr std::string_view kFreeformPrefix = "----:";

}  // namespace

std::string item_name(const Identity& identity) {
    if (const auto* code = std::get_if<FourCC>(&identity)) return latin1_to_utf8(*code);
    const auto& freeform = std::get<FreeformIdent>(identity);
    return std::string(kFreeformPrefix) + freeform.mean + ":" + freeform.name;
}

std::optional<Identity> identity_named(std::string_view name) {
    if (name.starts_with(kFreeformPrefix)) {
        std::string_view rest = name.substr(kFreeformPrefix.size());
        if (std::size_t colon = rest.find(':'); colon != std::string_view::npos)
            return FreeformIdent{std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 1))};
    }
    FourCC code{};
    std::size_t pos = 0, count = 0;
    while (pos < name.size()) {
        auto c = decode_utf8(name, pos);
        if (!c || *c > 0xFF || count == code.size()) return std::nullopt;
        code[count++] = static_cast<std::uint8_t>(*c);
    }
    if (count != code.size()) return std::nullopt;
    return code;
}

}  // namespace tw::mp4
