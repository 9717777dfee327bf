#include "macros/library_editor.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tkmv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using O = MacroResult::Outcome;

class LibraryEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tkmv-macro-editor-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old != nullptr) oldXdg_ = old;
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (oldXdg_) {
            setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(dir_);
    }
    static Bytes Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::filesystem::path& p, const Bytes& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A loaded editor holding macros named by `names`, each with "1 A / 2 A".
    MacroLibraryEditor Loaded(std::initializer_list<const char16_t*> names) {
        MacroLibraryEditor e;
        EXPECT_EQ(e.Load(), "");
        for (const char16_t* n : names) {
            const MacroResult r = e.New(n);
            EXPECT_TRUE(r.ok());
            MacroLines lines;
            lines.Append(MacroEvent::KeyPress(0x04));
            lines.Append(MacroEvent::KeyRelease(0x04));
            EXPECT_TRUE(e.SetLines(r.selected, lines).ok());
        }
        return e;
    }
    std::filesystem::path LibraryFile() const { return dir_ / "tkmv745x" / "TKMV745x-Macro.bin"; }

    std::filesystem::path dir_;
    std::optional<std::string> oldXdg_;
};

TEST_F(LibraryEditorTest, FirstStartCreatesTheEmptyLibraryInTheDataFolder) {
    EXPECT_EQ(DefaultLibraryPath(), LibraryFile());
    MacroLibraryEditor e;
    EXPECT_EQ(e.Load(), "");
    EXPECT_TRUE(e.Writable());
    EXPECT_EQ(Read(LibraryFile()), Bytes(27200, 0));
}

TEST_F(LibraryEditorTest, AFileOfTheWrongSizeIsReportedAndNeverOverwritten) {
    std::filesystem::create_directories(LibraryFile().parent_path());
    const Bytes odd(100, 0x41);
    Write(LibraryFile(), odd);
    MacroLibraryEditor e;
    EXPECT_NE(e.Load(), "");
    EXPECT_FALSE(e.Writable());
    const MacroResult r = e.New(u"M1");
    EXPECT_EQ(r.outcome, O::Refused);
    EXPECT_EQ(Read(LibraryFile()), odd);
}

// Every change is in the file at once; a reload shows it.
TEST_F(LibraryEditorTest, ListOperationsAreSavedAtOnce) {
    MacroLibraryEditor e = Loaded({u"One", u"Two", u"Three"});
    EXPECT_EQ(e.New(u"Two").messageKey, "Str106");
    EXPECT_EQ(e.Rename(0, u"Three").messageKey, "Str106");
    EXPECT_EQ(e.New(u"").outcome, O::Ignored);
    EXPECT_EQ(e.Rename(7, u"X").outcome, O::Ignored);
    EXPECT_TRUE(e.Rename(1, u"Zwei").ok());
    const MacroResult del = e.Delete(0);
    EXPECT_TRUE(del.ok());
    EXPECT_EQ(del.selected, 0);

    MacroLibraryEditor again;
    ASSERT_EQ(again.Load(), "");
    EXPECT_EQ(again.Names(), (std::vector<std::u16string>{u"Zwei", u"Three"}));
    EXPECT_EQ(again.Library().Slot(2), LibraryRecord{});
    EXPECT_EQ(again.Lines(0).Encode(), (Bytes{0x82, 0x04, 0x02, 0x04, 0x00}));
}

// The window's list was read before another program changed the file: each change starts from
// the file as it is then, and finds its macro by name, not by the row the window shows.
TEST_F(LibraryEditorTest, ChangesStartFromWhatAnotherProgramSaved) {
    MacroLibraryEditor window = Loaded({u"One", u"Two", u"Three"});
    MacroLibraryEditor other;
    ASSERT_EQ(other.Load(), "");
    ASSERT_TRUE(other.Delete(0).ok());  // One
    ASSERT_TRUE(other.New(u"Four").ok());

    // Row 1 of the window is Two, now in the file's row 0.
    const MacroResult renamed = window.Rename(1, u"Zwei");
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed.selected, 0);
    EXPECT_EQ(window.Names(), (std::vector<std::u16string>{u"Zwei", u"Three", u"Four"}));
    EXPECT_EQ(window.New(u"Four").messageKey, "Str106");  // taken in the file meanwhile

    // A macro the other program removed is not brought back by a change of the window's.
    ASSERT_TRUE(other.Delete(1).ok());  // Three (the other's rows: Zwei, Three, Four)
    const MacroResult gone = window.SetLines(1, MacroLines{});
    EXPECT_EQ(gone.outcome, O::Refused);
    EXPECT_NE(gone.message.find("\"Three\" is no longer in the library"), std::string::npos)
        << gone.message;
    EXPECT_FALSE(gone.fileFailure);
    EXPECT_EQ(window.Names(), (std::vector<std::u16string>{u"Zwei", u"Four"}));

    MacroLibraryEditor again;
    ASSERT_EQ(again.Load(), "");
    EXPECT_EQ(again.Names(), window.Names());
}

// Without its lock (a folder where no lock file can be made) the library is still read, but not
// changed: a change would not know whether another program is changing it too.
TEST_F(LibraryEditorTest, ALibraryWhoseLockCannotBeMadeIsReadButNotChanged) {
    Loaded({u"One"});
    const std::filesystem::path lockFile = LibraryFile().parent_path() / ".TKMV745x-Macro.bin.lock";
    std::filesystem::remove(lockFile);
    std::filesystem::create_directory(lockFile);
    MacroLibraryEditor e;
    ASSERT_EQ(e.Load(), "");
    EXPECT_EQ(e.Names(), std::vector<std::u16string>{u"One"});
    const MacroResult r = e.New(u"Two");
    EXPECT_EQ(r.outcome, O::Refused);
    EXPECT_TRUE(r.fileFailure);
    EXPECT_NE(r.message.find("lock file"), std::string::npos) << r.message;
}

// A name in another case finds the macro; the same spelling wins over a twin in case, and a
// name two twins share finds neither. Only ASCII letters have a case here.
TEST_F(LibraryEditorTest, FindMatchesNamesWithoutRegardToCase) {
    const MacroLibraryEditor e = Loaded({u"Reload", u"Sniper", u"SNIPER", u"\u00dcber"});
    const struct {
        std::u16string_view name;
        int slot;
    } cases[] = {
        {u"Reload", 0},  {u"reload", 0},          {u"RELOAD", 0},         {u"Sniper", 1},
        {u"SNIPER", 2},  {u"sniper", -1},         {u"\u00dcBER", 3},      {u"\u00fcber", -1},
        {u"Jump", -1},   {u"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e.Find(c.name), c.slot) << "case " << (&c - cases);
    }
}

TEST_F(LibraryEditorTest, TheHundredthMacroIsTheLast) {
    MacroLibraryEditor e;
    ASSERT_EQ(e.Load(), "");
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(e.New(Utf8ToUtf16("M" + std::to_string(i))).ok());
    }
    EXPECT_EQ(e.New(u"More").outcome, O::Ignored);
    EXPECT_TRUE(e.Delete(99).ok());
    EXPECT_TRUE(e.New(u"More").ok());
}

TEST_F(LibraryEditorTest, SetLinesRefusesABodyOver256Bytes) {
    MacroLibraryEditor e = Loaded({u"M"});
    MacroLines lines;
    for (int i = 0; i < 86; ++i) lines.Append(MacroEvent::Delay(5));  // 258 + 1 bytes
    const Bytes before = Read(LibraryFile());
    const MacroResult r = e.SetLines(0, lines);
    EXPECT_EQ(r.messageKey, "Str103");
    EXPECT_EQ(Read(LibraryFile()), before);
}

// Export One writes the record; files that are short, foreign or named like a listed macro are
// refused and leave the library and its file as they were.
TEST_F(LibraryEditorTest, ImportsRefuseWithoutATrace) {
    MacroLibraryEditor e = Loaded({u"AB"});
    const auto one = dir_ / "one.bin";
    ASSERT_TRUE(e.ExportOne(0, one).ok());
    const Bytes record = Read(one);
    ASSERT_EQ(record.size(), 272u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 6),
              (Bytes{0x00, 0x41, 0x00, 0x42, 0x00, 0x00}));

    Bytes foreign = record;
    foreign[1] = 'X';
    std::fill(foreign.begin() + 16, foreign.end(), 0x77);  // no event codes
    Bytes noName = record;
    std::fill(noName.begin(), noName.begin() + 16, 0);
    Bytes twins = Read(LibraryFile());
    std::copy(record.begin(), record.end(), twins.begin() + 272);

    struct Case {
        std::string what;
        Bytes bytes;
        bool all;
        std::string key;
    };
    const Case cases[] = {
        {"duplicate", record, false, "Str106"},
        {"short", Bytes(record.begin(), record.begin() + 200), false, ""},
        {"long", Bytes(300, 0), false, ""},
        {"foreign", foreign, false, ""},
        {"no name", noName, false, ""},
        {"short library", Bytes(27199, 0), true, ""},
        {"twins", twins, true, ""},
    };
    const Bytes fileBefore = Read(LibraryFile());
    const MacroLibrary libBefore = e.Library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir_ / "in.bin";
        Write(path, c.bytes);
        const MacroResult r = c.all ? e.ImportAll(path) : e.ImportOne(path);
        EXPECT_EQ(r.outcome, O::Refused);
        EXPECT_EQ(r.messageKey, c.key);
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(Read(LibraryFile()), fileBefore);
        EXPECT_EQ(e.Library().ToBytes(), libBefore.ToBytes());
    }

    Bytes other = record;
    other[3] = 'C';
    Write(dir_ / "other.bin", other);
    const MacroResult r = e.ImportOne(dir_ / "other.bin");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.selected, 1);
    EXPECT_EQ(e.Names(), (std::vector<std::u16string>{u"AB", u"AC"}));

    ASSERT_TRUE(e.ExportAll(dir_ / "all.bin").ok());
    ASSERT_TRUE(e.Delete(0).ok());
    ASSERT_TRUE(e.ImportAll(dir_ / "all.bin").ok());
    EXPECT_EQ(e.Names(), (std::vector<std::u16string>{u"AB", u"AC"}));
    EXPECT_EQ(Read(LibraryFile()), Read(dir_ / "all.bin"));
}

// A save killed at any moment leaves the old file or the new one, never a torn one: children
// save different libraries and are killed at once; the file is always one of the two.
TEST_F(LibraryEditorTest, AKilledSaveLeavesTheOldOrTheNewFile) {
    MacroLibraryEditor e = Loaded({u"Old"});
    const Bytes oldBytes = Read(LibraryFile());
    ASSERT_TRUE(e.Rename(0, u"New").ok());
    const Bytes newBytes = Read(LibraryFile());
    ASSERT_TRUE(e.Rename(0, u"Old").ok());
    ASSERT_EQ(Read(LibraryFile()), oldBytes);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MacroLibraryEditor c;
            if (!c.Load().empty()) _exit(1);
            for (int i = 0;; ++i) c.Rename(0, (i % 2) != 0 ? u"Old" : u"New");
        }
        usleep(static_cast<useconds_t>(200 + 300 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const Bytes now = Read(LibraryFile());
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round;
    }
}

}  // namespace
}  // namespace tkmv
