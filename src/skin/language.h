#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resources/resources.h"
#include "skin/result.h"

namespace tkmv {

// Decodes UTF-16LE bytes to UTF-8. A leading FF FE byte-order mark is skipped; without it the
// whole input is read as UTF-16LE. A trailing odd byte is ignored and an unpaired surrogate
// becomes U+FFFD, so any input decodes.
std::string DecodeUtf16Le(Bytes bytes);

// One language resource: UTF-16LE text (normally with a byte-order mark) holding a section header
// such as "[lang1]" and entries "key=value", each enclosed in double quotes.
//
// The text splits into entries: characters at or below U+0020 separate them; an entry starting
// with a double quote runs to the next single double quote (a doubled quote stands for one quote
// character, line breaks are kept) and loses its quotes; any other entry runs to the next
// character at or below U+0020. An entry "[name]" opens a section; an entry holding "=" is a key
// (the text before the first "=", blanks trimmed) and a value (the rest, unchanged). Keys and
// section names compare without regard to (ASCII) case; the first entry for a key wins; a section
// that appears twice is read as one. Other entries, and entries before the first section, are
// ignored. All strings are UTF-8.
class LanguageFile {
  public:
    LanguageFile() = default;

    // `resource` names the text in problem reports.
    static LanguageFile Parse(Bytes bytes, std::string resource = {});
    // Splits and reads already decoded (UTF-8) text.
    static LanguageFile ParseText(std::string_view text, std::string resource = {});
    // Reads the built-in resource `name`; an error when it does not exist.
    static SkinResult<LanguageFile> FromResource(std::string_view name);

    // The value of `key` in `section`, or nothing when absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The same, empty when absent.
    std::string Text(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // Keys of `section` in the order of their first entry, as written.
    std::vector<std::string> Keys(std::string_view section) const;

    // The entries the text split into, in order (after unquoting).
    const std::vector<std::string>& Entries() const { return entries_; }
    // Things that were wrong with the bytes but were read anyway: no byte-order mark, an odd
    // length, an unterminated quote.
    const std::vector<SkinError>& Problems() const { return problems_; }
    const std::string& ResourceName() const { return resource_; }

  private:
    struct Section {
        std::string name;
        std::vector<std::string> keys;                              // as written, first entries
        std::unordered_map<std::string, std::string> by_lower_key;  // lower-case key -> value
    };
    void AddProblem(std::string message);
    void Build();
    const Section* FindSection(std::string_view name) const;

    std::string resource_;
    std::vector<std::string> entries_;
    std::vector<Section> sections_;
    std::vector<SkinError> problems_;
};

// The three languages of the program and the current language index (`LangIndex`, 1..3).
// Language n is looked up in section "lang" + n of its file.
class Languages {
  public:
    static constexpr int kCount = 3;

    Languages() = default;
    // Reads the built-in resources "lang1".."lang3". A missing resource leaves that language
    // empty (every text empty) and is reported in Problems().
    static Languages LoadBuiltIn();

    // Installs the file of language `index` (1..3); other indexes are ignored.
    void SetLanguage(int index, LanguageFile file);
    const LanguageFile& Language(int index) const;

    int LangIndex() const { return lang_index_; }
    // Selects language 1..3; returns false and changes nothing for another value.
    bool SetLangIndex(int index);

    // Text of `key` in the current language. A key the language lacks gives the first
    // language's text; empty only when that lacks it too.
    std::string LanguageText(std::string_view key) const;
    // Text of `key` in language `index` (1..3), with the same fallback; empty for another index.
    std::string LanguageText(int index, std::string_view key) const;
    // The language's own text of `key`, without the fallback.
    std::optional<std::string> FindText(int index, std::string_view key) const;
    // "FontName" and "Title" of the current language.
    std::string FontName() const { return LanguageText("FontName"); }
    std::string Title() const { return LanguageText("Title"); }

    // Reverse lookup: for languages 1, 2, 3 in turn and numbers 0..800, the key "Str" + number
    // (written without leading zeros) whose text equals `text`; the last match wins (a later
    // language, then a higher number). Keys below 100 are written "Str001".."Str099" in the
    // resources and so are never found. No match, or an empty `text`, gives an empty result.
    std::string KeyOfText(std::string_view text) const;

    // Problems met while loading (missing resources, damaged text).
    const std::vector<SkinError>& Problems() const { return problems_; }

  private:
    std::array<LanguageFile, kCount> files_;
    int lang_index_ = 1;
    std::vector<SkinError> problems_;
};

// Name of the resource and of the section of language `index`: "lang" + index.
std::string LanguageResourceName(int index);

}  // namespace tkmv
