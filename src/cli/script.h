#pragma once

// The lines of a `tkmvctl batch` script: one command a line, written as on the command line.

#include <cstddef>
#include <istream>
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

// A script is a short list of commands: one larger than this is refused before a line runs
// (a device or an endless stream given as the script never fills the memory).
inline constexpr std::size_t kMaxScriptSize = std::size_t{1} << 20;
inline constexpr std::size_t kMaxScriptLines = 10000;

// The lines of a script (without their line ends; a last line without one counts), or nothing
// with `error` set when it has more than kMaxScriptLines lines.
std::optional<std::vector<std::string>> ScriptLines(std::string_view text, std::string* error);

// Reads a script from a stream (standard input): at most kMaxScriptSize bytes; nothing, with
// `error` set, when the stream holds more or fails.
std::optional<std::string> ReadScriptStream(std::istream& in, std::string* error);

}  // namespace tkmv::cli
