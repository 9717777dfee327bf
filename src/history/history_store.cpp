/*
 * Keeps snapshots as one file each in a folder, named so that sorting by name sorts by time. Take
 * creates the folder, writes nothing when the newest file decodes to the same identity and image,
 * writes a fresh name atomically, then deletes the oldest names beyond keep_. Names and List both
 * read the folder: Names also removes temporary files whose writer is gone, while List decodes
 * every other file, collects a warning for each one that fails, and sorts the rest newest first.
 * ListOf filters List by mouse identity.
 */
#include "history/history_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "files/host_file.h"

namespace tkmv {

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The infix may sit anywhere in the name.
bool IsTempName(const std::string& name) {
    return name.find(kTempInfix) != std::string::npos;
}

// Creates `folder` (and the folders above it) when missing; the last two levels (tkmv745x and
// history) are the user's alone. Returns an error text.
std::string MakeFolder(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? "" : "\"" + folder.string() + "\" is not a folder";
    }
    std::error_code ec;
    const fs::path parent = folder.parent_path();
    // Folders above the parent come from create_directories with default modes and its error is
    // ignored; only the parent and `folder` get 0700.
    if (!parent.empty() && !fs::exists(parent, ec)) {
        const fs::path grand = parent.parent_path();
        if (!grand.empty()) fs::create_directories(grand, ec);
        // EEXIST is accepted, so another process creating the folder meanwhile is no error.
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
            return "Cannot create the folder \"" + parent.string() + "\": " + std::strerror(errno);
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return "Cannot create the folder \"" + folder.string() + "\": " + std::strerror(errno);
    }
    return {};
}

std::string NewName(std::int64_t micros) {
    std::uint32_t r = 0;
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
        // When getrandom fails or returns fewer bytes, the low 32 bits of the time times
        // 2654435761, modulo 2^32, stand in.
        r = static_cast<std::uint32_t>(micros) * 2654435761u;
    }
    char buf[80];
    // The 20-digit zero-padded time makes name order equal time order for non-negative times, e.g.
    // 1234 gives "00000000000000001234-…"; the pid and random part tell apart writers in the same
    // microsecond.
    std::snprintf(buf, sizeof buf, "%020lld-%d-%08x%s", static_cast<long long>(micros),
                  static_cast<int>(::getpid()), r, kSnapshotSuffix);
    return buf;
}

// The writer of a temporary file left in the folder ("<name>.tmp.<pid>.<letters>"), 0 if none.
pid_t WriterOf(const std::string& name) {
    const std::size_t at = name.find(kTempInfix);
    if (at == std::string::npos) return 0;
    pid_t pid = 0;
    std::size_t i = at + std::strlen(kTempInfix);
    const std::size_t start = i;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        // Parsing stops above 100,000,000 so the next multiply cannot overflow, and such a name
        // yields 0.
        if (pid > 100'000'000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    // Digits after the infix count only when there is at least one and a '.' follows; digits
    // running to the end of the name give 0.
    return i > start && i < name.size() && name[i] == '.' ? pid : 0;
}

// Removes a temporary file of the folder whose writer no longer runs (it was killed between
// creating and renaming it). Files of running processes and of other users stay.
void RemoveLeftover(int dirFd, const std::string& name) {
    const pid_t pid = WriterOf(name);
    if (pid <= 0 || pid == ::getpid()) return;
    // Signal 0 only tests the process; any error other than ESRCH, such as another user's process,
    // counts as still running.
    if (::kill(pid, 0) == 0 || errno != ESRCH) return;
    struct stat st {};
    // The entry itself is examined without following a link, so a symbolic link is never treated
    // as a regular file and stays.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    ::unlinkat(dirFd, name.c_str(), 0);
}

}  // namespace

fs::path HistoryFolder() { return UserStateFolder() / "history"; }

HistoryStore::HistoryStore(fs::path folder, std::size_t keep)
    : folder_(std::move(folder)), keep_(keep) {}

std::vector<std::string> HistoryStore::Names() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (IsTempName(name)) {
            // Leftovers are removed while the folder is being read.
            RemoveLeftover(::dirfd(dir), name);
        } else if (EndsWith(name, kSnapshotSuffix)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // Name order is time order, so the newest is last.
    std::sort(names.begin(), names.end());
    return names;
}

TakeResult HistoryStore::Take(const Snapshot& s) {
    TakeResult result;
    auto notKept = [&](std::string why) {
        result.outcome = TakeResult::Outcome::NotKept;
        result.error = std::move(why);
        return result;
    };
    if (std::string why = MakeFolder(folder_); !why.empty()) return notKept(why);

    std::vector<std::string> names = Names();
    if (!names.empty()) {
        const fs::path newest = folder_ / names.back();
        std::vector<std::uint8_t> bytes;
        // Only the newest file is compared; a read or decode failure falls through to writing a
        // new file.
        if (ReadHostFile(newest, kMaxSnapshotFileSize, bytes).ok()) {
            const std::optional<Snapshot> last = DecodeSnapshot(bytes, nullptr);
            if (last && last->identity == s.identity && last->image == s.image) {
                result.outcome = TakeResult::Outcome::Same;
                result.file = newest;
                return result;
            }
        }
    }

    fs::path file;
    for (int attempt = 0; attempt < 10; ++attempt) {
        file = folder_ / NewName(s.timeMicros);
        struct stat st {};
        // A name is kept as soon as lstat finds nothing there; each attempt draws a new random
        // part.
        if (::lstat(file.c_str(), &st) != 0) break;
    }
    // Not flushed at once: the overwrite that follows must not wait for the disk, and the system
    // writes the file out within seconds; it is still replaced whole.
    if (std::string why = WriteFileAtomically(file, EncodeSnapshot(s), 0600, Flush::Later);
        !why.empty()) {
        return notKept(why);
    }
    result.file = file;
    // The oldest beyond the newest `keep_` (the new one is among the newest, whatever its name).
    names.push_back(file.filename());
    // Example: keep_ 5 and five old names plus the new one give six, so only names[0], the oldest,
    // is unlinked; the new name is at the end and is not reached while keep_ is at least 1.
    for (std::size_t i = 0; i + keep_ < names.size(); ++i) {
        ::unlink((folder_ / names[i]).c_str());
    }
    return result;
}

HistoryListing HistoryStore::List() const {
    HistoryListing listing;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return listing;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Names without the snapshot suffix are listed too and end up as warnings if they fail to
        // decode.
        if (name == "." || name == ".." || IsTempName(name)) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const fs::path file = folder_ / name;
        std::vector<std::uint8_t> bytes;
        const HostFileStatus status = ReadHostFile(file, kMaxSnapshotFileSize, bytes);
        std::string why;
        std::optional<Snapshot> s;
        if (status.ok()) {
            s = DecodeSnapshot(bytes, &why);
        } else {
            // An oversized file is reported as not a snapshot rather than with the read's own
            // message.
            why = status.error == HostFileError::TooLarge ? "not a snapshot file (too large)"
                                                           : status.message;
        }
        if (!s) {
            listing.warnings.push_back("skipped \"" + file.string() + "\": " + why);
            continue;
        }
        listing.entries.push_back({file, std::move(*s)});
    }
    // Newest first: by the time inside, then by name (equal times of one writer).
    std::stable_sort(listing.entries.begin(), listing.entries.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) {
                         if (a.snapshot.timeMicros != b.snapshot.timeMicros) {
                             return a.snapshot.timeMicros > b.snapshot.timeMicros;
                         }
                         // Equal times fall back to the name, descending.
                         return a.file.filename() > b.file.filename();
                     });
    return listing;
}

HistoryListing HistoryStore::ListOf(const MouseIdentity& id) const {
    HistoryListing listing = List();
    // Only entries are filtered; warnings about every skipped file remain.
    std::erase_if(listing.entries,
                  [&](const HistoryEntry& e) { return !(e.snapshot.identity == id); });
    return listing;
}

}  // namespace tkmv
