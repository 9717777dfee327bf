#include "keys/key_code.h"

namespace tkmv {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexByte(std::uint8_t value) {
    return std::string{kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string FormatCode(const KeyCode& code) {
    std::string text;
    text.reserve(8);
    for (std::uint8_t b : code) text += HexByte(b);
    return text;
}

std::optional<KeyCode> ParseCode(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    KeyCode code{};
    for (std::size_t i = 0; i < code.size(); ++i) {
        const int hi = DigitValue(text[2 * i]);
        const int lo = DigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        code[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return code;
}

}  // namespace tkmv
