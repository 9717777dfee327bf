#pragma once

// Numbers typed into the fire pages' edits.

#include <optional>
#include <string>

namespace tkmv {

// The value of an optional "-" and decimal digits; nothing for an empty text or anything else.
// Values beyond the range of long are cut to its ends (so a long run of digits still counts as
// "too large").
std::optional<long> ParseTypedNumber(const std::string& text);

}  // namespace tkmv
