// The files around a tkmvctl run: the virtual mouse's EEPROM file (refused when unusable, kept
// up to date, never claimed saved when it is not) and the report trace.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "cli/tkmvctl.h"
#include "tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

class HostFilesTest : public TkmvctlTest {
  protected:
    // Runs tkmvctl --virtual=FILE ARGS on a mouse of the tool's own, as a new process would.
    int Fresh(const std::string& eeprom, std::vector<std::string> args) {
        out.str("");
        err.str("");
        env.virtualMouse = nullptr;
        args.insert(args.begin(), "--virtual=" + eeprom);
        const int code = cli::Run(args, env);
        env.virtualMouse = &mouse;
        return code;
    }
};

TEST_F(HostFilesTest, AReportRateChangeLastsOverTheRestartAndTheNextRun) {
    const std::string eeprom = File("mouse.eeprom");
    ASSERT_EQ(Fresh(eeprom, {"get", "RepRate"}), kExitOk) << err.str();
    ASSERT_NE(out.str(), "2\n");
    ASSERT_EQ(Fresh(eeprom, {"set", "RepRate", "2"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "RepRate = 2\n");
    ASSERT_EQ(Fresh(eeprom, {"get", "RepRate"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "2\n");
}

TEST_F(HostFilesTest, BatchRegisterEditThenVendorSectionWriteKeepsTheRegisterInEeprom) {
    const std::string eeprom = File("mouse.eeprom");
    const std::string script = File("script.txt");
    std::ofstream(script) << "set Avg_lb 5a\nset ComboKey1 0E000000\n";
    ASSERT_EQ(Fresh(eeprom, {"batch", script}), kExitOk) << err.str();
    ASSERT_EQ(Fresh(eeprom, {"get", "Avg_lb"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "5A\n");
    ASSERT_EQ(Fresh(eeprom, {"get", "ComboKey1"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "0E000000\n");
}

TEST_F(HostFilesTest, UnusableEepromFilesAreRefusedBeforeAnythingIsSent) {
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    WriteBytes(File("large"), std::vector<std::uint8_t>(2049, 0));
    WriteBytes(File("short"), std::vector<std::uint8_t>(10, 0));
    WriteBytes(File("unreadable"), std::vector<std::uint8_t>(2048, 0));
    ::chmod(File("unreadable").c_str(), 0);
    WriteBytes(File("readonly"), std::vector<std::uint8_t>(2048, 0xFF));
    ::chmod(File("readonly").c_str(), 0444);
    const bool root = ::geteuid() == 0;  // reads and writes whatever the permissions say
    struct Case {
        std::string path, message;
        bool skipForRoot = false;
    };
    const std::vector<Case> cases{
        {File("folder"), "is a folder"},
        {File("fifo"), "is a FIFO"},
        {"/dev/null", "is a device"},
        {"/dev/zero", "is a device"},
        {File("large"), "larger than an EEPROM image"},
        {File("short"), "holds 10 bytes"},
        {File("unreadable"), "Permission denied", true},
        {File("readonly"), "Permission denied", true},
        {File("no/such/folder/m.eeprom"), "No such file or directory"},
        {"/proc/tkmv-test.eeprom", "m.eeprom"},
    };
    for (const Case& c : cases) {
        if (c.skipForRoot && root) continue;
        SCOPED_TRACE(c.path);
        out.str("");
        err.str("");
        mouse.ClearReports();
        EXPECT_EQ(cli::Run({"--virtual=" + c.path, "info"}, env), kExitBadFile);
        EXPECT_NE(err.str().find("cannot use the EEPROM file"), std::string::npos) << err.str();
        if (c.path.rfind("/proc/", 0) != 0) {
            EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        }
        EXPECT_TRUE(mouse.Reports().empty());
    }
    EXPECT_EQ(std::filesystem::file_size(File("large")), 2049u);
    EXPECT_EQ(std::filesystem::file_size(File("short")), 10u);
}

TEST_F(HostFilesTest, ASaveThatFailsLaterIsAnErrorNotASuccess) {
    const auto folder = dir / "gone";
    std::filesystem::create_directories(folder);
    const std::string eeprom = (folder / "mouse.eeprom").string();
    // The folder vanishes while the mouse restarts after the rate change.
    clock.SetSleepHook([&](Clock::TimePoint) { std::filesystem::remove_all(folder); });
    const int code = Fresh(eeprom, {"set", "RepRate", "2"});
    clock.SetSleepHook(nullptr);
    EXPECT_EQ(code, kExitBadFile);
    EXPECT_NE(err.str().find("does not hold the changes"), std::string::npos) << err.str();
}

// Two runs at once on one EEPROM file, as two shells would start them: the second waits for the
// first and starts from what it saved, so neither change is lost.
TEST_F(HostFilesTest, TwoRunsOnOneEepromFileKeepBothChanges) {
    const std::string eeprom = File("shared.eeprom");
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        std::filesystem::remove(eeprom);
        const std::string value = std::to_string(20 + trial);  // hexadecimal digits
        const char* fields[] = {"Avg_lb_lq", "Avg_hb_lq"};
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            if (children[i] == 0) {
                std::ostringstream quiet;
                env.out = env.err = &quiet;
                env.virtualMouse = nullptr;
                ::_exit(cli::Run({"--virtual=" + eeprom, "set", fields[i], value}, env));
            }
        }
        for (pid_t child : children) {
            int status = -1;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitOk) << status;
        }
        for (const char* field : fields) {
            ASSERT_EQ(Fresh(eeprom, {"get", field}), kExitOk) << err.str();
            EXPECT_EQ(out.str(), value + "\n") << field;
        }
    }
}

TEST_F(HostFilesTest, TheTraceNeedsANameAndAFailedTraceIsAnError) {
    EXPECT_EQ(Ctl({"--trace", "", "info"}), kExitUsage);
    EXPECT_EQ(Ctl({"--trace=", "info"}), kExitUsage);
    EXPECT_TRUE(mouse.Reports().empty());
    ASSERT_EQ(::access("/dev/full", W_OK), 0);
    EXPECT_EQ(Ctl({"--trace", "/dev/full", "info"}), kExitBadFile);
    EXPECT_NE(err.str().find("the report trace is incomplete"), std::string::npos) << err.str();
}

TEST_F(HostFilesTest, AnUnplugDuringTheDeviceInformationIsAnIoFailure) {
    // Reports 2 and 3: the device information command and its answer.
    for (long at : {2L, 3L}) {
        SCOPED_TRACE(at);
        VirtualMouseFaults vanish;
        vanish.disappearAtReport = at;
        mouse.SetFaults(vanish);
        EXPECT_EQ(Ctl({"info"}), kExitDeviceIo);
        EXPECT_NE(err.str().find("device I/O failure"), std::string::npos) << err.str();
        mouse.Plug();
        mouse.SetFaults({});
    }
}

}  // namespace
}  // namespace tkmv::cli

namespace tkmv::cli {
namespace {

// Every write sequence, unplugged at each of its reports, and a mouse that stops answering:
// always an I/O failure (exit 1) with a message, never a success, another code or a hang.
class FaultsAtEveryStepTest : public TkmvctlTest {};

TEST_F(FaultsAtEveryStepTest, UnplugAtEveryReportOfEveryWriteSequence) {
    const std::vector<std::vector<std::string>> commands{
        {"set", "StepTime", "20"},            // a single field
        {"set", "Profile2Key3", "02001500"},  // the profile sections
        {"set", "ComboKey1", "0E000000"},     // the vendor section, then the profiles
        {"set", "ProdID", "255"},             // the identity store
        {"set", "RepRate", "2"},              // the restart and the new search and read
        {"reset", "2"},                       // a reset to defaults
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[1]);
        const ImageBytes before = mouse.Eeprom();
        ASSERT_EQ(Ctl(command), kExitOk) << err.str();
        const std::size_t reports = mouse.Reports().size() - kConnectReports;
        for (std::size_t at = 0; at < reports; ++at) {
            mouse.SetEeprom(before);
            VirtualMouseFaults vanish;
            vanish.disappearAtReport = static_cast<long>(kConnectReports + at);
            mouse.SetFaults(vanish);
            const int code = Ctl(command);
            EXPECT_EQ(code, kExitDeviceIo) << "unplugged at report " << at << ": " << err.str();
            EXPECT_NE(err.str(), "") << at;
            mouse.Plug();
            mouse.SetFaults({});
        }
        mouse.SetEeprom(before);
    }
}

TEST_F(FaultsAtEveryStepTest, UnplugAtEveryReportOfTheConnection) {
    for (std::size_t at = 0; at < kConnectReports; ++at) {
        VirtualMouseFaults vanish;
        vanish.disappearAtReport = static_cast<long>(at);
        mouse.SetFaults(vanish);
        const int code = Ctl({"get", "StepTime"});
        EXPECT_TRUE(code == kExitDeviceIo || code == kExitNoMouse)
            << "unplugged at report " << at << ": exit " << code << " " << err.str();
        EXPECT_EQ(out.str(), "") << at;
        mouse.Plug();
        mouse.SetFaults({});
    }
}

TEST_F(FaultsAtEveryStepTest, AMouseThatStopsAnsweringIsAnErrorInBoundedTime) {
    env.featureTimeout = std::chrono::milliseconds(50);
    const struct {
        std::vector<std::string> command;
        std::size_t at;  // the report that never returns, counted from the start
    } cases[] = {
        {{"info"}, 3},                                 // the device information's answer
        {{"get", "StepTime"}, kConnectReports - 100},  // a fetch of the whole read
        {{"set", "Profile2Key3", "02001500"}, kConnectReports + 5},
        {{"set", "ComboKey1", "0E000000"}, kConnectReports + 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command[0] + " " + std::to_string(c.at));
        VirtualMouseFaults hang;
        hang.hangAtReport = static_cast<long>(c.at);
        mouse.SetFaults(hang);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Ctl(c.command), kExitDeviceIo) << err.str();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(err.str().find("device I/O failure"), std::string::npos) << err.str();
        mouse.ReleaseHungReports();
        mouse.SetFaults({});
    }
}

}  // namespace
}  // namespace tkmv::cli
