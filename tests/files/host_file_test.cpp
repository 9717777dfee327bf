/*
 * Tests the host-file helpers. ReadHostFile enforces a size limit and accepts only regular files.
 * WriteFileAtomically replaces the file whole, using sibling temporary files named from the
 * target, kTempInfix and a process id. CheckWritable tests a save without leaving anything behind.
 * LockHostFile puts a hidden ".name.lock" beside the file that a chain of links ends at.
 * UserDataFolder comes last. Each fixture test works in its own folder, and several tests fork
 * children, kill writers or race threads. So the checks are about what is left on disk: a whole
 * file and only the expected names.
 */
#include "files/host_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace tkmv {
namespace {

namespace fs = std::filesystem;

class HostFileTest : public ::testing::Test {
  protected:
    HostFileTest() {
        // The pid and the test name keep concurrent runs and separate tests out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("tkmv-files-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // remove_all also deletes the fifos, links and folders that tests make on purpose.
    ~HostFileTest() override { fs::remove_all(dir); }

    // The sorted listing, hidden lock files included, can be compared with a fixed vector.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::uint8_t> Contents(const fs::path& path) const {
        std::vector<std::uint8_t> bytes;
        // The 1 MiB limit is far above any file these tests write.
        EXPECT_TRUE(ReadHostFile(path, 1 << 20, bytes).ok());
        return bytes;
    }
    // A process id that no process has: a child that has ended and been reaped.
    static pid_t DeadPid() {
        // The child exits at once. Once waitpid reaps it, its pid names no running process, so
        // temporary names built from it look like a dead writer's leftovers.
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    fs::path dir;
};

TEST_F(HostFileTest, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    fs::create_directories(dir / "folder");
    // Opening a fifo for reading would block, so refusing it shows the type is checked first.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "big") << std::string(100, 'x');
    const struct {
        fs::path path;
        HostFileError error;
    } cases[] = {
        {dir / "folder", HostFileError::NotRegular}, {dir / "fifo", HostFileError::NotRegular},
        {"/dev/zero", HostFileError::NotRegular},    {"/dev/null", HostFileError::NotRegular},
        {dir / "missing", HostFileError::Missing},   {dir / "big", HostFileError::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // out starts as {1}, which shows that a failed read does not clear or resize it.
        std::vector<std::uint8_t> out{1};
        const HostFileStatus s = ReadHostFile(c.path, 99, out);
        EXPECT_EQ(s.error, c.error);
        EXPECT_NE(s.message.find(c.path.string()), std::string::npos) << s.message;
        EXPECT_EQ(out, std::vector<std::uint8_t>{1});  // untouched
    }
    std::vector<std::uint8_t> start;
    // TakeStart reads a longer file only up to the limit: 10 of its 100 bytes.
    ASSERT_TRUE(ReadHostFile(dir / "big", 10, start, LongerFile::TakeStart).ok());
    EXPECT_EQ(start.size(), 10u);
}

TEST_F(HostFileTest, WriteKeepsModeAndLinksAndLeavesOnlyTheFile) {
    const std::vector<std::uint8_t> bytes(2048, 0x5A);
    const fs::path file = dir / "private.bin";
    std::ofstream(file) << "old";
    ::chmod(file.c_str(), 0600);
    // An empty string means success; any other text is the reason the write failed.
    ASSERT_EQ(WriteFileAtomically(file, bytes), "");
    // Mode 0600, set before the write, survives the replacement: owner read and write only.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Contents(file), bytes);

    // Through a link: the link stays, the file it names gets the bytes.
    fs::create_symlink("private.bin", dir / "link.bin");
    const std::vector<std::uint8_t> other(16, 0x11);
    ASSERT_EQ(WriteFileAtomically(dir / "link.bin", other), "");
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(Contents(file), other);
    // Writing through the link changes no names and leaves no temporary file behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.bin", "private.bin"}));

    // Something in the way that is not a file is refused and left alone.
    fs::create_directories(dir / "taken.bin");
    // A folder at the target is refused and stays empty. A missing parent folder is refused, and
    // no new name appears.
    EXPECT_NE(WriteFileAtomically(dir / "taken.bin", bytes), "");
    EXPECT_TRUE(fs::is_empty(dir / "taken.bin"));
    EXPECT_NE(WriteFileAtomically(dir / "no" / "folder.bin", bytes), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.bin", "private.bin", "taken.bin"}));
}

TEST_F(HostFileTest, LeftoversOfAKilledWriterAreCleanedAndNeverCollide) {
    const fs::path file = dir / "lib.bin";
    // Temporary names are the target's name, kTempInfix, a pid, a dot and a suffix. Only the
    // leftover for lib.bin whose pid is dead gets removed. The one with pid 1, which is alive,
    // stays, and so does the one for another target even though its pid is dead.
    const std::string infix = std::string("lib.bin") + kTempInfix;
    const std::string dead = infix + std::to_string(DeadPid()) + ".AAAAAAAA";
    const std::string living = infix + "1.BBBBBBBB";  // init runs for ever
    const std::string foreign =
        "other.bin" + std::string(kTempInfix) + std::to_string(DeadPid()) + ".CCCCCCCC";
    for (const auto& name : {dead, living, foreign}) std::ofstream(dir / name) << "half";
    ASSERT_EQ(WriteFileAtomically(file, std::vector<std::uint8_t>(8, 1)), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"lib.bin", living, foreign}));

    // Writers killed at any moment: the file is always whole, and the next save leaves no
    // temporary file of theirs.
    for (int round = 0; round < 10; ++round) {
        // The child saves 4096 bytes of one value over and over until it is killed. The growing
        // sleep makes each kill land at a different point in a save.
        const pid_t child = ::fork();
        if (child == 0) {
            for (std::uint8_t i = 0;; ++i) {
                WriteFileAtomically(file, std::vector<std::uint8_t>(4096, i));
            }
        }
        ::usleep(static_cast<useconds_t>(1000 + 700 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const auto bytes = Contents(file);
        // After a kill the file holds either the 8-byte save or one whole 4096-byte save, all its
        // bytes equal, and never a partial or mixed one.
        ASSERT_TRUE(bytes.size() == 8 || bytes.size() == 4096) << bytes.size();
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [&](auto b) { return b == bytes[0]; }));
        // The killed child's pid is now dead, so this save removes any temporary file the child
        // left.
        ASSERT_EQ(WriteFileAtomically(file, std::vector<std::uint8_t>(8, 1)), "") << round;
        EXPECT_EQ(Names(), (std::vector<std::string>{"lib.bin", living, foreign})) << round;
    }
}

TEST_F(HostFileTest, TwoWritersNeverLeaveAnEmptyOrMixedFile) {
    const fs::path file = dir / "both.bin";
    ASSERT_EQ(WriteFileAtomically(file, std::vector<std::uint8_t>(2048, 0)), "");
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // Reads in a loop while the writers run. An error, a wrong size or mixed bytes all count as
    // bad.
    std::thread reader([&] {
        while (!stop) {
            std::vector<std::uint8_t> bytes;
            if (!ReadHostFile(file, 4096, bytes).ok() || bytes.size() != 2048 ||
                std::any_of(bytes.begin(), bytes.end(), [&](auto b) { return b != bytes[0]; })) {
                ++bad;
            }
        }
    });
    auto writer = [&](std::uint8_t value) {
        for (int i = 0; i < 50; ++i) {
            if (!WriteFileAtomically(file, std::vector<std::uint8_t>(2048, value)).empty()) ++bad;
        }
    };
    // Two threads of one process, 50 saves each, with different values.
    std::thread a(writer, 0xAA), b(writer, 0xBB);
    a.join();
    b.join();
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    // Even with both writers in one process, no temporary file is left afterwards.
    EXPECT_EQ(Names(), std::vector<std::string>{"both.bin"});
}

TEST_F(HostFileTest, CheckWritableTellsWhetherASaveCouldWork) {
    // A size of 2048 can be written to a new file here, yet the check leaves the folder empty.
    EXPECT_EQ(CheckWritable(dir / "new.bin", 2048), "");
    EXPECT_FALSE(fs::exists(dir / "new.bin"));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_NE(CheckWritable(dir / "no" / "new.bin", 2048), "");
    fs::create_directories(dir / "folder");
    EXPECT_NE(CheckWritable(dir / "folder", 2048), "");
    // /proc does not accept new files, so the check reports a reason.
    EXPECT_NE(CheckWritable("/proc/tkmv-new.bin", 2048), "");
    // Root ignores mode bits, so the read-only case is checked only for other users.
    if (::geteuid() != 0) {
        std::ofstream(dir / "ro.bin") << "x";
        ::chmod((dir / "ro.bin").c_str(), 0444);
        EXPECT_NE(CheckWritable(dir / "ro.bin", 2048), "");
    }
}

TEST_F(HostFileTest, CheckWritableRemovesTheLeftoversOfAKilledCheck) {
    // A check killed between making and removing its file leaves one of a writer's names.
    const std::string leftover =
        std::string("eeprom.bin") + kTempInfix + std::to_string(DeadPid()) + ".DDDDDDDD";
    std::ofstream(dir / leftover) << std::string(2048, '\0');
    // The check also removes a dead pid's leftover for the same target, so the folder ends up
    // empty.
    EXPECT_EQ(CheckWritable(dir / "eeprom.bin", 2048), "");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HostFileTest, ADanglingLinkIsWrittenThroughNotReplaced) {
    fs::create_directories(dir / "dotfiles");
    // A relative link whose target is missing, inside a folder that exists, is written through:
    // the target gets created and the link stays.
    fs::create_symlink("dotfiles/kcminputrc", dir / "kcminputrc");
    const std::vector<std::uint8_t> bytes{'[', 'M', ']', '\n'};
    ASSERT_EQ(WriteFileAtomically(dir / "kcminputrc", bytes), "");
    EXPECT_TRUE(fs::is_symlink(dir / "kcminputrc"));
    EXPECT_EQ(Contents(dir / "dotfiles" / "kcminputrc"), bytes);
    // A chain of links ends at the same file; so does its lock.
    fs::create_symlink("kcminputrc", dir / "second");
    ASSERT_EQ(WriteFileAtomically(dir / "second", std::vector<std::uint8_t>{'x'}), "");
    EXPECT_EQ(Contents(dir / "dotfiles" / "kcminputrc"), std::vector<std::uint8_t>{'x'});
    // The lock sits beside the final target, as a dot, the name and ".lock", so every link to one
    // file shares one lock.
    EXPECT_EQ(LockFileOf(dir / "second"), dir / "dotfiles" / ".kcminputrc.lock");

    // A link into a folder that does not exist is refused, the link left as it is.
    fs::create_symlink("gone/file", dir / "broken");
    const std::string why = WriteFileAtomically(dir / "broken", bytes);
    // A link into a missing folder is refused with a message naming the link, and the link is left
    // untouched.
    EXPECT_NE(why.find("a symbolic link to"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_symlink(dir / "broken"));
    // So is a loop of links.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // A loop of links is refused too, and both links stay.
    EXPECT_NE(WriteFileAtomically(dir / "loop1", bytes), "");
    EXPECT_TRUE(fs::is_symlink(dir / "loop1"));
}

// Read a number, add one, write it back: the read-change-replace of every shared host file.
void AddOne(const fs::path& file, std::atomic<int>& failures) {
    HostFileLock lock;
    // The lock is held across the read and the write, so two callers cannot both read the same
    // number.
    if (!LockHostFile(file, lock).empty()) {
        ++failures;
        return;
    }
    std::vector<std::uint8_t> bytes;
    const HostFileStatus read = ReadHostFile(file, 64, bytes);
    // A missing or unreadable file starts the count at 0.
    const int n = read.ok() ? std::stoi(std::string(bytes.begin(), bytes.end())) : 0;
    const std::string next = std::to_string(n + 1);
    if (!WriteFileAtomically(file, std::vector<std::uint8_t>(next.begin(), next.end())).empty())
        ++failures;
}

TEST_F(HostFileTest, WritersThatHoldTheLockLoseNoChange) {
    const fs::path file = dir / "count";
    std::atomic<int> failures{0};
    // Threads of one process...
    auto adder = [&] {
        for (int i = 0; i < 15; ++i) AddOne(file, failures);
    };
    // Three threads add 15 each, 45 in all; then two processes add 15 each, 30 more, which is how
    // the count reaches 75.
    std::thread a(adder), b(adder), c(adder);
    a.join();
    b.join();
    c.join();
    // ...and processes.
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        // The child reports a failure through its exit status, so the parent's check at the wait
        // sees it.
        if (child == 0) {
            std::atomic<int> lost{0};
            for (int i = 0; i < 15; ++i) AddOne(file, lost);
            ::_exit(lost == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Contents(file), (std::vector<std::uint8_t>{'7', '5'}));
    // The lock file stays after use, so only it and the count remain.
    EXPECT_EQ(Names(), (std::vector<std::string>{".count.lock", "count"}));
}

TEST_F(HostFileTest, ALockHeldElsewhereIsWaitedForThenReported) {
    const fs::path file = dir / "lib.bin";
    HostFileLock first;
    ASSERT_EQ(LockHostFile(file, first), "");
    EXPECT_TRUE(first.Held());
    HostFileLock second;
    bool busy = false;
    // The lock is already held in this process, so the 30 ms wait ends with the busy message and
    // busy set to true: holders in one process also exclude each other.
    const std::string why = LockHostFile(file, second, std::chrono::milliseconds(30), &busy);
    EXPECT_NE(why.find("Another program is changing"), std::string::npos) << why;
    EXPECT_TRUE(busy);
    EXPECT_FALSE(second.Held());
    // Released while the second waits: it gets the lock.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        first.Release();
    });
    EXPECT_EQ(LockHostFile(file, second, std::chrono::milliseconds(2000)), "");
    release.join();
    EXPECT_TRUE(second.Held());
    // A moved lock is still one lock.
    HostFileLock moved = std::move(second);
    // A zero wait fails while the moved lock holds the file and succeeds once that lock is
    // released.
    EXPECT_NE(LockHostFile(file, first, std::chrono::milliseconds(0)), "");
    moved.Release();
    EXPECT_EQ(LockHostFile(file, first, std::chrono::milliseconds(0)), "");
}

TEST_F(HostFileTest, ALockThatCannotBeTakenSaysWhy) {
    // Each lock path is taken by a folder, a fifo or a link to a system file. Each one is refused
    // with a reason and busy set to false, because none of them is another holder.
    fs::create_directories(dir / ".folder.lock");
    ASSERT_EQ(::mkfifo((dir / ".fifo.lock").c_str(), 0600), 0);
    fs::create_symlink("/etc/passwd", dir / ".link.lock");
    struct Case {
        fs::path file;
        const char* says;
    } cases[] = {
        {dir / "folder", "Cannot make the lock file"},
        {dir / "fifo", "not a regular file"},
        {dir / "link", "Cannot make the lock file"},
        {dir / "missing" / "file", "Cannot make the lock file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HostFileLock lock;
        // busy starts true, so the checks show the call sets it false.
        bool busy = true;
        const std::string why = LockHostFile(c.file, lock, std::chrono::milliseconds(0), &busy);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_FALSE(busy);
        EXPECT_FALSE(lock.Held());
    }
}

TEST(UserDataFolderTest, FollowsXdgDataHomeThenTheHomeFolder) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
    for (Saved& s : saved) {
        if (const char* v = std::getenv(s.name)) s.value = v;
    }
    struct Case {
        const char* xdg;                      // nullptr: unset
        const char* home;                     // nullptr: unset
        std::optional<std::string> expected;  // nullopt: the user database's home folder
    };
    // XDG_DATA_HOME is used only when absolute; relative or empty values fall back to
    // HOME/.local/share. When HOME is relative or unset, the user database's home folder is used.
    const Case cases[] = {
        {"/data/x", "/home/u", "/data/x/tkmv745x"},
        {"relative/x", "/home/u", "/home/u/.local/share/tkmv745x"},
        {"", "/home/u", "/home/u/.local/share/tkmv745x"},
        {nullptr, "/home/u", "/home/u/.local/share/tkmv745x"},
        {nullptr, "relative", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        const std::filesystem::path got = UserDataFolder();
        if (c.expected) {
            EXPECT_EQ(got, *c.expected);
        } else {
            // Never the current folder: an absolute path ending in .local/share/tkmv745x.
            EXPECT_TRUE(got.is_absolute()) << got;
            EXPECT_EQ(got.filename(), "tkmv745x");
            EXPECT_EQ(got.parent_path().filename(), "share");
        }
    }
    for (Saved& s : saved) {
        // Puts back each saved value, or unsets the variable if it had none.
        s.value ? ::setenv(s.name, s.value->c_str(), 1) : ::unsetenv(s.name);
    }
}

}  // namespace
}  // namespace tkmv
