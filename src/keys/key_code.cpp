/*
 * Formats and parses the eight-digit hex text of key function codes. Parsing turns away lower-case
 * digits first and leaves the rest of the check to ParseKeyCodeText.
 */
#include "keys/key_code.h"

#include <algorithm>

#include "image/image.h"

namespace tkmv {

std::string HexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // High nibble first: 0x3A gives "3A".
    return std::string{kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string FormatCode(const KeyCode& code) {
    return KeyCodeText(code);
}

std::optional<KeyCode> ParseCode(std::string_view text) {
    // Code texts are compared exactly: lower-case digits name no code.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'f'; })) {
        return std::nullopt;
    }
    KeyCode code{};
    if (!ParseKeyCodeText(text, code)) return std::nullopt;
    return code;
}

}  // namespace tkmv
