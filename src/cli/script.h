#pragma once

// The lines of a `tkmvctl batch` script: one command a line, written as on the command line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkmv::cli {

// Splits one script line into its words. Blanks (spaces, tabs, a carriage return) separate words;
// double quotes enclose a word, or a part of one, that holds blanks ("Space bar", Shift+"Space
// bar"); inside quotes \" stands for a quote and \\ for a backslash. A # at the start of a word
// begins a comment that runs to the end of the line. A line of blanks and comments has no words.
// Nothing, with `error` set, for a quote that is not closed.
std::optional<std::vector<std::string>> SplitScriptLine(std::string_view line, std::string* error);

}  // namespace tkmv::cli
