#include "commands/read_scales.h"

#include <vector>

#include "tags/id3v1_genres.h"

namespace tw {

namespace {

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_ascii_space(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

// A genre number of one to three digits (0-255) and nothing else.
std::optional<std::uint8_t> genre_number(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The name a TCON reference stands for: a number of the ID3v1 list, "RX" or "CR".
std::optional<std::string> name_of_reference(std::string_view reference) {
    if (reference == "RX") return std::string("Remix");
    if (reference == "CR") return std::string("Cover");
    auto number = genre_number(reference);
    if (!number) return std::nullopt;
    auto name = id3v1_genre_name(*number);
    if (!name) return std::nullopt;
    return std::string(*name);
}

}  // namespace

std::optional<std::uint32_t> nearest_whole_number(std::string_view text) {
    text = trim_ascii_space(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : whole) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    for (char c : fraction)
        if (!is_digit(c)) return std::nullopt;
    // Half up: only the first digit after the point decides.
    if (!fraction.empty() && fraction.front() >= '5') ++value;
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<StarRating> rating_of_own_raw(std::uint32_t raw) {
    if (raw == 0 || raw > 255) return std::nullopt;
    const auto stars = static_cast<std::uint8_t>((raw + 25) / 51);
    return StarRating{stars == 0 ? std::uint8_t{1} : stars, static_cast<std::uint8_t>(raw)};
}

std::optional<StarRating> rating_of_other_player(std::uint8_t byte) {
    if (byte == 0) return std::nullopt;
    // Each step's upper bound: the midpoints between 1, 64, 128, 196 and 255, rounded as players do.
    constexpr std::uint8_t kUpperBounds[] = {31, 95, 159, 223};
    std::uint8_t stars = 1;
    for (std::uint8_t bound : kUpperBounds)
        if (byte > bound) ++stars;
    return StarRating{stars, byte};
}

std::optional<std::string> genre_of_tcon(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return std::nullopt;
    if (auto name = name_of_reference(text)) return name;
    // ID3v2.3 references: "(17)", "(17)(18)", "(31)Eurotrance"; "((" opens a text that starts with "(".
    std::vector<std::string_view> references;
    std::string_view rest = text;
    while (rest.size() >= 2 && rest.front() == '(' && rest[1] != '(') {
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos) break;
        references.push_back(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
    }
    if (rest.starts_with("((")) return std::string(rest.substr(1));
    if (!rest.empty()) return references.empty() ? std::string(text) : std::string(rest);
    for (std::string_view reference : references)
        if (auto name = name_of_reference(reference)) return name;
    return std::string(text);
}

}  // namespace tw
