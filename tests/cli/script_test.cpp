/*
 * Checks how SplitScriptLine breaks one batch-script line into words. Spaces and tabs separate
 * words, and a trailing carriage return is dropped. "#" starts a comment only where a word would
 * begin. Double quotes join their text with any unquoted text next to them into one word. An
 * unclosed quote is an error with a fixed message.
 */
#include "cli/script.h"

#include <gtest/gtest.h>

namespace tkmv::cli {
namespace {

using Words = std::vector<std::string>;

TEST(SplitScriptLine, WordsQuotesAndComments) {
    struct Case {
        std::string_view line;
        Words words;
    };
    // Inside quotes, a backslash escapes a quote or a backslash, and any other escape such as \n
    // is kept as written. An empty pair of quotes gives an empty word.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"# only a comment", {}},
        {"   # indented comment", {}},
        {"keys", {"keys"}},
        {"keys 2\r", {"keys", "2"}},
        {"  assign\t1  3   Forward  ", {"assign", "1", "3", "Forward"}},
        {"assign 2 3 \"DPI Up\"", {"assign", "2", "3", "DPI Up"}},
        {"assign 2 3 Shift+\"Space bar\"", {"assign", "2", "3", "Shift+Space bar"}},
        {"set USBDesc \"\"", {"set", "USBDesc", ""}},
        {"set USBDesc \"say \\\"hi\\\" \\\\ \\n\"", {"set", "USBDesc", "say \"hi\" \\ \\n"}},
        {"keys 2 # the game profile", {"keys", "2"}},
        {"keys 2# not a comment", {"keys", "2#", "not", "a", "comment"}},
        {"assign 1 5 \"# not a comment\"", {"assign", "1", "5", "# not a comment"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
    };
    for (const Case& c : cases) {
        std::string error;
        // On failure the function returns an empty result and writes the reason into error.
        const auto words = SplitScriptLine(c.line, &error);
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(SplitScriptLine, AQuoteLeftOpenIsAnError) {
    // The third line ends in an escaped quote, so its quote is never closed.
    for (std::string_view line : {"assign 1 1 \"Left Key", "\"", "set USBDesc \"a\\\""}) {
        std::string error;
        EXPECT_FALSE(SplitScriptLine(line, &error)) << line;
        EXPECT_EQ(error, "a double quote is not closed") << line;
    }
}

}  // namespace
}  // namespace tkmv::cli
