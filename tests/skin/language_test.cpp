/*
 * Checks the language texts: LanguageFile parses UTF-16LE bytes into sections of quoted or
 * unquoted key=value entries and lists the problems it met, while Languages holds files at indexes
 * 1 to 3, looks each up in the section named after its index, and serves texts for the current
 * index with a fallback to the first language. KeyOfText maps a shown text back to its "Str" key,
 * the route for re-translating captions. Utf16Le turns readable UTF-8 test text into the bytes the
 * parser expects. The built-in tests compare the shipped resources with the source table
 * tools/lang/texts.tsv and with a set of fixed texts.
 */
#include "skin/language.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tkmv {
namespace {

// UTF-8 -> UTF-16LE bytes, optionally with the byte-order mark.
std::vector<std::uint8_t> Utf16Le(std::string_view utf8, bool bom = true) {
    std::vector<std::uint8_t> out;
    if (bom) out = {0xFF, 0xFE};
    // Each 16-bit unit is written low byte first, as little-endian requires.
    auto put = [&out](char16_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte alone (0xE9, for example, starts three
        // bytes), and each continuation byte adds its low six bits.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        // Code points beyond 0xFFFF become a surrogate pair; 0x10000, for example, gives 0xD800
        // followed by 0xDC00.
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Parses under the resource name "test", with a mark unless asked otherwise.
LanguageFile ParseUtf8(std::string_view text, bool bom = true) {
    const auto bytes = Utf16Le(text, bom);
    return LanguageFile::Parse(bytes, "test");
}

TEST(LanguageFile, EntriesFollowTheQuotingRules) {
    // Inside quotes a doubled quote stands for one quote and CR LF stays in the value; after a
    // closing quote the next entry may follow at once (Glued) or after a blank (Spaced); keys are
    // trimmed but a quoted value keeps its trailing blank (Padded); [LANG1] reopens the first
    // section, so "Late" joins it.
    const LanguageFile file = ParseUtf8(
        "\"Early=before any section\"\r\n"
        "[lang1]\r\n"
        "\r\n"
        "\"FontName=Microsoft JhengHei\"\r\n"
        "Plain=Confirm 2\r\n"
        "\"Quote=say \"\"hi\"\"\"\r\n"
        "\"Lines=first\r\nsecond\"\r\n"
        "\"Eq=a=b\"\r\n"
        "\"Empty=\"\r\n"
        "\"KEY=first\"\r\n"
        "\"key=second\"\r\n"
        "\"Glued=1\"Next=2\r\n"
        "\"Spaced=x\" Stray=yes tail\r\n"
        "\" Padded =v \"\r\n"
        "\"Wide=遊戲 😀\"\r\n"
        "[other]\r\n"
        "\"Other=o\"\r\n"
        "[LANG1]\r\n"
        "\"Late=back again\"\r\n");
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"lang1", "FontName", "Microsoft JhengHei"},
        {"lang1", "Plain", "Confirm"},  // unquoted: up to the first blank
        {"lang1", "2", std::nullopt},   // the rest is a stray entry without "="
        {"lang1", "Quote", "say \"hi\""},
        {"lang1", "Lines", "first\r\nsecond"},
        {"lang1", "Eq", "a=b"},
        {"lang1", "Empty", ""},
        {"lang1", "key", "first"},  // case-insensitive, first entry wins
        {"LANG1", "kEy", "first"},
        {"lang1", "Glued", "1"},
        {"lang1", "Next", "2"},
        {"lang1", "Spaced", "x"},
        {"lang1", "Stray", "yes"},
        {"lang1", "tail", std::nullopt},
        {"lang1", "Padded", "v "},
        {"lang1", "Wide", "遊戲 😀"},
        {"lang1", "Early", std::nullopt},
        {"lang1", "Other", std::nullopt},
        {"other", "Other", "o"},
        {"lang1", "Late", "back again"},
        {"lang2", "FontName", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.Find(c.section, c.key), c.value) << c.section << " / " << c.key;
    }
    // Text gives an empty string where Find would give nothing.
    EXPECT_EQ(file.Text("lang1", "Missing"), "");
    // None of these oddities counts as a problem, not even the stray "2" and "tail" without "=".
    EXPECT_TRUE(file.Problems().empty());
}

TEST(LanguageFile, DamagedBytesAreReadAsFarAsTheyGo) {
    const std::string text = "[lang1]\r\n\"A=Alpha\"\r\n\"B=遊\"";
    // The good bytes carry the mark and end with the closing quote, so cutting 2 bytes drops
    // exactly that quote and cutting 3 also splits the single 16-bit unit of 遊.
    const std::vector<std::uint8_t> good = Utf16Le(text);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::string> b;
        std::size_t problems;
    };
    std::vector<std::uint8_t> odd = good;
    odd.push_back(0x41);
    std::vector<std::uint8_t> open_quote(good.begin(), good.end() - 2);  // closing quote cut off
    std::vector<std::uint8_t> half_unit(good.begin(), good.end() - 3);   // and half of 遊
    std::vector<std::uint8_t> lone_high = Utf16Le("[lang1]\r\n\"B=");
    lone_high.insert(lone_high.end(), {0x3D, 0xD8, 0x22, 0x00});  // high surrogate, then quote
    std::vector<std::uint8_t> lone_low = Utf16Le("[lang1]\r\n\"B=");
    lone_low.insert(lone_low.end(), {0x00, 0xDE, 0x22, 0x00});
    // A missing mark, a trailing odd byte and an unterminated quote each cost one problem while B
    // is still read; the half unit adds a second problem and leaves B empty; an unpaired surrogate
    // becomes U+FFFD without a problem; empty input and a lone mark yield no entries and no
    // problem.
    const Case cases[] = {
        {"with mark", good, "遊", 0},
        {"without mark", Utf16Le(text, false), "遊", 1},
        {"odd length", odd, "遊", 1},
        {"unterminated quote", open_quote, "遊", 1},
        {"half a code unit", half_unit, "", 2},
        {"unpaired high surrogate", lone_high, "\xEF\xBF\xBD", 0},
        {"unpaired low surrogate", lone_low, "\xEF\xBF\xBD", 0},
        {"empty", {}, std::nullopt, 0},
        {"mark only", {0xFF, 0xFE}, std::nullopt, 0},
        {"one byte", {0xFF}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        const LanguageFile file = LanguageFile::Parse(c.bytes, "lang1");
        EXPECT_EQ(file.Find("lang1", "B"), c.b) << c.name;
        EXPECT_EQ(file.Problems().size(), c.problems) << c.name;
        // Every problem carries the resource name given to Parse, here "lang1".
        for (const SkinError& p : file.Problems()) EXPECT_EQ(p.resource, "lang1") << c.name;
    }
}

TEST(LanguageFile, EveryPrefixOfAResourceReadsSafely) {
    const auto bytes = FindResource("lang2");
    ASSERT_TRUE(bytes.has_value());
    const LanguageFile whole = LanguageFile::Parse(*bytes, "lang2");
    // Stepping by 3 bytes makes prefix lengths alternate between even and odd, so cuts land both
    // between and inside code units.
    for (std::size_t n = 0; n <= bytes->size(); n += 3) {
        const LanguageFile part = LanguageFile::Parse(bytes->first(n), "lang2");
        // Only keys the cut file still holds are compared; a key cut inside its value reads to the
        // end of the bytes.
        for (const std::string& key : part.Keys("lang2")) {
            const std::string full = whole.Text("lang2", key);
            const std::string cut = part.Text("lang2", key);
            // A cut entry reads to the end: a prefix of the real text, perhaps ending in U+FFFD.
            const std::string clean = cut.size() >= 3 && cut.ends_with("\xEF\xBF\xBD")
                                          ? cut.substr(0, cut.size() - 3)
                                          : cut;
            EXPECT_TRUE(full.starts_with(clean)) << n << " " << key;
        }
    }
}

// Three small languages for the lookup rules.
Languages SmallLanguages() {
    Languages l;
    // The first language holds "Str001" and "Str20", which show that formed keys carry no zero
    // padding, and "Str101" with an empty text.
    l.SetLanguage(1, ParseUtf8("[lang1]\r\n\"FontName=F1\"\r\n\"Title=T1\"\r\n\"Str001=Reset\"\r\n"
                               "\"Str100=Stop\"\r\n\"Str271=Stop\"\r\n\"Str300=Only one\"\r\n"
                               "\"Str800=Edge\"\r\n\"Str801=Too far\"\r\n\"Str20=Short\"\r\n"
                               "\"Str101=\"\r\n"));
    // Its "Str050" is zero-padded, so like "Str001" it is never formed; its "Stop" is found as
    // "Str200".
    l.SetLanguage(2,
                  ParseUtf8("[lang2]\r\n\"FontName=F2\"\r\n\"Str050=Stop\"\r\n\"Str100=停止\"\r\n"
                            "\"Str200=Stop\"\r\n"));
    l.SetLanguage(3, ParseUtf8("[lang1]\r\n\"Str250=Stop\"\r\n"));  // wrong section: never found
    return l;
}

TEST(Languages, KeyOfTextFollowsItsRules) {
    const Languages l = SmallLanguages();
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"Stop", "Str200"},      // later language beats higher number
        {"停止", "Str100"},      // only in the second language
        {"Only one", "Str300"},  //
        {"Edge", "Str800"},      // 800 is the last number tried
        {"Too far", ""},         // 801 is not
        {"Reset", ""},           // "Str001" is never formed: "Str1" is
        {"Short", "Str20"},      // a key written without leading zeros is found
        {"F1", ""},              // only "Str" keys
        {"stop", ""},            // exact comparison
        {"", ""},                // empty text matches nothing (not the empty "Str101")
        {"My macro", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(l.KeyOfText(c.text), c.key) << c.text;
}

TEST(Languages, TextsFollowTheCurrentIndex) {
    Languages l = SmallLanguages();
    // A new Languages starts at index 1.
    EXPECT_EQ(l.LangIndex(), 1);
    EXPECT_EQ(l.FontName(), "F1");
    EXPECT_EQ(l.Title(), "T1");
    // Keys match case-insensitively, as in LanguageFile.
    EXPECT_EQ(l.LanguageText("str100"), "Stop");
    EXPECT_TRUE(l.SetLangIndex(2));
    EXPECT_EQ(l.LanguageText("Str100"), "停止");
    EXPECT_EQ(l.Title(), "T1");  // lacking: the first language's
    // Indexes outside 1..3 are refused and leave the current index unchanged.
    EXPECT_FALSE(l.SetLangIndex(0));
    EXPECT_FALSE(l.SetLangIndex(4));
    EXPECT_EQ(l.LangIndex(), 2);
    // Index 3 is accepted even though nothing can be found under [lang3].
    EXPECT_TRUE(l.SetLangIndex(3));
    EXPECT_EQ(l.LanguageText("Str250"), "");  // its file holds section [lang1], not [lang3]
    // The overload taking an index reads that language whatever the current index; an index
    // without a file gives an empty text.
    EXPECT_EQ(l.LanguageText(1, "Str271"), "Stop");
    EXPECT_EQ(l.LanguageText(7, "Str271"), "");
}

TEST(Languages, AKeyALanguageLacksShowsTheFirstLanguagesText) {
    const Languages l = SmallLanguages();
    const struct {
        int index;
        const char* key;
        const char* text;
    } cases[] = {
        {2, "Str100", "停止"},    // its own text
        {2, "Str271", "Stop"},    // lacking: the first language's
        {2, "Title", "T1"},       //
        {3, "Str001", "Reset"},   // the whole language is missing
        {2, "Str101", ""},        // empty in the first language as well
        {1, "Str200", ""},        // only the second language has it: no fallback upwards
        {2, "Str999", ""},        // nowhere
        {0, "Str001", ""},        // no such language
    };
    for (const auto& c : cases) {
        EXPECT_EQ(l.LanguageText(c.index, c.key), c.text) << c.index << " " << c.key;
    }
    // FindText tells what the language itself holds.
    EXPECT_FALSE(l.FindText(2, "Str271").has_value());
}

// The source table the resources are generated from: key -> text per language (nothing = absent).
struct TableRow {
    // texts[i] is language i + 1's text; nullopt means that language has no entry for the key.
    std::string key;
    std::array<std::optional<std::string>, 3> texts;
};

std::vector<TableRow> ReadSourceTable() {
    // The path is built from TKMV_SOURCE_DIR; a file that fails to open yields an empty table,
    // which the size check in the test then catches.
    std::ifstream in(std::string(TKMV_SOURCE_DIR) + "/tools/lang/texts.tsv");
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with "#" are not rows.
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(cell);
        // getline drops an empty last field, so a line ending in a tab gets it back; "k\ta\tb\t"
        // then yields four cells with an empty third text.
        if (line.back() == '\t') cells.emplace_back();
        // A row is a key and three texts; a malformed row fails the test and is skipped.
        EXPECT_EQ(cells.size(), 4u) << line;
        if (cells.size() != 4) continue;
        TableRow row{cells[0], {}};
        for (int i = 0; i < 3; ++i) {
            // "same" in the third text column copies the first language's text; "-" marks a
            // language without the key, while an empty cell is a present, empty text.
            std::string text = i == 2 && cells[3] == "same" ? cells[1] : cells[i + 1];
            if (text != "-") row.texts[i] = text;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BuiltInLanguages, HoldExactlyTheKeysAndTextsOfTheTable) {
    const std::vector<TableRow> table = ReadSourceTable();
    ASSERT_EQ(table.size(), 325u);  // 47 of them name controls without a caption
    const Languages l = Languages::LoadBuiltIn();
    // front() is reached only when the list is non-empty, since gtest evaluates the streamed
    // message only on failure.
    EXPECT_TRUE(l.Problems().empty()) << l.Problems().front().message;
    for (int index = 1; index <= 3; ++index) {
        const auto bytes = FindResource("LANG" + std::to_string(index));
        ASSERT_TRUE(bytes.has_value());
        ASSERT_GE(bytes->size(), 2u);
        // Each resource starts with the same two-byte mark Utf16Le writes.
        EXPECT_EQ((*bytes)[0], 0xFF);
        EXPECT_EQ((*bytes)[1], 0xFE);
        std::size_t present = 0;
        for (const TableRow& row : table) {
            // FindText has no fallback, so each language must hold exactly the table's own
            // entries, absences included.
            EXPECT_EQ(l.FindText(index, row.key), row.texts[index - 1])
                << "lang" << index << " " << row.key;
            present += row.texts[index - 1].has_value();
        }
        // Together with the per-key check, an equal count means the language holds no keys beyond
        // the table.
        EXPECT_EQ(l.Language(index).Keys(LanguageResourceName(index)).size(), present)
            << "lang" << index << " holds keys that are not in the table";
    }
}

TEST(BuiltInLanguages, ShippedFacts) {
    Languages l = Languages::LoadBuiltIn();
    EXPECT_EQ(l.FontName(), "Calibri");
    EXPECT_EQ(l.Title(), "Gaming Mouse");
    EXPECT_EQ(l.LanguageText(2, "FontName"), "Microsoft JhengHei");
    EXPECT_EQ(l.LanguageText(3, "FontName"), "MS Sans Serif");
    EXPECT_EQ(l.LanguageText(2, "Title"), "Vornak遊戲滑鼠驅動");
    EXPECT_EQ(l.LanguageText(1, "Str701"),
              "Press “Middle Key” for 3S to switch Office/Gaming Mode");
    // "Str101" exists in the first language, but its text is empty.
    EXPECT_TRUE(l.FindText(1, "Str101").has_value());
    EXPECT_EQ(l.LanguageText(1, "Str101"), "");
    // The third language lacks "Str016" and the combo options; only the second has "Str234".
    for (const char* key : {"Str016", "Str700", "Str703", "Str707"}) {
        EXPECT_TRUE(l.FindText(1, key).has_value()) << key;
        EXPECT_FALSE(l.FindText(3, key).has_value()) << key;
    }
    EXPECT_FALSE(l.FindText(1, "Str234").has_value());
    EXPECT_EQ(l.LanguageText(2, "Str234"), "瞄準鍵");
    EXPECT_FALSE(l.FindText(3, "Str234").has_value());

    // Re-translating button labels.
    EXPECT_EQ(l.KeyOfText("Stop"), "Str401");  // "Str271", "Str284" and "Str401" all read "Stop"
    EXPECT_EQ(l.KeyOfText("停止"), "Str284");
    EXPECT_EQ(l.KeyOfText("Left Key"), "Str210");
    EXPECT_EQ(l.KeyOfText("Office Mode"), "Str251");  // "Str004" is never formed
    EXPECT_EQ(l.KeyOfText("Reset"), "");
    EXPECT_EQ(l.KeyOfText("AKM Fire"), "Str600");
    ASSERT_TRUE(l.SetLangIndex(2));
    // KeyOfText finds the key from the English label and LanguageText gives that key in the
    // current language, the path used after a language switch.
    EXPECT_EQ(l.LanguageText(l.KeyOfText("Stop")), "停止記錄");
    EXPECT_EQ(l.LanguageText(l.KeyOfText("Left Key")), "左鍵");
    ASSERT_TRUE(l.SetLangIndex(3));
    EXPECT_EQ(l.LanguageText("Str016"), "Confirm 3");  // lacking: the first language's text
    EXPECT_EQ(l.LanguageText("Str700"), "'Back'+'Right Key' Switch LED Mode");
    EXPECT_EQ(l.LanguageText("Str221"), "DPI Cycle");
}

// The two English sets name each function alike, and no text shows a program identifier.
TEST(BuiltInLanguages, TheEnglishSetsNameEachFunctionAlike) {
    const Languages l = Languages::LoadBuiltIn();
    // The menus' group titles (Str220, Str230, Str240, Str250, Str267) may differ.
    const std::set<int> titles = {220, 230, 240, 250, 267};
    for (int n : {210, 211, 212, 213, 214, 221, 222, 223, 231, 232, 233, 241, 242, 243, 251, 252,
                  253, 254, 260, 261, 262, 263, 264, 265, 266, 268, 269, 270, 271, 272, 273, 274,
                  275, 276, 277, 280, 281, 282, 283, 284, 285, 286, 290, 291, 292, 293, 600, 601,
                  602, 603, 604, 605, 606}) {
        // The compared list must not include the title numbers, which are allowed to differ.
        ASSERT_FALSE(titles.count(n));
        const std::string key = "Str" + std::to_string(n);
        ASSERT_TRUE(l.FindText(1, key).has_value()) << key;
        // Where the third language lacks a key, LanguageText falls back to the first language, so
        // such keys compare equal as well.
        EXPECT_EQ(l.LanguageText(3, key), l.LanguageText(1, key)) << key;
    }
    // Matches an identifier-like run of letters, an underscore and digits, such as "Btn_12",
    // anywhere in a text.
    const std::regex identifier("[A-Za-z]+_[0-9]+");
    for (int index = 1; index <= 3; ++index) {
        for (const std::string& key : l.Language(index).Keys(LanguageResourceName(index))) {
            EXPECT_FALSE(std::regex_search(l.LanguageText(index, key), identifier))
                << "lang" << index << " " << key << ": " << l.LanguageText(index, key);
            EXPECT_EQ(l.LanguageText(index, key).find("Delect"), std::string::npos) << key;
        }
    }
}

}  // namespace
}  // namespace tkmv
