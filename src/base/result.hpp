#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tarnwick {

// A fallible operation answers its value or the final error text.
template <class T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected(std::move(text));
}

}  // namespace tarnwick

// Unwraps a Result or returns its error from the enclosing function.
#define TRY(expr)                                                   \
  ({                                                                \
    auto try_result_ = (expr);                                      \
    if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
    std::move(try_result_).value();                                 \
  })
