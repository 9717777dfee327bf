#include "resources/names.h"

#include "resources/resources.h"

namespace tkmv {
namespace {

char16_t LowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

template <class String, class View>
std::optional<std::size_t> FindIn(const std::vector<String>& names, View name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!SameNameIgnoringCase(View(names[i]), name)) continue;
        if (found && names[*found] != names[i]) return std::nullopt;
        if (!found) found = i;
    }
    return found;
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

}  // namespace tkmv
