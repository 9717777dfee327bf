#pragma once

// What the desktop's settings files share: a problem found in one (reported with its line and key,
// the rest of the file still counts where that is sound), and the outcome of an edit.

#include <filesystem>
#include <string>
#include <vector>

namespace tkmv::desktop {

struct ConfigProblem {
    long line = 0;    // 1-based; 0 when the problem is the whole file
    std::string key;  // "applications.firefox"; empty for the whole file
    std::string message;

    // "<file>:<line>: <key>: <message>" for the user.
    std::string Text(const std::filesystem::path& file) const;
    friend bool operator==(const ConfigProblem&, const ConfigProblem&) = default;
};

// What an edit does with a file that is not TOML (none of it counts).
enum class BrokenFile {
    KeepAside,  // kept whole as "<file>.broken", and the file started anew (the edit's note says so)
    Refuse,     // the edit is refused and the file left as it is, until the user agrees to the above
};

struct ConfigEdit {
    std::string error;  // the edit was refused or could not be saved; the file is unchanged
    // Said to the user beside a saved edit: a file that was not TOML was kept as "<file>.broken"
    // and started anew.
    std::string note;
    bool ok() const { return error.empty(); }
};

}  // namespace tkmv::desktop
