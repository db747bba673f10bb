#include "commands/arguments.h"

#include "core/messages.h"
#include "core/text.h"

namespace tw {

Result<std::optional<std::string>> Arguments::get(std::size_t index, const char* what) const {
    if (index >= argv_.size() || argv_[index] == nullptr) return std::optional<std::string>{};
    std::string text(argv_[index]);
    if (!is_valid_utf8(text)) return fail(ErrorKind::usage, not_valid_utf8(what));
    return std::optional<std::string>(std::move(text));
}

Result<std::uint64_t> parse_unsigned_decimal(std::string_view text, unsigned bits) {
    if (text.empty()) return fail(ErrorKind::usage, kNumberEmpty);
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return fail(ErrorKind::usage, kNumberInvalidDigit);
    const std::uint64_t max = (bits >= 64) ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    std::uint64_t value = 0;
    bool too_large = false;
    for (char c : text) {
        if (c < '0' || c > '9') return fail(ErrorKind::usage, kNumberInvalidDigit);
        if (!too_large) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > max) too_large = true;
        }
    }
    // An invalid digit anywhere wins over the overflow: the whole text is checked.
    if (too_large) return fail(ErrorKind::usage, kNumberTooLarge);
    return value;
}

}  // namespace tw
