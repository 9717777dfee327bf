/*
 * Case folding of ASCII letters, parsing and printing of six-digit hexadecimal colours, and
 * argument checks shared by the commands. Each check reports a bad argument through Messages,
 * naming it, and returns the exit code Messages gives: Usage for text that is not a number,
 * hexadecimal or known word, and OutOfRange for a value outside its bounds.
 */
#include "cli/words.h"

#include <algorithm>
#include <cstdio>

namespace tkmv::cli {

namespace {

char LowerChar(char c) {
    // Only 'A'..'Z' shift, so bytes of UTF-8 sequences pass unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    // Lower keeps the length, so a size mismatch can answer false without lowering either name.
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::optional<Colour> ParseColour(std::string_view text) {
    // One leading '#' is optional, and exactly six digits must follow. Example: "#ff8000" gives v
    // 0xFF8000, so r 255, g 128, b 0.
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    unsigned v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return Colour{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v)};
}

std::string ColourText(Colour c) {
    // Six digits and the terminating NUL fit in 8 bytes.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

int NumberArgument(Messages& m, const std::string& name, const std::string& text, long min,
                   long max, long& value) {
    // A max of 10^12 or more counts as unbounded, so the message shows "(min or more)" instead of
    // a range.
    const std::string range = max >= 1'000'000'000'000L
                                  ? " (" + std::to_string(min) + " or more)"
                                  : " (" + std::to_string(min) + ".." + std::to_string(max) + ")";
    const std::optional<long> v = ParseWholeNumber(text);
    if (!v) return m.Usage(name + " \"" + text + "\" is not a number" + range);
    // `value` is written only on success; a caller's value is left as it was on either failure.
    if (*v < min || *v > max) return m.OutOfRange(name + " " + text + " is out of range" + range);
    value = *v;
    return kExitOk;
}

int HexArgument(Messages& m, const std::string& name, const std::string& text,
                std::size_t maxDigits) {
    const std::string digits =
        maxDigits == 1 ? "1 digit" : "1 to " + std::to_string(maxDigits) + " digits";
    // The text is only checked, not converted. Its length counts leading zeros, so "00001" with
    // maxDigits 4 is out of range.
    const bool hex = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hex) return m.Usage(name + " \"" + text + "\" is not hexadecimal (" + digits + ")");
    if (text.size() > maxDigits) {
        return m.OutOfRange(name + " " + text + " is out of range (" + digits + ")");
    }
    return kExitOk;
}

std::optional<std::size_t> WordArgument(Messages& m, const std::string& name,
                                        const std::string& text,
                                        const std::vector<std::string>& choices) {
    if (const std::optional<std::size_t> i = FindName(choices, text)) return i;
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Joins the choices as "a, b or c"; two give "hold or nohold".
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i];
    }
    m.Usage(name + " is " + list + ", not \"" + text + "\"" + DidYouMean(text, choices));
    return std::nullopt;
}

}  // namespace tkmv::cli
