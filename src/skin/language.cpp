/*
 * Decodes UTF-16LE language resources to UTF-8, splits the text into blank-delimited or quoted
 * entries, and indexes those entries into case-insensitive sections. Parse decodes the bytes,
 * ParseText splits the text, and Build indexes the entries. Languages loads the three built-in
 * files and gathers their problems. It answers lookups in the current language, falling back to
 * language 1, and searches back from a text to its "Str" key.
 */
#include "skin/language.h"

#include <cctype>

#include "skin/ini.h"

namespace tkmv {
namespace {

// Encodes one code point as UTF-8; for example, U+00E9 gives C3 A9. The decoder below never passes
// a value above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool HasBom(Bytes bytes) {
    // FF FE is the UTF-16LE byte-order mark. A big-endian FE FF mark is not recognised and is
    // decoded as an ordinary unit.
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        const auto u = static_cast<unsigned char>(c);
        // Only ASCII is lowered, so UTF-8 multibyte sequences pass through unchanged.
        if (u < 0x80) c = static_cast<char>(std::tolower(u));
    }
    return lower;
}

bool IsSeparator(char c) {
    // This covers space, tab, CR, LF and the other control characters. UTF-8 bytes are 0x80 and
    // up, so they never separate entries.
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string DecodeUtf16Le(Bytes bytes) {
    if (HasBom(bytes)) bytes = bytes.subspan(2);
    const std::size_t units = bytes.size() / 2;  // a trailing odd byte is dropped
    std::string out;
    out.reserve(units * 2);
    for (std::size_t i = 0; i < units; ++i) {
        // Each unit is read little-endian, with the low byte first.
        const char32_t unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        // A high surrogate followed by a low one combines. D83D then DE00 give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t next = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // Lone surrogates, including a high surrogate in the last unit, become U+FFFD.
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
    return out;
}

void LanguageFile::AddProblem(std::string message) {
    problems_.push_back(SkinError{resource_, {}, "\"" + resource_ + "\": " + std::move(message)});
}

LanguageFile LanguageFile::Parse(Bytes bytes, std::string resource) {
    LanguageFile file = ParseText(DecodeUtf16Le(bytes), resource);
    // Problems found while splitting are set aside so that the byte-order and length problems are
    // listed before them.
    std::vector<SkinError> split_problems = std::move(file.problems_);
    file.problems_.clear();
    // Empty input is not reported as lacking a byte-order mark.
    if (!HasBom(bytes) && !bytes.empty()) {
        file.AddProblem("no UTF-16LE byte-order mark; read as UTF-16LE");
    }
    if (bytes.size() % 2 != 0) file.AddProblem("odd length; the last byte is ignored");
    for (SkinError& p : split_problems) file.problems_.push_back(std::move(p));
    return file;
}

LanguageFile LanguageFile::ParseText(std::string_view text, std::string resource) {
    LanguageFile file;
    file.resource_ = std::move(resource);
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        std::string entry;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // A doubled quote inside a quoted entry stands for one quote, so the text
                    // "a""b" between outer quotes yields a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                entry += text[i++];
            }
            // An unclosed quote keeps everything to the end of the text as one entry.
            if (!closed) file.AddProblem("a quoted entry has no closing quote; read to the end");
        } else {
            const std::size_t start = i;
            while (i < text.size() && !IsSeparator(text[i])) ++i;
            entry.assign(text.substr(start, i - start));
        }
        file.entries_.push_back(std::move(entry));
    }
    file.Build();
    return file;
}

void LanguageFile::Build() {
    Section* current = nullptr;
    for (const std::string& entry : entries_) {
        // The entry is already unquoted, so a quoted "[lang1]" also opens a section.
        if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') {
            const std::string name(TrimBlanks(std::string_view(entry).substr(1, entry.size() - 2)));
            current = nullptr;
            // A section of the same name is reused, so a repeated header continues the earlier
            // section.
            for (Section& s : sections_) {
                if (SameNameIgnoringCase(s.name, name)) current = &s;
            }
            if (!current) {
                sections_.push_back(Section{name, {}, {}});
                // The pointer is taken after push_back. sections_ grows only at a header, and
                // current is reset there, so the pointer stays valid while entries are added.
                current = &sections_.back();
            }
            continue;
        }
        const std::size_t eq = entry.find('=');
        // Entries without "=" and entries before any header are skipped.
        if (!current || eq == std::string::npos) continue;
        const std::string key(TrimBlanks(std::string_view(entry).substr(0, eq)));
        if (key.empty()) continue;
        // emplace fails when the lower-case key already exists, so the first value wins and keys
        // lists each key once. The value keeps its blanks.
        if (current->by_lower_key.emplace(Lower(key), entry.substr(eq + 1)).second) {
            current->keys.push_back(key);
        }
    }
}

SkinResult<LanguageFile> LanguageFile::FromResource(std::string_view name) {
    const auto bytes = FindResource(name);
    if (!bytes) {
        return SkinError{
            std::string(name), {}, "built-in resource \"" + std::string(name) + "\" is missing"};
    }
    return Parse(*bytes, std::string(name));
}

const LanguageFile::Section* LanguageFile::FindSection(std::string_view name) const {
    for (const Section& s : sections_) {
        if (SameNameIgnoringCase(s.name, name)) return &s;
    }
    return nullptr;
}

std::optional<std::string> LanguageFile::Find(std::string_view section,
                                              std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    const auto it = s->by_lower_key.find(Lower(key));
    if (it == s->by_lower_key.end()) return std::nullopt;
    return it->second;
}

std::string LanguageFile::Text(std::string_view section, std::string_view key) const {
    return Find(section, key).value_or(std::string());
}

bool LanguageFile::HasSection(std::string_view section) const {
    return FindSection(section) != nullptr;
}

std::vector<std::string> LanguageFile::Keys(std::string_view section) const {
    const Section* s = FindSection(section);
    return s ? s->keys : std::vector<std::string>{};
}

std::string LanguageResourceName(int index) {
    return "lang" + std::to_string(index);
}

Languages Languages::LoadBuiltIn() {
    Languages languages;
    for (int index = 1; index <= kCount; ++index) {
        auto file = LanguageFile::FromResource(LanguageResourceName(index));
        if (!file) {
            languages.problems_.push_back(file.error());
            continue;
        }
        for (const SkinError& p : file->Problems()) languages.problems_.push_back(p);
        // Lookups use the section "lang" + index, so a file lacking that section yields no texts.
        // This is reported, but the file is still installed.
        if (!file->HasSection(LanguageResourceName(index))) {
            languages.problems_.push_back(SkinError{LanguageResourceName(index),
                                                    {},
                                                    "\"" + LanguageResourceName(index) +
                                                        "\": there is no section [" +
                                                        LanguageResourceName(index) + "]"});
        }
        languages.SetLanguage(index, std::move(file).value());
    }
    return languages;
}

void Languages::SetLanguage(int index, LanguageFile file) {
    if (index >= 1 && index <= kCount) files_[index - 1] = std::move(file);
}

const LanguageFile& Languages::Language(int index) const {
    // An out-of-range index gets a shared empty file instead of reading past files_.
    static const LanguageFile kEmpty;
    return index >= 1 && index <= kCount ? files_[index - 1] : kEmpty;
}

bool Languages::SetLangIndex(int index) {
    if (index < 1 || index > kCount) return false;
    lang_index_ = index;
    return true;
}

std::optional<std::string> Languages::FindText(int index, std::string_view key) const {
    if (index < 1 || index > kCount) return std::nullopt;
    return files_[index - 1].Find(LanguageResourceName(index), key);
}

std::string Languages::LanguageText(int index, std::string_view key) const {
    if (index < 1 || index > kCount) return {};
    // A text the language lacks is shown as the first language has it, never as a blank.
    if (auto text = FindText(index, key)) return *std::move(text);
    // Falls back to the first language, and returns an empty string when that lacks the key too.
    return FindText(1, key).value_or(std::string());
}

std::string Languages::LanguageText(std::string_view key) const {
    return LanguageText(lang_index_, key);
}

std::string Languages::KeyOfText(std::string_view text) const {
    // An empty text would otherwise match every absent key (and "Str101", empty in the first
    // language), turning a blank label into an unrelated message after a language switch.
    if (text.empty()) return {};
    std::string result;
    // All 3 × 801 keys are checked without stopping, so the last match wins. If Str200 in language
    // 1 and Str105 in language 2 both hold the text, the result is Str105.
    for (int index = 1; index <= kCount; ++index) {
        for (int n = 0; n <= 800; ++n) {
            std::string key = "Str" + std::to_string(n);
            const auto found = FindText(index, key);
            if (found && *found == text) result = std::move(key);
        }
    }
    return result;
}

}  // namespace tkmv
