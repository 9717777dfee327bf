/*
 * Parses a whole decimal number with an optional leading "-" typed into an edit, and clamps
 * numbers too large for long to long's ends.
 */
#include "fire/typed_number.h"

#include <charconv>
#include <limits>

namespace tkmv {

std::optional<long> ParseTypedNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // Text with anything after the digits, such as "12a", or a leading "+", fails here.
    if (end != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        return text[0] == '-' ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace tkmv
