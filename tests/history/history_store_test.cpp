/*
 * Tests the snapshot format and the history store. EncodeSnapshot and DecodeSnapshot must
 * round-trip a snapshot, and decoding must give a reason for refused bytes. HistoryFolder picks
 * its folder from XDG_STATE_HOME or HOME. HistoryStore writes snapshots with Take, reads them back
 * newest first with List or ListOf, warns about files it skips and prunes old snapshots. Each
 * fixture test gets a fresh temp folder named by process id and test name, and several tests fork
 * children to cause a full disk, concurrent writers or a writer killed mid-write.
 */
#include "history/history_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include "files/host_file.h"

namespace tkmv {
namespace {

namespace fs = std::filesystem;

// The whole image is filled with one byte and byte 100 is set to fill + 1, so no image is uniform.
// Every call gets the same identity, so tests change one field to stand for another mouse.
Snapshot MakeSnapshot(std::uint8_t fill, std::int64_t time, std::string operation = "Op") {
    Snapshot s;
    s.image.fill(fill);
    s.image[100] = static_cast<std::uint8_t>(fill + 1);
    s.timeMicros = time;
    s.operation = std::move(operation);
    s.identity = {0x04D9, 0xA0CD, 5, 12};
    return s;
}

class HistoryStoreTest : public ::testing::Test {
  protected:
    // The pid and the test name keep runs apart, and remove_all clears leftovers of an earlier
    // run. The history folder itself is not created here, so Take must make it and its parents.
    HistoryStoreTest() {
        root = fs::temp_directory_path() /
               ("tkmv-history-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        folder = root / "state" / "tkmv745x" / "history";
    }
    ~HistoryStoreTest() override {
        fs::permissions(root, fs::perms::owner_all);
        fs::remove_all(root);
    }
    // Lists every entry in the history folder, snapshot or not, sorted so results are stable; a
    // missing folder gives an empty list.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        if (!fs::exists(folder)) return names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path folder;
};

TEST(SnapshotFormatTest, RoundTripsAndRecognisesDamagedOrForeignBytes) {
    const Snapshot s = MakeSnapshot(0x33, 1'765'000'000'123'456, "Load profile file x.bin");
    const std::vector<std::uint8_t> bytes = EncodeSnapshot(s);
    std::string why;
    const std::optional<Snapshot> back = DecodeSnapshot(bytes, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->image, s.image);
    EXPECT_EQ(back->timeMicros, s.timeMicros);
    EXPECT_EQ(back->operation, s.operation);
    EXPECT_EQ(back->identity, s.identity);

    // A long operation text is cut at a character boundary, never mid-character.
    Snapshot longText = s;
    // With kMaxOperationSize - 1 ASCII bytes in front, the first two-byte character would end one
    // byte past the limit, so it and the one after it are dropped whole, leaving only the x's.
    longText.operation = std::string(kMaxOperationSize - 1, 'x') + "\xC3\xA9\xC3\xA9";
    const auto cut = DecodeSnapshot(EncodeSnapshot(longText), nullptr);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->operation, std::string(kMaxOperationSize - 1, 'x'));

    // Applies one change to a copy of the good bytes, expects decoding to fail, and returns the
    // reason it gave.
    const auto damaged = [&](auto change) {
        std::vector<std::uint8_t> b = bytes;
        change(b);
        std::string reason;
        EXPECT_FALSE(DecodeSnapshot(b, &reason));
        return reason;
    };
    // An empty buffer and a changed first byte give the same reason; one byte more or one byte
    // less are both reported as a length error.
    EXPECT_EQ(damaged([](auto& b) { b[0] = 'X'; }), "not a snapshot file");
    EXPECT_EQ(damaged([](auto& b) { b.clear(); }), "not a snapshot file");
    EXPECT_NE(damaged([](auto& b) { b[8] = 9; }).find("format"), std::string::npos);
    EXPECT_NE(damaged([](auto& b) { b[500] ^= 1; }).find("checksum"), std::string::npos);
    EXPECT_NE(damaged([](auto& b) { b.pop_back(); }).find("length"), std::string::npos);
    EXPECT_NE(damaged([](auto& b) { b.push_back(0); }).find("length"), std::string::npos);
    EXPECT_NE(damaged([](auto& b) { b[10] = 0xFF; }).find("damaged"), std::string::npos);
    EXPECT_NE(damaged([](auto& b) { b[27] = 1; }).find("damaged"), std::string::npos);
}

TEST(HistoryFolderTest, FollowsXdgStateHomeWhenAbsolute) {
    const char* oldXdg = std::getenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> savedXdg =
        oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const std::optional<std::string> savedHome =
        oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    ::setenv("HOME", "/home/u", 1);
    const struct {
        const char* xdg;
        const char* want;
    } cases[] = {
        {"/s", "/s/tkmv745x/history"},
        {nullptr, "/home/u/.local/state/tkmv745x/history"},
        {"relative/state", "/home/u/.local/state/tkmv745x/history"},
        {"", "/home/u/.local/state/tkmv745x/history"},
    };
    // An absolute XDG_STATE_HOME is used as given; unset, relative or empty values all fall back
    // to HOME/.local/state.
    for (const auto& c : cases) {
        c.xdg ? ::setenv("XDG_STATE_HOME", c.xdg, 1) : ::unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(HistoryFolder(), fs::path(c.want)) << (c.xdg ? c.xdg : "(unset)");
    }
    savedXdg ? ::setenv("XDG_STATE_HOME", savedXdg->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(HistoryStoreTest, KeepsPrivateFilesNewestFirstAndSkipsDamagedOrForeignOnes) {
    HistoryStore store(folder);
    const TakeResult first = store.Take(MakeSnapshot(1, 1000, "Restore defaults (image 2)"));
    ASSERT_EQ(first.outcome, TakeResult::Outcome::Kept) << first.error;
    ASSERT_EQ(store.Take(MakeSnapshot(2, 2000, "Factory restore")).outcome,
              TakeResult::Outcome::Kept);
    Snapshot other = MakeSnapshot(3, 3000, "Store patch code");
    other.identity.product = 13;
    ASSERT_EQ(store.Take(other).outcome, TakeResult::Outcome::Kept);

    // The folders and files are the user's alone.
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    // Take creates the history folder and its parent readable only by the owner, and each snapshot
    // file with owner read and write alone.
    EXPECT_EQ(fs::status(folder.parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(first.file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    // A damaged snapshot, a foreign file, a folder and a FIFO are skipped, each with a warning.
    std::vector<std::uint8_t> damaged = EncodeSnapshot(MakeSnapshot(4, 4000));
    damaged[300] ^= 0xFF;
    // The damaged file is named like the store's own files, so its flipped byte is reported as a
    // checksum failure.
    ASSERT_EQ(WriteFileAtomically(folder / "00000000000000004000-1-00000000.snapshot", damaged),
              "");
    std::ofstream(folder / "notes.txt") << "mine";
    fs::create_directories(folder / "sub");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    // The three good snapshots come back newest first by time stamp; each of the four skipped
    // items adds one warning, and the damaged snapshot's warning comes first.
    const HistoryListing all = store.List();
    ASSERT_EQ(all.entries.size(), 3u);
    EXPECT_EQ(all.entries[0].snapshot.operation, "Store patch code");
    EXPECT_EQ(all.entries[1].snapshot.operation, "Factory restore");
    EXPECT_EQ(all.entries[2].snapshot.operation, "Restore defaults (image 2)");
    EXPECT_EQ(all.entries[2].snapshot.image, MakeSnapshot(1, 0).image);
    ASSERT_EQ(all.warnings.size(), 4u);
    EXPECT_NE(all.warnings[0].find("checksum"), std::string::npos) << all.warnings[0];

    // ListOf keeps only entries with a matching identity, so the product 13 snapshot is left out.
    const HistoryListing mine = store.ListOf(MakeSnapshot(0, 0).identity);
    ASSERT_EQ(mine.entries.size(), 2u);
    EXPECT_EQ(mine.entries[0].snapshot.operation, "Factory restore");

    // A folder that does not exist is an empty history.
    EXPECT_TRUE(HistoryStore(root / "none").List().entries.empty());
}

TEST_F(HistoryStoreTest, KeepsAnImageOnceAndOnlyTheNewestHundred) {
    HistoryStore store(folder);
    ASSERT_EQ(store.Take(MakeSnapshot(1, 1000, "A")).outcome, TakeResult::Outcome::Kept);
    // The same image of the same mouse again: kept once.
    const TakeResult same = store.Take(MakeSnapshot(1, 2000, "B"));
    // The same image for the same mouse is reported as Same and not written, even with a later
    // time and a different operation text.
    EXPECT_EQ(same.outcome, TakeResult::Outcome::Same);
    EXPECT_EQ(store.List().entries.size(), 1u);
    // The same image of another mouse, or after a different one, is kept again.
    Snapshot other = MakeSnapshot(1, 3000);
    other.identity.vendorId = 1;
    EXPECT_EQ(store.Take(other).outcome, TakeResult::Outcome::Kept);
    // The comparison is with the latest snapshot: image 1 for the default mouse, taken right after
    // the other mouse's image 1, is kept again.
    EXPECT_EQ(store.Take(MakeSnapshot(1, 4000)).outcome, TakeResult::Outcome::Kept);
    EXPECT_EQ(store.List().entries.size(), 3u);

    std::ofstream(folder / "keep.txt") << "not ours";
    // 120 more takes pass kKeepSnapshots; the survivors run from time 10'119 down to 10'020, which
    // is 100 entries, while keep.txt stays.
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(store.Take(MakeSnapshot(static_cast<std::uint8_t>(10 + i), 10'000 + i)).outcome,
                  TakeResult::Outcome::Kept);
    }
    const HistoryListing all = store.List();
    ASSERT_EQ(all.entries.size(), kKeepSnapshots);
    EXPECT_EQ(all.entries.front().snapshot.timeMicros, 10'119);
    EXPECT_EQ(all.entries.back().snapshot.timeMicros, 10'020);
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));  // only snapshot files are pruned
}

TEST_F(HistoryStoreTest, AnUnwritableFolderKeepsNothingAndSaysWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    HistoryStore store(folder);
    ASSERT_EQ(store.Take(MakeSnapshot(1, 1000)).outcome, TakeResult::Outcome::Kept);
    // With write permission removed the next Take fails; permission is restored before the checks,
    // so a failed check still leaves a folder the fixture can delete.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const TakeResult r = store.Take(MakeSnapshot(2, 2000));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(r.outcome, TakeResult::Outcome::NotKept);
    EXPECT_NE(r.error.find(folder.string()), std::string::npos) << r.error;
    EXPECT_EQ(store.List().entries.size(), 1u);
}

TEST_F(HistoryStoreTest, AFullDiskKeepsNothingAndSaysWhy) {
    HistoryStore store(folder);
    ASSERT_EQ(store.Take(MakeSnapshot(1, 1000)).outcome, TakeResult::Outcome::Kept);
    // A file size limit below a snapshot's size fails its write as a full disk does (EFBIG
    // instead of ENOSPC), in a child so that the limit stays there.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const TakeResult r = store.Take(MakeSnapshot(2, 2000));
        ::_exit(r.outcome == TakeResult::Outcome::NotKept && !r.error.empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFEXITED rules out death by a signal; exit status 0 means Take returned NotKept with an
    // error text.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Nothing half-written is left, and the earlier snapshot is there.
    EXPECT_EQ(FileNames().size(), 1u);
    EXPECT_EQ(store.List().entries.size(), 1u);

    // A history folder that cannot be made: the same.
    std::ofstream(root / "blocked") << "x";
    // A regular file named blocked stands where a folder must be made, so creating the history
    // folder fails and the error names the path.
    const TakeResult r = HistoryStore(root / "blocked" / "history").Take(MakeSnapshot(2, 2000));
    EXPECT_EQ(r.outcome, TakeResult::Outcome::NotKept);
    EXPECT_NE(r.error.find("blocked"), std::string::npos) << r.error;
}

TEST_F(HistoryStoreTest, TwoWritersAtOnceKeepEverySnapshot) {
    HistoryStore store(folder, 1000);
    ASSERT_EQ(store.Take(MakeSnapshot(0, 1)).outcome, TakeResult::Outcome::Kept);
    const pid_t child = ::fork();
    if (child == 0) {
        HistoryStore mine(folder, 1000);
        // Both processes stamp every snapshot 5000, so two files can only get distinct names
        // through something besides the time.
        for (int i = 1; i <= 50; ++i) mine.Take(MakeSnapshot(static_cast<std::uint8_t>(i), 5000));
        ::_exit(0);
    }
    for (int i = 0; i < 50; ++i) {
        store.Take(MakeSnapshot(static_cast<std::uint8_t>(100 + i), 5000));
    }
    ::waitpid(child, nullptr, 0);
    // Same time stamps, different processes: no name was taken twice, no snapshot was lost.
    const HistoryListing all = store.List();
    EXPECT_TRUE(all.warnings.empty());
    std::set<std::uint8_t> fills;
    for (const auto& e : all.entries) fills.insert(e.snapshot.image[0]);
    // Fills 0, 1 to 50 from the child and 100 to 149 from the parent are all distinct, so 1 + 50 +
    // 50 = 101 proves no snapshot was lost or treated as Same.
    EXPECT_EQ(fills.size(), 101u);
}

TEST_F(HistoryStoreTest, AKilledWriterLeavesTheOldOrTheNewFileAndNoLeftovers) {
    HistoryStore store(folder);
    ASSERT_EQ(store.Take(MakeSnapshot(1, 1000)).outcome, TakeResult::Outcome::Kept);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            HistoryStore writer(folder);
            for (std::uint8_t i = 0;; ++i) writer.Take(MakeSnapshot(i, 2000 + i));
        }
        ::usleep(static_cast<useconds_t>(500 + 600 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Whatever the moment: every snapshot file is whole (nothing damaged to skip).
        const HistoryListing all = store.List();
        // No warnings means no file left by the killed writer was read as a damaged snapshot; one
        // entry over kKeepSnapshots is allowed.
        EXPECT_TRUE(all.warnings.empty()) << all.warnings.front();
        EXPECT_FALSE(all.entries.empty());
        EXPECT_LE(all.entries.size(), kKeepSnapshots + 1);
        // The next snapshot removes what the killed writer left half-made.
        ASSERT_TRUE(store.Take(MakeSnapshot(200, 9'000'000 + round)).ok());
        // Checks every entry in the folder after the parent's own Take, so no temporary file left
        // by the kill survives it.
        for (const std::string& name : FileNames()) {
            EXPECT_EQ(name.find(kTempInfix), std::string::npos) << name;
        }
    }
}

}  // namespace
}  // namespace tkmv
