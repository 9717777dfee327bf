/*
 * Reads, parses and rewrites the desktop's TOML files with toml++, on top of the host-file helpers
 * for reading, locking and atomic writing. ReadToml and ParseToml give a table when the text
 * parses, and an empty table flagged `missing` for a missing file. A file that cannot be read or
 * parsed gives problems and no table. ChangeToml takes the file's lock, reads and parses under it,
 * and lets the caller's callback edit the table. It then writes the header plus the formatted
 * table, and returns early with an error text at any step that fails. KeyPath builds dotted key
 * names for messages, quoting parts as TOML needs.
 */
#include "desktop/toml_file.h"

#include <sstream>

#include "files/host_file.h"

namespace tkmv::desktop {

std::string ConfigProblem::Text(const std::filesystem::path& file) const {
    std::string out = file.string();
    if (line > 0) out += ":" + std::to_string(line);
    out += ": ";
    if (!key.empty()) out += key + ": ";
    return out + message;
}

namespace detail {
namespace {

// Only ASCII letters, digits, '_' and '-' make a bare key. An empty key must be quoted.
bool BareKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string QuotedKey(std::string_view key) {
    if (BareKey(key)) return std::string(key);
    std::string out = "\"";
    for (unsigned char c : key) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

TomlRead ParseToml(std::string_view text) {
    TomlRead read;
    try {
        read.table = toml::parse(text);
    } catch (const toml::parse_error& e) {
        // The problem keeps the parse error's line. read.table stays empty, so callers use nothing
        // from the file.
        read.problems.push_back({static_cast<long>(e.source().begin.line), "",
                                 "not a TOML file, so none of it is used: " +
                                     std::string(e.description())});
    }
    return read;
}

TomlRead ReadToml(const std::filesystem::path& path, std::size_t maxSize) {
    std::vector<std::uint8_t> bytes;
    const HostFileStatus status = ReadHostFile(path, maxSize, bytes);
    if (status.error == HostFileError::Missing) {
        TomlRead read;
        read.missing = true;
        // A missing file counts as an empty table. `missing` lets callers tell it apart from an
        // empty file.
        read.table.emplace();
        return read;
    }
    if (!status.ok()) {
        TomlRead read;
        read.problems.push_back({0, "", status.message + "; none of it is used"});
        return read;
    }
    return ParseToml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

long LineOf(const toml::node& node) { return static_cast<long>(node.source().begin.line); }

std::string KeyPath(std::string_view table, std::string_view key) {
    if (table.empty()) return QuotedKey(key);
    return QuotedKey(table) + "." + QuotedKey(key);
}

ConfigEdit ChangeToml(const std::filesystem::path& path, std::size_t maxSize,
                      std::string_view header,
                      const std::function<std::string(toml::table&)>& change,
                      BrokenFile broken) {
    ConfigEdit edit;
    std::error_code ec;
    // The folder is made first. A failure to make it stops the edit before anything is locked or
    // read.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        edit.error = "Cannot make the folder \"" + path.parent_path().string() + "\": " + ec.message();
        return edit;
    }
    HostFileLock lock;
    if (std::string fault = LockHostFile(path, lock); !fault.empty()) {
        edit.error = fault;
        return edit;
    }
    std::vector<std::uint8_t> old;
    const HostFileStatus status = ReadHostFile(path, maxSize, old);
    toml::table table;
    if (status.ok()) {
        TomlRead read =
            ParseToml(std::string_view(reinterpret_cast<const char*>(old.data()), old.size()));
        if (read.table) {
            table = std::move(*read.table);
        } else if (broken == BrokenFile::Refuse) {
            // With Refuse, a file that does not parse is not touched. front() is safe to call here
            // because ParseToml adds exactly one problem whenever it leaves no table.
            edit.error = read.problems.front().Text(path) + "; it is left as it is";
            return edit;
        } else {
            // Not TOML: kept aside whole, so that the user's text is not lost.
            std::filesystem::path aside = path;
            aside += ".broken";
            // The old bytes are saved first. If saving them fails, the edit stops before the
            // original is replaced.
            if (std::string fault = WriteFileAtomically(aside, old); !fault.empty()) {
                edit.error = fault;
                return edit;
            }
            edit.note = read.problems.front().Text(path) + "; it was kept as \"" + aside.string() +
                        "\" and started anew";
        }
    } else if (status.error != HostFileError::Missing) {
        // Any read failure other than a missing file refuses the edit. A missing file carries on
        // with an empty table.
        edit.error = status.message + "; it is left as it is";
        return edit;
    }
    if (std::string refused = change(table); !refused.empty()) {
        edit.error = refused;
        // The note about the .broken copy is dropped when the edit fails, so callers report only
        // the error.
        edit.note.clear();
        return edit;
    }
    std::ostringstream text;
    // Indentation is turned off in toml++'s default flags, and a final newline ends the file.
    text << header << toml::default_formatter(table, toml::default_formatter::default_flags &
                                                          ~toml::format_flags::indentation)
         << "\n";
    const std::string bytes = text.str();
    // The limit is the same maxSize used when reading, so the written file stays within what
    // readers accept.
    if (bytes.size() > maxSize) {
        edit.error = "\"" + path.string() + "\" would grow beyond " + std::to_string(maxSize) +
                     " bytes; the change is not saved";
        edit.note.clear();
        return edit;
    }
    edit.error = WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!edit.ok()) edit.note.clear();
    return edit;
}

}  // namespace detail
}  // namespace tkmv::desktop
