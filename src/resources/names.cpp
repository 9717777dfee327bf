/*
 * Matches names for lookups and for "did you mean" hints. FindName prefers an exact match, then a
 * case-insensitive one that is not ambiguous. NearestNames ranks known names by edit distance,
 * counting a swap of two adjacent letters as one slip, and keeps at most three. DidYouMean puts
 * them into a short suffix for messages.
 */
#include "resources/names.h"

#include "resources/resources.h"

#include <algorithm>
#include <utility>

namespace tkmv {
namespace {

// Only ASCII A to Z are lowered; every other code unit compares as it is.
char16_t LowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

template <class String, class View>
std::optional<std::size_t> FindIn(const std::vector<String>& names, View name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!SameNameIgnoringCase(View(names[i]), name)) continue;
        // Two different names that match ignoring case make the lookup ambiguous: searching "red"
        // in {"Red", "RED"} finds nothing, while identical duplicates keep the first index.
        if (found && names[*found] != names[i]) return std::nullopt;
        if (!found) found = i;
    }
    return found;
}

// Letters left out, added, changed or two next to each other swapped, between a and b.
std::size_t Slips(const std::string& a, const std::string& b) {
    // d[i][j] holds the slips between the first i letters of a and the first j of b; d[n][m] is
    // the answer.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of two adjacent letters costs one slip: Slips("ab", "ba") is 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerUnit(a[i]) != LowerUnit(b[i])) return false;
    }
    return true;
}

std::optional<std::size_t> FindName(const std::vector<std::string>& names, std::string_view name) {
    return FindIn(names, name);
}

std::optional<std::size_t> FindName(const std::vector<std::u16string>& names,
                                    std::u16string_view name) {
    return FindIn(names, name);
}

std::vector<std::string> NearestNames(std::string_view word,
                                      const std::vector<std::string>& known) {
    const std::string wanted = LowerAscii(word);
    if (wanted.empty()) return {};
    // A slip for every four letters, one at least; a name the word begins is near as well.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& name : known) {
        const std::string lower = LowerAscii(name);
        std::size_t slips = Slips(wanted, lower);
        // A word of three or more letters that begins a name counts as near: "cur" against
        // "cursor" has 3 slips but is kept at the limit.
        if (slips > allowed && wanted.size() >= 3 && lower.rfind(wanted, 0) == 0) slips = allowed;
        if (slips > allowed) continue;
        // A name listed twice in `known` is offered once.
        const bool seen = std::any_of(near.begin(), near.end(),
                                      [&](const auto& n) { return n.second == name; });
        if (!seen) near.emplace_back(slips, name);
    }
    // The sort is stable, so names with equal slips keep their order in `known`.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && i < 3; ++i) names.push_back(near[i].second);
    return names;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& known) {
    const std::vector<std::string> names = NearestNames(word, known);
    // Returns an empty string when nothing is near, so callers can append the result either way.
    if (names.empty()) return "";
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names read "a, b or c"; two read "a or b".
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text + "?)";
}

}  // namespace tkmv
