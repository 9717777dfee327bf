#pragma once

#include <optional>
#include <string_view>

namespace tkmv {

// A number typed into an edit: decimal digits only, at most nine of them (so it fits); nothing
// for an empty text or any other character.
inline std::optional<unsigned> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

}  // namespace tkmv
