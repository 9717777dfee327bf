#pragma once

// KDE's configuration files (kcminputrc, kdeglobals): INI-like text with [Group] headers and
// key=value lines. Values are read and changed one line at a time, so that every other line of
// the file (comments, other groups, localised keys, the order) stays as it is.

#include <cstddef>
#include <optional>
#include <string>

namespace tkmv::host {

// The value of `key` in `group` ("Mouse", or nested "Libinput][1][2"), trimmed; nullopt when the
// file has no such line.
std::optional<std::string> KdeValue(const std::string& text, const std::string& group,
                                    const std::string& key);

// `text` with `key` in `group` set to `value`: the key's line replaced, or a line added at the end
// of the group, or the group added at the end of the text. nullopt when the key, its group or the
// whole file (a line "[$i]" before the first group) is marked immutable, which KDE itself would
// not let the user change.
std::optional<std::string> WithKdeValue(const std::string& text, const std::string& group,
                                        const std::string& key, const std::string& value);

// A configuration file larger than this is not KDE's and is left alone.
inline constexpr std::size_t kMaxConfigFileSize = 4 * 1024 * 1024;

// Reads a whole file; nullopt when it does not exist or cannot be read (`missing` tells which,
// `error` why).
std::optional<std::string> ReadTextFile(const std::string& path, bool* missing = nullptr,
                                        std::string* error = nullptr);
// Replaces the file's contents at once, as every host file is written (WriteFileAtomically: the
// mode kept, a symbolic link written through). The folder is made when missing. Returns the error
// text (empty on success).
std::string WriteTextFile(const std::string& path, const std::string& text);

// A number as KDE writes it, independent of the locale ("0.2", "-1", "400").
std::string KdeNumber(double value);
std::optional<double> ParseKdeDouble(const std::string& text);
std::optional<int> ParseKdeInt(const std::string& text);
std::optional<bool> ParseKdeBool(const std::string& text);

}  // namespace tkmv::host
