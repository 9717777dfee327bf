#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tkmv {

// A problem found while reading a built-in resource: which resource, which key (empty when the
// problem concerns the whole resource) and a sentence for the user or the log.
struct SkinError {
    std::string resource;
    std::string key;
    std::string message;
};

// Either a value or the SkinError that explains why there is none.
template <typename T>
class SkinResult {
  public:
    SkinResult(T value) : value_(std::move(value)) {}
    SkinResult(SkinError error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }

    T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    // Only meaningful when !ok().
    const SkinError& error() const { return error_; }

  private:
    std::optional<T> value_;
    SkinError error_;
};

}  // namespace tkmv
