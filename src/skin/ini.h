#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/resources.h"
#include "skin/result.h"

namespace tkmv {

// An 8-bit INI text as used by the layout and option resources.
//
// Every line is trimmed of blanks and control characters (anything at or below 0x20); empty lines
// and lines beginning with ";" are comments; "[name]" opens a section; a line holding "=" is an
// entry whose key is the trimmed text before the first "=" and whose value is the trimmed text
// after it. Other lines (banners such as "//*****") are kept but never match a key. Section names
// and keys compare without regard to (ASCII) case, and the first occurrence of a key in a section
// counts; a section that appears twice is read as one. Entries before the first section belong to
// no section and are never found. A leading UTF-8 byte-order mark is skipped.
class IniFile {
  public:
    struct Line {
        std::string section;  // section the line belongs to (as written in its header)
        std::string key;      // empty for lines that are not entries
        std::string value;
        bool is_entry = false;
    };

    IniFile() = default;

    // `resource` names the text in error messages.
    static IniFile Parse(std::string_view text, std::string resource = {});
    // Reads the built-in resource `name`; an error when it does not exist.
    static SkinResult<IniFile> FromResource(std::string_view name);

    const std::string& ResourceName() const { return resource_; }
    bool HasSection(std::string_view section) const;

    // The raw (trimmed) value, or nothing when the key is absent.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // The value as text; a missing key is an error.
    SkinResult<std::string> String(std::string_view section, std::string_view key) const;
    // The value as a signed decimal integer ("-12", "+7", "190"); a missing key or a value that is
    // not such a number (empty, "12px", "0x10", out of the 32-bit range) is an error.
    SkinResult<int> Int(std::string_view section, std::string_view key) const;
    // The colour of `prefix` + "_R", "_G", "_B": R + 256 * G + 65536 * B. The components are not
    // range checked (a component above 255 spills into the next one, as the layouts expect); the
    // sum is taken modulo 2^32.
    SkinResult<std::uint32_t> Colour(std::string_view section, std::string_view prefix) const;

    // All lines after the first section header, in order (for tools and tests).
    const std::vector<Line>& Lines() const { return lines_; }

  private:
    const Line* FindEntry(std::string_view section, std::string_view key) const;
    SkinError MissingKey(std::string_view section, std::string_view key) const;

    std::string resource_;
    std::vector<std::string> sections_;
    std::vector<Line> lines_;
};

// Reads one section of an IniFile and collects every problem instead of stopping at the first, so
// that a layout with a bad key still applies all its other keys. A failed read returns 0 (or the
// given fallback) and adds a SkinError naming the resource and key.
class IniSectionReader {
  public:
    IniSectionReader(const IniFile& ini, std::string section);

    int Int(std::string_view key, int fallback = 0);
    std::uint32_t Colour(std::string_view prefix, std::uint32_t fallback = 0);
    std::string String(std::string_view key, std::string fallback = {});
    // name + "_Enable" is exactly 1 (a missing or bad key is an error and counts as disabled).
    bool Enabled(std::string_view name);
    // Whether the key exists (never an error).
    bool Has(std::string_view key) const;

    const std::string& Section() const { return section_; }
    const std::vector<SkinError>& Errors() const { return errors_; }

  private:
    const IniFile& ini_;
    std::string section_;
    std::vector<SkinError> errors_;
};

// Trims leading and trailing characters at or below 0x20 (blanks and control characters).
std::string_view TrimBlanks(std::string_view text);
// Parses a whole string as an optionally signed decimal 32-bit integer.
std::optional<int> ParseDecimalInt(std::string_view text);

}  // namespace tkmv
