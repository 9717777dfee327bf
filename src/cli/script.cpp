/*
 * Turns the text of a batch script into commands in three steps. ReadScriptStream reads a stream
 * up to a size cap. ScriptLines cuts the text at newlines up to a line cap. SplitScriptLine breaks
 * each line into words, with quotes and comments. Each step returns nothing, with the error set,
 * instead of a partial result.
 */
#include "cli/script.h"

namespace tkmv::cli {

std::optional<std::vector<std::string>> SplitScriptLine(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun (a pair of quotes alone makes an empty word)
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size() &&
                       (line[i + 1] == '"' || line[i + 1] == '\\')) {
                // The escape consumes the following character, so \" adds a quote without closing
                // the word. A backslash before any other character is kept as it is.
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            // A quote in the middle of a word continues that word: Shift+"Space bar" becomes the
            // single word Shift+Space bar.
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        if (error) *error = "a double quote is not closed";
        return std::nullopt;
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::optional<std::vector<std::string>> ScriptLines(std::string_view text, std::string* error) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // The cap is checked before each line is added, so exactly kMaxScriptLines lines are
        // accepted. A final '\n' adds no empty last line.
        if (lines.size() == kMaxScriptLines) {
            if (error) {
                *error = "the script has more than " + std::to_string(kMaxScriptLines) + " lines";
            }
            return std::nullopt;
        }
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> ReadScriptStream(std::istream& in, std::string* error) {
    std::string text;
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // The size is checked after each 4096-byte chunk, so the refusal comes once the text
        // passes the cap, with at most one chunk read beyond it.
        if (text.size() > kMaxScriptSize) {
            if (error) {
                *error = "the script is larger than " + std::to_string(kMaxScriptSize) + " bytes";
            }
            return std::nullopt;
        }
    }
    if (in.bad()) {
        if (error) *error = "the script cannot be read";
        return std::nullopt;
    }
    return text;
}

}  // namespace tkmv::cli
