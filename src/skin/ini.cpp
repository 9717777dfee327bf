/*
 * Parses INI text into an ordered list of lines, each tagged with its section, and answers
 * case-insensitive lookups by scanning that list. Parse splits the text on CR LF, LF or CR, trims
 * each line and records section headers in order. It stores every later non-comment line and marks
 * those holding "=" as entries. FindEntry returns the first matching entry, which String, Int and
 * Colour turn into a value or a SkinError. IniSectionReader wraps one section, records each failed
 * read as an error and returns a fallback instead.
 */
#include "skin/ini.h"

#include <charconv>
#include <limits>

namespace tkmv {

std::string_view TrimBlanks(std::string_view text) {
    // Bytes are compared as unsigned so that UTF-8 bytes (0x80 and up) are never trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int> ParseDecimalInt(std::string_view text) {
    bool negative = false;
    // One leading sign is allowed. A lone "+" or "-" fails at the empty check that follows.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Every character must be a digit, so "12px", "0x10" and " 5" fail before any accumulation.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Accumulate as a negative number so that INT_MIN is representable.
    long long magnitude = 0;
    for (char c : text) {
        magnitude = magnitude * 10 + (c - '0');
        // Stopping above INT_MAX + 1 keeps the long long from overflowing on long digit strings,
        // while still admitting the magnitude of INT_MIN.
        if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    const long long value = negative ? -magnitude : magnitude;
    // A positive 2147483648 gets past the loop bound but is rejected here.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

IniFile IniFile::Parse(std::string_view text, std::string resource) {
    IniFile ini;
    ini.resource_ = std::move(resource);
    // A UTF-8 byte-order mark left by an editor would otherwise hide the first section header.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool in_section = false;
    std::string section;
    std::size_t pos = 0;
    // The loop test is "<=" so that text ending in a line break yields a final empty line, which
    // is skipped. Empty text passes through the loop once.
    while (pos <= text.size()) {
        // Lines end with CR LF, LF or a lone CR.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = TrimBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        // A CR directly followed by LF is consumed as a single break.
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;

        if (line.empty() || line.front() == ';') continue;
        // A header needs at least "[]", and "[]" gives an empty section name.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = std::string(TrimBlanks(line.substr(1, line.size() - 2)));
            // A repeated header is pushed again. Its entries carry the same name, so lookups treat
            // both parts as one section.
            ini.sections_.push_back(section);
            in_section = true;
            continue;
        }
        // Lines before the first header are dropped rather than stored.
        if (!in_section) continue;
        Line entry;
        entry.section = section;
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            entry.key = std::string(TrimBlanks(line.substr(0, eq)));
            entry.value = std::string(TrimBlanks(line.substr(eq + 1)));
            entry.is_entry = true;
        } else {
            // A non-entry line keeps its text in value with an empty key, which FindEntry never
            // matches.
            entry.value = std::string(line);
        }
        ini.lines_.push_back(std::move(entry));
    }
    return ini;
}

SkinResult<IniFile> IniFile::FromResource(std::string_view name) {
    const auto bytes = FindResource(name);
    if (!bytes) {
        return SkinError{
            std::string(name), {}, "built-in resource \"" + std::string(name) + "\" is missing"};
    }
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                 std::string(name));
}

bool IniFile::HasSection(std::string_view section) const {
    for (const std::string& name : sections_) {
        if (SameNameIgnoringCase(name, section)) return true;
    }
    return false;
}

const IniFile::Line* IniFile::FindEntry(std::string_view section, std::string_view key) const {
    for (const Line& line : lines_) {
        // The scan is linear and returns the first match, so an earlier duplicate key wins over a
        // later one.
        if (line.is_entry && !line.key.empty() && SameNameIgnoringCase(line.key, key) &&
            SameNameIgnoringCase(line.section, section)) {
            return &line;
        }
    }
    return nullptr;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    if (const Line* line = FindEntry(section, key)) return line->value;
    return std::nullopt;
}

SkinError IniFile::MissingKey(std::string_view section, std::string_view key) const {
    std::string message = "\"" + resource_ + "\": key \"" + std::string(key) + "\" is missing";
    // The message tells whether the whole section is absent or only the key.
    if (!HasSection(section)) {
        message += " (there is no section [" + std::string(section) + "])";
    } else {
        message += " from section [" + std::string(section) + "]";
    }
    return SkinError{resource_, std::string(key), std::move(message)};
}

SkinResult<std::string> IniFile::String(std::string_view section, std::string_view key) const {
    if (const Line* line = FindEntry(section, key)) return line->value;
    return MissingKey(section, key);
}

SkinResult<int> IniFile::Int(std::string_view section, std::string_view key) const {
    const Line* line = FindEntry(section, key);
    if (!line) return MissingKey(section, key);
    if (const auto value = ParseDecimalInt(line->value)) return *value;
    return SkinError{resource_, std::string(key),
                     "\"" + resource_ + "\": value \"" + line->value + "\" of key \"" +
                         std::string(key) + "\" is not a decimal integer"};
}

SkinResult<std::uint32_t> IniFile::Colour(std::string_view section, std::string_view prefix) const {
    std::uint32_t colour = 0;
    std::uint32_t weight = 1;
    // For example, _R=10, _G=20 and _B=1 give 10 + 20*256 + 1*65536 = 70666.
    for (const char* suffix : {"_R", "_G", "_B"}) {
        const std::string key = std::string(prefix) + suffix;
        const auto component = Int(section, key);
        // The first missing or non-numeric component ends the read with that component's error.
        if (!component) return component.error();
        colour += static_cast<std::uint32_t>(*component) * weight;
        weight *= 256;
    }
    return colour;
}

IniSectionReader::IniSectionReader(const IniFile& ini, std::string section)
    : ini_(ini), section_(std::move(section)) {}

// Each failure appends one error, so the reader collects every problem of its section in call
// order.
int IniSectionReader::Int(std::string_view key, int fallback) {
    auto value = ini_.Int(section_, key);
    if (value) return *value;
    errors_.push_back(value.error());
    return fallback;
}

std::uint32_t IniSectionReader::Colour(std::string_view prefix, std::uint32_t fallback) {
    auto value = ini_.Colour(section_, prefix);
    if (value) return *value;
    errors_.push_back(value.error());
    return fallback;
}

std::string IniSectionReader::String(std::string_view key, std::string fallback) {
    auto value = ini_.String(section_, key);
    if (value) return *value;
    errors_.push_back(value.error());
    return fallback;
}

bool IniSectionReader::Enabled(std::string_view name) {
    // For the name "Logo" this reads "Logo_Enable". Only the value 1 enables it. A value of 2 is
    // disabled without an error, while a missing key records one.
    return Int(std::string(name) + "_Enable", 0) == 1;
}

bool IniSectionReader::Has(std::string_view key) const {
    // This goes through Value, which reports no error, so Has never adds to errors_.
    return ini_.Value(section_, key).has_value();
}

}  // namespace tkmv
