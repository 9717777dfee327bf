#pragma once

// The words tkmvctl speaks in, shared by every command: names matched without regard to case
// (a name keeps its case where it is stored; FindName and the nearest known names for one that
// is not known come from resources/names.h), colours, and the numbers of arguments with
// messages that name the argument.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_session.h"
#include "resources/names.h"

namespace tkmv::cli {

// ASCII letters in lower case; other bytes (UTF-8 included) as they are.
std::string Lower(std::string_view text);
// The same name without regard to the case of its ASCII letters.
bool SameName(std::string_view a, std::string_view b);

// A colour as RRGGBB or #RRGGBB (hexadecimal digits of either case).
std::optional<Colour> ParseColour(std::string_view text);
// RRGGBB in upper case, as the commands print colours.
std::string ColourText(Colour c);

// An argument that must be a whole number in min..max, named `name` in the messages:
//   "level 9 is out of range (1..8)"          (out of range: 7)
//   "level \"x\" is not a number (1..8)"      (a bad command line: 2)
// kExitOk with `value` set otherwise.
int NumberArgument(Messages& m, const std::string& name, const std::string& text, long min,
                   long max, long& value);

// An argument of 1..maxDigits hexadecimal digits, named `name` in the messages:
//   "address \"7G\" is not hexadecimal (1 to 4 digits)"      (a bad command line: 2)
//   "address 12345 is out of range (1 to 4 hexadecimal digits)" (out of range: 7)
int HexArgument(Messages& m, const std::string& name, const std::string& text,
                std::size_t maxDigits);

// One of the words `choices` (without regard to case), named `name` in the message:
//   "hold is hold or nohold, not \"hodl\" (did you mean hold?)"   (a bad command line: 2)
// Its position in `choices`, or nothing after telling why.
std::optional<std::size_t> WordArgument(Messages& m, const std::string& name,
                                        const std::string& text,
                                        const std::vector<std::string>& choices);

}  // namespace tkmv::cli
