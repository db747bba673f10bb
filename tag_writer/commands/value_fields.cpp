#include "commands/value_fields.h"

#include "commands/keyword_list.h"
#include "core/text.h"

namespace tw {

std::vector<std::string> text_values(const ItemValue& value) {
    std::vector<std::string> out;
    const auto* text = std::get_if<TextValue>(&value);
    if (!text) return out;
    std::string_view rest = text->text;
    for (;;) {
        const std::size_t end = rest.find('\0');
        const std::string_view one = rest.substr(0, end);
        if (!one.empty() && is_valid_utf8(one)) out.emplace_back(one);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

bool key_is(const GenericKey& key, const GenericKey& wanted, bool ignoring_case) {
    const auto* text = std::get_if<std::string>(&key);
    const auto* wanted_text = std::get_if<std::string>(&wanted);
    if (text && wanted_text && ignoring_case) return equals_ignoring_ascii_case(*text, *wanted_text);
    return key == wanted;
}

std::vector<std::string> values_of_first_key(const std::vector<GenericItem>& items, const std::vector<GenericKey>& keys,
                                             bool ignoring_case) {
    for (const GenericKey& wanted : keys) {
        std::vector<std::string> values;
        for (const GenericItem& item : items) {
            if (!key_is(item.key, wanted, ignoring_case)) continue;
            for (std::string& one : text_values(item.value)) values.push_back(std::move(one));
        }
        if (!values.empty()) return values;
    }
    return {};
}

std::optional<StarRating> rating_of_text(std::string_view text) {
    auto number = nearest_whole_number(text);
    if (!number) return std::nullopt;
    // We write 51 to 255; taggers that write 1 to 5 write a star count.
    if (*number >= 1 && *number <= 5) {
        const auto stars = static_cast<std::uint8_t>(*number);
        return StarRating{stars, stars};
    }
    return rating_of_own_raw(*number);
}

std::optional<std::uint32_t> bpm_of_text(std::string_view text) {
    auto bpm = nearest_whole_number(text);
    if (!bpm || *bpm == 0) return std::nullopt;
    return bpm;
}

std::optional<std::string> keyword_list_of(const std::vector<std::string>& values) {
    if (values.empty()) return std::nullopt;
    std::string joined;
    for (const std::string& value : values) {
        if (!joined.empty()) joined += "; ";
        joined += value;
    }
    return normalize_tags(joined);
}

}  // namespace tw
