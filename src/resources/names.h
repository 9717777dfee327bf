#pragma once

// Names as people type them: matched without regard to the case of their ASCII letters, while
// each name keeps the case it is stored in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkmv {

// The same name without regard to the case of its ASCII letters (other characters, UTF-8 or
// UTF-16 units beyond ASCII included, must be the same).
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);

// The position of `name` in `names`: the first of the same spelling, else the first that is the
// same without regard to case. Nothing when there is none, or when names of different spellings
// ("Fire" and "FIRE") both match it without regard to case: the name does not say which.
std::optional<std::size_t> FindName(const std::vector<std::string>& names, std::string_view name);
std::optional<std::size_t> FindName(const std::vector<std::u16string>& names,
                                    std::u16string_view name);

// The known names nearest to `word` (at most three, nearest first): the ones a typing slip
// away (letters left out, added, changed or swapped, case aside), and those it begins.
std::vector<std::string> NearestNames(std::string_view word, const std::vector<std::string>& known);
// " (did you mean keys?)", " (did you mean cpi or rate?)", or "" when nothing is near.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& known);

}  // namespace tkmv
