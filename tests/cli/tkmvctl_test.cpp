#include "cli/tkmvctl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cli/tkmvctl_fixture.h"
#include "cli/verbs.h"
#include "device/device_fixture.h"
#include "device/device_link.h"
#include "device/report_trace.h"
#include "image/fields.h"
#include "image/profile_file.h"

namespace tkmv::cli {
namespace {

using testing::Describe;

TEST_F(TkmvctlTest, HelpDocumentsEveryCommandAndExitCode) {
    EXPECT_EQ(cli::Run({"--help"}, env), kExitOk);
    const std::string help = out.str();
    for (const char* word :
         {"list", "info", "read FILE", "load FILE", "reset 1|2|3", "get FIELD", "set FIELD VALUE",
          "watch", "--count", "--timeout", "--virtual", "--trace", "TKMV_TRACE", "keys [PROFILE]",
          "assign PROFILE BUTTON FUNCTION", "functions", "combo-option N on|off", "batch SCRIPT",
          "watch and batch cannot run"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    for (int code = 0; code <= 8; ++code) {
        EXPECT_NE(help.find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
    }
    // A page's command is listed under its own name, and no two commands share one (the
    // first would hide the other, and the built-in commands are looked up before the pages').
    std::set<std::string> names{"list",          "info",         "read",    "load",       "reset",
                                "get",           "set",          "fields",  "keys",       "assign",
                                "functions",     "combo-option", "library", "macros",     "macro",
                                "xdata",         "identity",     "usb-id",  "usb-string", "patch",
                                "factory-reset", "watch",        "batch",   "help"};
    for (const Verb& v : PageVerbs()) {
        EXPECT_TRUE(names.insert(v.name).second) << v.name;
        const bool listed = help.find("\n  " + v.name + " ") != std::string::npos ||
                            help.find("\n  " + v.name + "\n") != std::string::npos;
        EXPECT_TRUE(listed) << v.name;
    }
}

// Every table's command is looked up by its name alone: two of one name would hide the second.
// Each runs one way (on the session or without one), and its --help lines begin with its name.
TEST_F(TkmvctlTest, EveryCommandOfEveryTableHasItsOwnNameARunAndHelp) {
    std::set<std::string> names{"batch", "help"};
    for (const Verb& v : AllVerbs()) {
        EXPECT_TRUE(names.insert(v.name).second) << v.name;
        EXPECT_TRUE(v.check) << v.name;
        EXPECT_NE(v.run == nullptr, v.runAlone == nullptr) << v.name;
        EXPECT_EQ(v.help.rfind("  " + v.name, 0), 0u) << v.name;
        EXPECT_TRUE(!v.help.empty() && v.help.back() == '\n') << v.name;
    }
}

// The manual page generator and the package check read the version from this one line.
TEST_F(TkmvctlTest, VersionIsOneLineOfNameAndNumber) {
    EXPECT_NE(HelpText().find("\n  --version "), std::string::npos);
    EXPECT_EQ(cli::Run({"--version"}, env), kExitOk);
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("tkmvctl [0-9]+(\\.[0-9]+)+\n")))
        << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST_F(TkmvctlTest, RefusalsHaveTheirOwnExitCodesAndSendNothing) {
    ImageBytes image{};
    ASSERT_TRUE(LoadDefaultImage(1, image).ok());
    WriteBytes(File("short.bin"), std::span(image).first(1000));
    ImageBytes badMark = image;
    badMark[495] = 0x12;
    WriteBytes(File("badmark.bin"), badMark);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {{}, kExitUsage, "no command"},
        {{"frobnicate"}, kExitUsage, "unknown command"},
        {{"reset", "4"}, kExitOutOfRange, "default image 4 is out of range (1..3)"},
        {{"watch", "--count", "x"}, kExitUsage, "--count"},
        {{"get", "NoSuchField"}, kExitUnknownField, "unknown field"},
        {{"set", "MemTypeMark", "0"}, kExitUnknownField, "read-only"},
        {{"set", "StepTime", "256"}, kExitOutOfRange, "0..255"},
        {{"set", "CurrentCPI", "8"}, kExitOutOfRange, "0..7"},
        {{"set", "CPI1", "12"}, kExitOutOfRange, "0..11"},
        {{"set", "XOffset1", "-129"}, kExitOutOfRange, "-128..127"},
        {{"set", "Avg_lb", "1FF"}, kExitOutOfRange, "FF"},
        {{"set", "USBDesc", "seventeen chars.."}, kExitOutOfRange, "16"},
        {{"set", "Profile1Key1", "0101000"}, kExitUsage, "8 hexadecimal"},
        {{"load", File("short.bin")}, kExitBadFile, "1000 bytes"},
        {{"load", File("badmark.bin")}, kExitBadFile, "Loading .bin is error!"},
        {{"load", File("missing.bin")}, kExitBadFile, "Cannot open"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ctl(c.args), c.code) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(mouse.Reports().empty()) << c.message;
    }
    EXPECT_EQ(mouse.Eeprom(), image);
}

TEST_F(TkmvctlTest, MouseTroublesHaveTheirOwnExitCodes) {
    // No mouse.
    mouse.Unplug();
    EXPECT_EQ(Ctl({"info"}), kExitNoMouse);
    EXPECT_NE(err.str().find("no mouse found"), std::string::npos);
    mouse.Plug();

    // Identity refused: info tells so, get and set refuse, nothing is written.
    VirtualMouseFaults refused;
    refused.identity = std::array<std::uint8_t, 2>{0x01, 0x02};
    mouse.SetFaults(refused);
    EXPECT_EQ(Ctl({"info"}), kExitRefused);
    EXPECT_NE(out.str().find("status         refused"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("manufacturer 1, product 2"), std::string::npos) << out.str();
    EXPECT_EQ(Ctl({"set", "StepTime", "3"}), kExitRefused);
    for (const auto& r : mouse.Reports()) EXPECT_NE(r.bytes[1], kCmdWriteWorking);

    // Not a TKMV745x answer to the device information.
    VirtualMouseFaults alien;
    alien.deviceInfo = std::array<std::uint8_t, 7>{0x41, 0x3A, 0xC0, 0, 0, 0, 0};
    mouse.SetFaults(alien);
    EXPECT_EQ(Ctl({"get", "StepTime"}), kExitRefused);

    // The mouse vanishes during the read: no file, an I/O failure.
    VirtualMouseFaults vanish;
    vanish.disappearAtReport = 150;
    mouse.SetFaults(vanish);
    EXPECT_EQ(Ctl({"read", File("partial.bin")}), kExitDeviceIo);
    EXPECT_FALSE(std::filesystem::exists(File("partial.bin")));
    mouse.Plug();
    mouse.SetFaults({});

    // ... or during the whole-image write of a load.
    ImageBytes image = mouse.Eeprom();
    image[1800] ^= 0xFF;
    WriteBytes(File("image.bin"), image);
    VirtualMouseFaults vanishLate;
    vanishLate.disappearAtReport = kConnectReports + 100;
    mouse.SetFaults(vanishLate);
    EXPECT_EQ(Ctl({"load", File("image.bin")}), kExitDeviceIo);
    EXPECT_NE(err.str().find("lost during the image write"), std::string::npos) << err.str();
    // The loss message is the first language's text; its empty second line is not a key name.
    EXPECT_NE(err.str().find("Waiting to reconnect device"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("Str101"), std::string::npos) << err.str();
}

TEST_F(TkmvctlTest, SetWritesTheWayTheFieldsEditorDoes) {
    struct Case {
        std::string field, value;
        std::vector<std::string> first;  // the reports after the connection, from the start
        std::size_t total;
    };
    const std::vector<Case> cases{
        {"StepTime", "20", {"S 40 05 00 38 14 00 00 01"}, 1},
        {"UpperTime", "300", {"S 40 05 00 36 01 2C 00 02"}, 1},
        {"XOffset1", "-1", {"S 40 05 00 AB FF 00 00 01"}, 1},
        {"Avg_lb", "7f", {"S 40 05 00 0C 7F 00 00 01"}, 1},
        {"Profile2Key3", "02001500", {"S 40 07 00 C0 00 93 00 00"}, 1 + 21 + 1 + 4 + 2},
        {"ComboKey1", "0E000000", {"S 40 05 00 00 D1 E4 4A 03"}, 55 + 29},
        {"Fire1Count", "3", {"S 40 07 00 C0 00 93 00 00"}, 1 + 21 + 3 + 1 + 4 + 2},
        {"ProdID", "255", {"S 40 07 01 E4 00 0C 00 00"}, 3},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl({"set", c.field, c.value}), kExitOk) << c.field << err.str();
        const auto wire = WireAfterConnect();
        ASSERT_EQ(wire.size(), c.total) << c.field;
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(wire[i], c.first[i]) << c.field;
        EXPECT_NE(out.str().find(c.field + " = "), std::string::npos) << out.str();
    }
    // The stores reached the EEPROM: a later run reads them back.
    ASSERT_EQ(Ctl({"get", "Profile2Key3"}), kExitOk);
    EXPECT_EQ(out.str(), "02001500\n");
    ASSERT_EQ(Ctl({"get", "Fire1Count"}), kExitOk);
    EXPECT_EQ(out.str(), "3\n");
}

TEST_F(TkmvctlTest, ReadLoadAndResetRoundTrip) {
    const std::string saved = File("saved.bin");
    ASSERT_EQ(Ctl({"read", saved}), kExitOk) << err.str();
    ImageBytes original = mouse.Eeprom();
    ImageBytes file{};
    ASSERT_TRUE(ReadProfileFile(saved, file).ok());
    EXPECT_EQ(file, original);

    ASSERT_EQ(Ctl({"reset", "2"}), kExitOk) << err.str();
    ImageBytes two{};
    ASSERT_TRUE(LoadDefaultImage(2, two).ok());
    EXPECT_EQ(mouse.Eeprom(), two);
    EXPECT_EQ(mouse.RestartCount(), 1);

    ASSERT_EQ(Ctl({"load", saved}), kExitOk) << err.str();
    EXPECT_EQ(mouse.Eeprom(), original);
    EXPECT_EQ(mouse.RestartCount(), 2);
}

TEST_F(TkmvctlTest, AVirtualEepromFileKeepsItsStateBetweenRuns) {
    const std::string eeprom = File("mouse.eeprom");
    {
        FakeClock c;
        VirtualMouseFirmware first(c, DefaultImageBytes());
        env.virtualMouse = &first;
        ASSERT_EQ(cli::Run({"--virtual=" + eeprom, "set", "Profile1Key2", "02000400"}, env),
                  kExitOk)
            << err.str();
    }
    ASSERT_TRUE(std::filesystem::exists(eeprom));
    env.virtualMouse = nullptr;  // a mouse of the tool's own
    out.str("");
    ASSERT_EQ(cli::Run({"--virtual=" + eeprom, "get", "Profile1Key2"}, env), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "02000400\n");

    // A file of the wrong size is refused and left alone.
    WriteBytes(File("bad.eeprom"), std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(cli::Run({"--virtual=" + File("bad.eeprom"), "info"}, env), kExitBadFile);
    EXPECT_EQ(std::filesystem::file_size(File("bad.eeprom")), 100u);
}

TEST_F(TkmvctlTest, ListAndTrace) {
    const std::string trace = File("list.trace");
    ASSERT_EQ(Ctl({"--trace", trace, "info"}), kExitOk);
    std::string error;
    const auto records = ReadTrace(trace, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GE(records.size(), kConnectReports);
    EXPECT_EQ(DescribeTraceRecord(records[2]), "out set-feature 40 0D 00 00 00 00 00 00 ok");

    ASSERT_EQ(Ctl({"list"}), kExitOk);
    EXPECT_NE(out.str().find(std::string(VirtualMouseBackend::kVendorPath) +
                             "  D1E4:4A62  feature 8  input 4"),
              std::string::npos)
        << out.str();
}

TEST_F(TkmvctlTest, WatchPrintsOneLinePerStatusEvent) {
    // Pressed before the tool starts: the reports wait in the mouse's queue.
    mouse.PressCpiButton(0x01, 3);
    mouse.PressProfileButton(1);
    std::thread guard([this] {
        for (int i = 0; i < 500 && !stop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    const int code = Ctl({"watch", "--count", "2"});
    const bool timedOut = stop.exchange(true);
    guard.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(code, kExitOk);
    EXPECT_EQ(out.str(), "cpi 4\nprofile 2\n");
}

TEST_F(TkmvctlTest, WatchTakesUpTheMouseLeavingAndComingBackWithoutWaitingForThePoll) {
    // The fake clock stands still, so the 3.5 s poll never comes: only the announcements of the
    // mouse's own watch (and the listener finding its handle gone) can run the poll.
    std::thread plugger([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        mouse.Unplug();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mouse.Plug();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        stop = true;
    });
    EXPECT_EQ(Ctl({"watch"}), kExitOk);
    plugger.join();
    EXPECT_NE(err.str().find("Waiting to reconnect device"), std::string::npos) << err.str();
    // Read when the tool started, and again when the mouse came back.
    int wholeReads = 0;
    for (const VirtualReport& r : mouse.Reports()) {
        const std::array<std::uint8_t, 6> read{0x40, 0x09, 0x00, 0x00, 0x08, 0x00};
        if (r.kind == VirtualReport::Kind::SetFeature &&
            std::equal(read.begin(), read.end(), r.bytes.begin())) {
            ++wholeReads;
        }
    }
    EXPECT_EQ(wholeReads, 2);
}

TEST_F(TkmvctlTest, WatchEndsWhenStopped) {
    stop = false;
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    EXPECT_EQ(Ctl({"watch"}), kExitOk);
    stopper.join();
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace tkmv::cli
