// tkmvctl's side of the command channel: what it does with each answer of a running program (or
// with none), against a program stand-in that answers on the channel.
#include <thread>

#include "cli/tkmvctl.h"
#include "desktop/command_channel.h"
#include "tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

class HandOverTest : public TkmvctlTest {
  protected:
    HandOverTest() {
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        socket = dir / "run" / "tkmv745x" / "command.socket";
        env.channel = socket;
    }
    // tkmvctl ARGS (on the virtual mouse of a file), with a program answering `answer` when set.
    int Run(std::vector<std::string> args, std::optional<desktop::Answer> answer) {
        out.str("");
        err.str("");
        mouse.ClearReports();
        args.insert(args.begin(), "--virtual=" + File("mouse.bin"));
        if (!answer) return cli::Run(args, env);
        desktop::CommandServer program([&](const desktop::Request& r) {
            received = r;
            return *answer;
        });
        EXPECT_EQ(program.Listen(socket), "");
        std::thread serve([&] { program.ServeOne(std::chrono::seconds(10)); });
        const int code = cli::Run(args, env);
        serve.join();
        return code;
    }

    std::filesystem::path socket;
    desktop::Request received;
};

TEST_F(HandOverTest, TkmvctlPrintsTheProgramsAnswerOrRunsTheCommandItself) {
    struct Case {
        const char* what;
        std::optional<desktop::Answer> answer;  // none: no program runs
        int code;
        std::string out, err;
        bool mouseUsed;
    };
    const std::vector<Case> cases{
        {"no program", std::nullopt, kExitOk, "profile 1 button 5 = Ctrl+Shift+A (02030400)\n", "",
         true},
        {"the program's answer", desktop::Answer{"done\n", "tkmvctl: note\n", kExitRuleRefused},
         kExitRuleRefused, "done\n", "tkmvctl: note\n", false},
        {"another mouse", desktop::Answer{"", "", desktop::kExitNotHeld}, kExitOk,
         "profile 1 button 5 = Ctrl+Shift+A (02030400)\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run({"assign", "1", "5", "Ctrl+Shift+A"}, c.answer), c.code);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_EQ(!mouse.Reports().empty(), c.mouseUsed);
    }
}

TEST_F(HandOverTest, TheRequestCarriesTheCommandLineTheScriptAndTheFolder) {
    std::istringstream script("keys 1\n");
    env.in = &script;
    ASSERT_EQ(Run({"batch", "-"}, desktop::Answer{}), kExitOk);
    EXPECT_EQ(received.args,
              (std::vector<std::string>{"--virtual=" + File("mouse.bin"), "batch", "-"}));
    EXPECT_EQ(received.script, std::optional<std::string>("keys 1\n"));
    EXPECT_EQ(received.workingDir, std::filesystem::current_path().string());

    // When the program holds another mouse, the script read from standard input still runs.
    std::istringstream again("keys 1\n");
    env.in = &again;
    ASSERT_EQ(Run({"batch", "-"}, desktop::Answer{"", "", desktop::kExitNotHeld}), kExitOk)
        << err.str();
    EXPECT_NE(out.str().find(" 5  "), std::string::npos) << out.str();
}

TEST_F(HandOverTest, CommandsThatNeedNoProgramsMouseAreNeverHandedOver) {
    bool handed = false;
    desktop::CommandServer program([&](const desktop::Request&) {
        handed = true;
        return desktop::Answer{"answered by the program\n", "", kExitOk};
    });
    ASSERT_EQ(program.Listen(socket), "");
    // Its own virtual mouse, the help, a bad command line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--virtual", "keys", "1"}, {"--help"}, {"nope"}}) {
        SCOPED_TRACE(args.back());
        out.str("");
        std::thread serve([&] { program.ServeOne(std::chrono::milliseconds(300)); });
        cli::Run(args, env);
        serve.join();
        EXPECT_FALSE(handed);
        EXPECT_EQ(out.str().find("answered by the program"), std::string::npos);
    }
}

}  // namespace
}  // namespace tkmv::cli
