#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"

namespace tw {

// The process arguments, read one at a time and only as far as the run needs
// them. An argument that is read must be valid UTF-8.
class Arguments {
public:
    explicit Arguments(std::span<const char* const> argv) : argv_(argv) {}

    Result<std::optional<std::string>> command() const { return get(1, "The command"); }
    Result<std::optional<std::string>> track_path() const { return get(2, "The track path"); }
    Result<std::optional<std::string>> value() const { return get(3, "The value"); }

private:
    Result<std::optional<std::string>> get(std::size_t index, const char* what) const;
    std::span<const char* const> argv_;
};

// The unsigned decimal rule shared by the BPM (32 bits) and the rating (8 bits):
// optional '+', ASCII digits only, nothing trimmed. The error is the bare cause;
// the command puts its own context above it.
Result<std::uint64_t> parse_unsigned_decimal(std::string_view text, unsigned bits);

}  // namespace tw
