#include "cli/words.h"

#include <algorithm>
#include <cstdio>

namespace tkmv::cli {

namespace {

char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters left out, added, changed or two next to each other swapped, between a and b.
std::size_t Slips(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

}  // namespace

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::vector<std::string> NearestNames(std::string_view word,
                                      const std::vector<std::string>& known) {
    const std::string wanted = Lower(word);
    if (wanted.empty()) return {};
    // A slip for every four letters, one at least; a name the word begins is near as well.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& name : known) {
        const std::string lower = Lower(name);
        std::size_t slips = Slips(wanted, lower);
        if (slips > allowed && wanted.size() >= 3 && lower.rfind(wanted, 0) == 0) slips = allowed;
        if (slips > allowed) continue;
        const bool seen = std::any_of(near.begin(), near.end(),
                                      [&](const auto& n) { return n.second == name; });
        if (!seen) near.emplace_back(slips, name);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && i < 3; ++i) names.push_back(near[i].second);
    return names;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& known) {
    const std::vector<std::string> names = NearestNames(word, known);
    if (names.empty()) return "";
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text + "?)";
}

std::optional<Colour> ParseColour(std::string_view text) {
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
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

int NumberArgument(Messages& m, const std::string& name, const std::string& text, long min,
                   long max, long& value) {
    const std::string range = max >= 1'000'000'000'000L
                                  ? " (" + std::to_string(min) + " or more)"
                                  : " (" + std::to_string(min) + ".." + std::to_string(max) + ")";
    const std::optional<long> v = ParseWholeNumber(text);
    if (!v) return m.Usage(name + " \"" + text + "\" is not a number" + range);
    if (*v < min || *v > max) return m.OutOfRange(name + " " + text + " is out of range" + range);
    value = *v;
    return kExitOk;
}

int HexArgument(Messages& m, const std::string& name, const std::string& text,
                std::size_t maxDigits) {
    const std::string digits =
        maxDigits == 1 ? "1 digit" : "1 to " + std::to_string(maxDigits) + " digits";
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
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i];
    }
    m.Usage(name + " is " + list + ", not \"" + text + "\"" + DidYouMean(text, choices));
    return std::nullopt;
}

}  // namespace tkmv::cli
