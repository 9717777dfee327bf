// Files tkmvctl shares with other runs and the window (the macro library), and the files it only
// reads (a macro's lines, a patch code file, a batch script): two runs lose nothing, and a file
// that is no file, endless or too large is refused at once with exit code 5.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "cli/script.h"
#include "cli/tkmvctl_fixture.h"
#include "engineer/engineer_editor.h"
#include "macros/macro_lines.h"

namespace tkmv::cli {
namespace {

using ::testing::HasSubstr;

class SharedFilesTest : public TkmvctlTest {
  protected:
    int Lib(std::vector<std::string> args) {
        args.insert(args.begin(), {"--library", File("lib.bin"), "library"});
        return Ctl(args);
    }
    std::vector<std::string> Names() {
        EXPECT_EQ(Lib({"list"}), kExitOk) << err.str();
        std::vector<std::string> names;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) names.push_back(line);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs `args` in a child process; its exit code.
    template <class Body>
    pid_t Child(Body body) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::ostringstream quiet;
            env.out = env.err = &quiet;
            ::_exit(body());
        }
        return child;
    }
    static int ExitOf(pid_t child) {
        int status = -1;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(SharedFilesTest, TwoRunsOnOneMacroLibraryKeepEveryNameAddedAndRemoved) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Lib({"new", "d" + std::to_string(i)}), kExitOk);
    // Each adds its own names and removes its own half of the old ones, at the same time.
    auto run = [&](const std::string& prefix, int firstOld) {
        return Child([&, prefix, firstOld] {
            for (int i = 0; i < 4; ++i) {
                if (Lib({"new", prefix + std::to_string(i)}) != kExitOk) return 1;
                if (Lib({"delete", "d" + std::to_string(firstOld + i)}) != kExitOk) return 2;
            }
            return 0;
        });
    };
    const pid_t a = run("a", 0);
    const pid_t b = run("b", 4);
    EXPECT_EQ(ExitOf(a), 0);
    EXPECT_EQ(ExitOf(b), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3"}));
}

TEST_F(SharedFilesTest, ALibraryThatCannotBeSavedIsAFileFailure) {
    ASSERT_EQ(Lib({"new", "Run"}), kExitOk);
    // The disk takes no more (a file size limit stands in for a full disk: the write fails
    // part-way as it would there).
    const pid_t child = Child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        return Lib({"new", "Walk"});
    });
    EXPECT_EQ(ExitOf(child), kExitBadFile);
    EXPECT_EQ(Names(), std::vector<std::string>{"Run"});
    // A library file that cannot be loaded is never overwritten: also a file failure.
    WriteBytes(File("lib.bin"), std::vector<std::uint8_t>(10, 0));
    EXPECT_EQ(Lib({"new", "Walk"}), kExitBadFile);
    EXPECT_EQ(std::filesystem::file_size(File("lib.bin")), 10u);
}

TEST_F(SharedFilesTest, InputFilesThatAreNoFilesOrTooLargeAreRefusedAtOnce) {
    ASSERT_EQ(Lib({"new", "Run"}), kExitOk);
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    WriteBytes(File("large-lines"), std::vector<std::uint8_t>(kMaxMacroLinesFile + 1, '#'));
    WriteBytes(File("large-script"), std::vector<std::uint8_t>(kMaxScriptSize + 1, '#'));
    std::string lines;
    for (std::size_t i = 0; i <= kMaxScriptLines; ++i) lines += "# a comment\n";
    WriteBytes(File("long-script"), std::vector<std::uint8_t>(lines.begin(), lines.end()));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases{
        {{"library", "set", "Run", File("folder")}, "is a folder"},
        {{"library", "set", "Run", "/dev/zero"}, "is a device"},
        {{"library", "set", "Run", File("fifo")}, "is a FIFO"},
        {{"library", "set", "Run", File("large-lines")}, "larger than"},
        {{"patch", File("folder")}, "is a folder"},
        {{"patch", "/dev/zero"}, "is a device"},
        {{"patch", File("fifo")}, "is a FIFO"},
        {{"batch", File("folder")}, "is a folder"},
        {{"batch", "/dev/zero"}, "is a device"},
        {{"batch", File("fifo")}, "is a FIFO"},
        {{"batch", File("large-script")}, "larger than"},
        {{"batch", File("long-script")}, "more than 10000 lines"},
    };
    mouse.SetRestartDelay(Clock::Duration{0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        std::vector<std::string> args{"--library", File("lib.bin")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Ctl(args), kExitBadFile);
        EXPECT_THAT(err.str(), HasSubstr(c.says));
        EXPECT_EQ(mouse.RestartCount(), 0);  // no patch code was stored
    }
    // A script on standard input has the same limits.
    for (const std::string& script : {std::string(kMaxScriptSize + 1, ' '), lines}) {
        std::istringstream in(script);
        env.in = &in;
        EXPECT_EQ(Ctl({"batch", "-"}), kExitBadFile);
        EXPECT_THAT(err.str(), HasSubstr("cannot read the script"));
    }
    std::istringstream fine("# nothing to do\n");
    env.in = &fine;
    EXPECT_EQ(Ctl({"batch", "-"}), kExitOk) << err.str();
}

}  // namespace
}  // namespace tkmv::cli
