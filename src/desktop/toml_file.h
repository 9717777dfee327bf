#pragma once

// Reading and changing the desktop's TOML files (toml++) through the host-file library. Only the
// library's own sources include this header: the public ones stay free of toml++.

#include <toml++/toml.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/config_file.h"

namespace tkmv::desktop::detail {

// A file read and parsed: `table` is set when the file is TOML (an empty table for a missing
// file); otherwise `problems` says why nothing of it counts.
struct TomlRead {
    std::optional<toml::table> table;
    std::vector<ConfigProblem> problems;
    bool missing = false;
};

TomlRead ParseToml(std::string_view text);
TomlRead ReadToml(const std::filesystem::path& path, std::size_t maxSize);

// The line a node was read from (0 when it was not read from a file).
long LineOf(const toml::node& node);

// "no_match", "applications.firefox": a dotted key (`table` empty: the key alone), each part quoted when it has to be.
std::string KeyPath(std::string_view table, std::string_view key);

// Changes the file under its lock: reads it (a missing file is an empty table), lets `change` edit
// the table (it returns an error text to refuse), and replaces the file with `header` and the
// table. A file that cannot be read is left alone (the edit is refused); a file that is not TOML
// is kept as "<file>.broken" and started anew, or left alone, as `broken` says.
ConfigEdit ChangeToml(const std::filesystem::path& path, std::size_t maxSize,
                      std::string_view header,
                      const std::function<std::string(toml::table&)>& change,
                      BrokenFile broken = BrokenFile::KeepAside);

}  // namespace tkmv::desktop::detail
