/*
 * Reads and edits KDE-style configuration text made of bracketed group headers and key=value
 * lines, honouring the [$i] immutable marker. KdeValue returns the last value of a key within a
 * named group. WithKdeValue returns the whole text with one key set: it replaces the key's line,
 * inserts the key into the group, or appends a new group. It returns nothing when the file, group
 * or key is immutable. Both work on the lines from Lines, trimmed by Trim and classified by
 * GroupOf and MatchKey. The remaining functions move text to and from disk and convert values.
 */
#include "settings/host/kde_config.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "files/host_file.h"

namespace tkmv::host {

namespace {

std::string Trim(const std::string& s) {
    // Spaces, tabs and carriage returns are trimmed, so CRLF line ends lose their CR. An all-blank
    // line becomes empty.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// For example, "a\n\nb\n" gives "a", "", "b". A final newline adds no empty line, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A group header "[A]" or "[A][B]": the name between the outer brackets ("A", "A][B"), and
// whether it ends with the immutable marker [$i].
bool GroupOf(const std::string& trimmed, std::string& name, bool& immutable) {
    // "[Mouse][$i]" gives the name "Mouse" with immutable set. A marker that is not exactly "[$i]"
    // at the end stays part of the name.
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
    name = trimmed.substr(1, trimmed.size() - 2);
    immutable = false;
    const std::string marker = "][$i";
    if (name.size() >= marker.size() &&
        name.compare(name.size() - marker.size(), marker.size(), marker) == 0) {
        name.erase(name.size() - marker.size());
        immutable = true;
    }
    return true;
}

enum class KeyMatch { None, Plain, Immutable, Other };

// Whether the line "key=value" or "key[$flags]=value" is `key`; a localised "key[de]" is another
// key.
KeyMatch MatchKey(const std::string& trimmed, const std::string& key, std::string* value) {
    // The key is matched as a prefix, and the rest decides the result. For "Speed": "Speed=1" is
    // Plain, "Speed[$e]=1" is Plain, "Speed[$i]=1" is Immutable, and "Speed[de]=1" or "SpeedX=1"
    // is Other. The value is filled for Other too.
    if (trimmed.empty() || trimmed[0] == '#') return KeyMatch::None;
    const auto eq = trimmed.find('=');
    if (eq == std::string::npos) return KeyMatch::None;
    std::string name = Trim(trimmed.substr(0, eq));
    if (name.compare(0, key.size(), key) != 0) return KeyMatch::None;
    const std::string rest = name.substr(key.size());
    if (value) *value = Trim(trimmed.substr(eq + 1));
    if (rest.empty()) return KeyMatch::Plain;
    // The size must be above 3 so that at least one flag sits between "[$" and "]".
    if (rest.size() > 3 && rest.compare(0, 2, "[$") == 0 && rest.back() == ']') {
        return rest.find('i') != std::string::npos ? KeyMatch::Immutable : KeyMatch::Plain;
    }
    return KeyMatch::Other;
}

}  // namespace

std::optional<std::string> KdeValue(const std::string& text, const std::string& group,
                                    const std::string& key) {
    bool inGroup = false;
    std::optional<std::string> found;
    for (const std::string& line : Lines(text)) {
        const std::string t = Trim(line);
        std::string name;
        bool immutable = false;
        if (GroupOf(t, name, immutable)) {
            // Group names must match exactly, including case.
            inGroup = name == group;
            continue;
        }
        std::string value;
        // The first call fills the value and rejects unrelated lines; the second rejects localised
        // or longer names. Immutable keys are still read.
        if (inGroup && MatchKey(t, key, &value) != KeyMatch::None &&
            MatchKey(t, key, nullptr) != KeyMatch::Other) {
            found = value;  // a later line wins, as in KDE
        }
    }
    return found;
}

// The group may appear more than once. The key line and the insertion point then come from the
// last matching occurrence.
std::optional<std::string> WithKdeValue(const std::string& text, const std::string& group,
                                        const std::string& key, const std::string& value) {
    std::vector<std::string> lines = Lines(text);
    const std::string line = key + "=" + value;
    bool inGroup = false;
    bool groupSeen = false;
    bool beforeGroups = true;
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> groupEnd;  // the line after the group's last non-blank line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string t = Trim(lines[i]);
        // "[$i]" ahead of every group makes the whole file immutable.
        if (beforeGroups && t == "[$i]") return std::nullopt;
        std::string name;
        bool immutable = false;
        if (GroupOf(t, name, immutable)) {
            beforeGroups = false;
            inGroup = name == group;
            if (inGroup) {
                if (immutable) return std::nullopt;
                groupSeen = true;
                groupEnd = i + 1;
            }
            continue;
        }
        if (!inGroup) continue;
        // Comment lines count as non-blank, so a new key goes after the group's last non-blank
        // line and before any trailing blank lines. In an empty group, it goes right after the
        // header.
        if (!t.empty()) groupEnd = i + 1;
        const KeyMatch m = MatchKey(t, key, nullptr);
        if (m == KeyMatch::Immutable) return std::nullopt;
        if (m == KeyMatch::Plain) keyLine = i;
    }
    if (keyLine) {
        // A line with flags, such as "key[$e]=...", is replaced by a plain "key=value" line.
        lines[*keyLine] = line;
    } else if (groupSeen) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*groupEnd), line);
    } else {
        // For example, empty text becomes "[group]\nkey=value\n". Otherwise a blank line separates
        // the new group unless the text already ends with one.
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + group + "]");
        lines.push_back(line);
    }
    std::string out;
    // Every line gets '\n', so the result always ends with a newline.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

std::optional<std::string> ReadTextFile(const std::string& path, bool* missing,
                                        std::string* error) {
    std::vector<std::uint8_t> bytes;
    // The read is capped at kMaxConfigFileSize. The missing flag and the message are set whatever
    // the outcome, and the bytes are taken as they are.
    const HostFileStatus status = ReadHostFile(path, kMaxConfigFileSize, bytes);
    if (missing) *missing = status.error == HostFileError::Missing;
    if (error) *error = status.message;
    if (!status.ok()) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

std::string WriteTextFile(const std::string& path, const std::string& text) {
    // The configuration folder of a fresh account may not exist yet.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // An error creating the folder is left in ec; the write below then reports its own result.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileAtomically(path, std::span<const std::uint8_t>(data, text.size()));
}

std::string KdeNumber(double value) {
    char buf[32];
    // For example, 0.5 gives "0.5" and 1.0 gives "1".
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::optional<double> ParseKdeDouble(const std::string& text) {
    const std::string t = Trim(text);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text must parse: "1.5x" or a leading '+' gives nothing, as does a value
    // out of range.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<int> ParseKdeInt(const std::string& text) {
    const std::string t = Trim(text);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // "3.0" or a number beyond int gives nothing.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<bool> ParseKdeBool(const std::string& text) {
    const std::string t = Trim(text);
    // Only these exact lowercase words count, so "True" gives nothing.
    if (t == "true" || t == "1" || t == "on" || t == "yes") return true;
    if (t == "false" || t == "0" || t == "off" || t == "no") return false;
    return std::nullopt;
}

}  // namespace tkmv::host
