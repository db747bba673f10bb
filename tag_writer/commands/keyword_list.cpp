#include "commands/keyword_list.h"

#include <array>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tw {

namespace {

bool is_separator(char c) { return c == ',' || c == '/' || c == ';' || c == '|'; }

// The separators are ASCII, so splitting on bytes never cuts a character.
std::vector<std::string_view> split_items(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_separator(text[i])) {
            items.push_back(trim_unicode_space(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return items;
}

}  // namespace

std::optional<std::string> normalize_tags(const std::optional<std::string>& raw) {
    if (!raw) return std::nullopt;
    std::string_view text = trim_unicode_space(*raw);
    if (text.empty()) return std::nullopt;
    std::string joined;
    for (std::string_view item : split_items(text)) {
        if (item.empty()) continue;
        if (!joined.empty()) joined += "; ";
        joined += item;
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

bool detect_vinyl_rip(const std::optional<std::string>& list) {
    if (!list) return false;
    static constexpr std::array<std::string_view, 4> kKeywords = {"vinyl", "vinyl-rip", "needledrop", "needle-drop"};
    for (std::string_view item : split_items(*list)) {
        if (item.empty()) continue;
        std::string lowered = ascii_lowercase(item);
        for (std::string_view keyword : kKeywords)
            if (lowered == keyword) return true;
    }
    return false;
}

}  // namespace tw
