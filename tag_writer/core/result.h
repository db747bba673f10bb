#pragma once

#include <tl/expected.hpp>

#include "core/error.h"

namespace tw {

// tl::expected rather than std::expected: clang 14 with this standard library
// has no <expected>, and the sanitizer and fuzzing builds use clang.
template <class T>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> fail(std::string message) { return tl::unexpected<Error>(Error(std::move(message))); }
inline tl::unexpected<Error> fail(ErrorKind kind, std::string message) {
    return tl::unexpected<Error>(Error(kind, std::move(message)));
}
inline tl::unexpected<Error> fail(Error error) { return tl::unexpected<Error>(std::move(error)); }

}  // namespace tw

// Evaluates a Result expression; on error returns the error from the enclosing
// function, otherwise yields the value. (A GNU statement expression: g++ and clang.)
#define TW_TRY(expr)                                                               \
    __extension__({                                                                \
        auto tw_try_result_ = (expr);                                              \
        if (!tw_try_result_) return ::tw::fail(std::move(tw_try_result_).error()); \
        std::move(tw_try_result_).value();                                         \
    })

// For Result<void> expressions.
#define TW_CHECK(expr)                                                                 \
    do {                                                                               \
        auto tw_check_result_ = (expr);                                                \
        if (!tw_check_result_) return ::tw::fail(std::move(tw_check_result_).error()); \
    } while (0)
