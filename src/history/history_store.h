#pragma once

// The history of the mouse kept on the host: one snapshot file per operation that replaced more
// than one field of the mouse's memory, in $XDG_STATE_HOME/tkmv745x/history (folder 0700, files
// 0600). Snapshots are written atomically under names no other writer uses (time, process, a
// random part), so two programs taking snapshots at once never replace each other's; an image
// identical to the newest snapshot of the same mouse is kept once, and only the newest
// kKeepSnapshots snapshots are kept.
//
// Taking a snapshot talks to no mouse: it is a few file operations on the host.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "history/snapshot.h"

namespace tkmv {

inline constexpr std::size_t kKeepSnapshots = 100;
// Snapshot files are named "<20-digit microseconds>-<process id>-<random>.snapshot".
inline constexpr const char* kSnapshotSuffix = ".snapshot";

// $XDG_STATE_HOME/tkmv745x/history, or ~/.local/state/tkmv745x/history when XDG_STATE_HOME is
// unset or not absolute.
std::filesystem::path HistoryFolder();

// Outcome of taking a snapshot.
struct TakeResult {
    enum class Outcome {
        Kept,       // written to `file`
        Same,       // the newest snapshot of this mouse holds the same image: `file` is that one
        NotKept,    // the folder or the file could not be written: `error` says why
    };
    Outcome outcome = Outcome::Kept;
    std::filesystem::path file;
    std::string error;
    bool ok() const { return outcome != Outcome::NotKept; }
};

// One snapshot of the folder.
struct HistoryEntry {
    std::filesystem::path file;
    Snapshot snapshot;
};

// What a look into the folder found: the readable snapshots, newest first, and a warning for
// each file that is damaged or no snapshot at all (they are skipped, never restored).
struct HistoryListing {
    std::vector<HistoryEntry> entries;
    std::vector<std::string> warnings;
};

class HistoryStore {
  public:
    explicit HistoryStore(std::filesystem::path folder = HistoryFolder(),
                          std::size_t keep = kKeepSnapshots);

    const std::filesystem::path& Folder() const { return folder_; }

    // Writes `s` as a new snapshot file (creating the folder), unless the newest snapshot of the
    // same mouse holds the same image; then removes the oldest snapshots beyond the newest
    // `keep`, and what killed writers left behind.
    TakeResult Take(const Snapshot& s);

    // Every snapshot of the folder, newest first (a folder that does not exist is empty).
    HistoryListing List() const;
    // The snapshots of the mouse `id`, newest first.
    HistoryListing ListOf(const MouseIdentity& id) const;

  private:
    // The snapshot file names of the folder, oldest first; removes what killed writers left.
    std::vector<std::string> Names() const;

    std::filesystem::path folder_;
    std::size_t keep_;
};

}  // namespace tkmv
