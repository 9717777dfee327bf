// Command line of the window program and the backend it selects.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "app/app_options.h"
#include "device/clock.h"

namespace tkmv {
namespace {

// Each case gives the arguments, then the expected virtualMouse, eepromFile, trace and whether an
// error is reported. An error is checked only as a non-empty message, not by its text.
TEST(AppOptions, ParsesTheCommandLine) {
    struct Case {
        QStringList args;
        bool virtualMouse;
        std::string eeprom;
        std::optional<std::string> trace;
        bool error;
    };
    // "--virtual=" turns the virtual mouse on but still fails for the empty file name. "--trace="
    // and "--trace ''" store an empty trace yet fail. A bare "--trace" with nothing after it fails
    // and leaves trace unset, so an unset and an empty trace stay apart.
    const Case cases[] = {
        {{}, false, "", std::nullopt, false},
        {{"--virtual"}, true, "", std::nullopt, false},
        {{"--virtual=m.bin"}, true, "m.bin", std::nullopt, false},
        {{"--virtual="}, true, "", std::nullopt, true},
        {{"--trace", "t.txt"}, false, "", "t.txt", false},
        {{"--virtual", "--trace=t.txt"}, true, "", "t.txt", false},
        {{"--trace"}, false, "", std::nullopt, true},
        {{"--trace="}, false, "", "", true},
        {{"--trace", ""}, false, "", "", true},
        {{"--bogus"}, false, "", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const AppOptions o = ParseAppOptions(c.args);
        // The joined arguments label every failed expectation, so a failure names the case it came
        // from.
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(o.virtualMouse, c.virtualMouse) << what;
        EXPECT_EQ(o.eepromFile, c.eeprom) << what;
        EXPECT_EQ(o.trace, c.trace) << what;
        EXPECT_EQ(!o.error.empty(), c.error) << what;
    }
    // Only the flag that was given is set: "--virtual" alone leaves version false.
    EXPECT_TRUE(ParseAppOptions({"--help"}).help);
    EXPECT_TRUE(ParseAppOptions({"--version"}).version);
    EXPECT_FALSE(ParseAppOptions({"--virtual"}).version);
}

TEST(AppOptions, TheTraceRecordsReportsAndAnUnusableTraceStopsTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeClock clock;
    std::unique_ptr<VirtualMouseFirmware> firmware;
    std::string error;

    // The trace file lies in the temporary folder, so the test leaves nothing behind.
    AppOptions o = ParseAppOptions({"--virtual", "--trace", dir.filePath("t.txt")});
    auto backend = MakeBackend(o, clock, firmware, &error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_NE(firmware, nullptr);
    // The same eight-byte report goes as a feature report to every interface the backend lists.
    // The trace is then expected to hold its first two bytes as the hex text "40 0D".
    std::array<std::uint8_t, 8> report{0x40, 0x0D, 0, 0, 0, 0, 0, 0};
    for (const HidInterfaceInfo& d : backend->Enumerate()) {
        if (auto h = backend->Open(d.path, HidAccess::None)) h->SetFeature(report);
    }
    // The backend is destroyed before the file is read, so the check sees what the trace holds
    // once it has been closed.
    backend.reset();
    QFile trace(dir.filePath("t.txt"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("40 0D"));

    // The trace's folder does not exist, so MakeBackend fails and names the trace in its error. It
    // also sets firmware back to null, though the earlier call had filled it: a failed make leaves
    // no virtual mouse behind.
    o = ParseAppOptions({"--virtual", "--trace", dir.filePath("no/such/dir/t.txt")});
    EXPECT_EQ(MakeBackend(o, clock, firmware, &error), nullptr);
    EXPECT_NE(error.find("trace"), std::string::npos) << error;
    EXPECT_EQ(firmware, nullptr);
}

TEST(AppOptions, AnUnusableEepromFileStopsTheProgramBeforeTheWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case needs a path that cannot hold an image. These are a folder, a device, a 4096-byte
    // file (larger than the 2048-byte image written below) and a file whose parent folders are
    // missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QFile large(dir.filePath("large.bin"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(4096, '\0'));
    large.close();
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {dir.filePath("folder"), "is a folder"},
        {QStringLiteral("/dev/zero"), "is a device"},
        {dir.filePath("large.bin"), "larger than an EEPROM image"},
        {dir.filePath("no/such/folder/m.bin"), "No such file or directory"},
    };
    FakeClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::unique_ptr<VirtualMouseFirmware> firmware;
        std::string error;
        // "--virtual=PATH" is the only way the EEPROM file is given here. Each failure must come
        // from MakeBackend, before any window exists.
        const AppOptions o = ParseAppOptions({"--virtual=" + c.path});
        EXPECT_EQ(MakeBackend(o, clock, firmware, &error), nullptr);
        EXPECT_EQ(firmware, nullptr);
        // The missing-folder case expects the system's own text for a missing path.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A usable file that does not exist yet is made by the first save.
    std::unique_ptr<VirtualMouseFirmware> firmware;
    std::string error;
    // new.bin does not exist yet, and that is no error. MakeBackend accepts it, and the file
    // appears only at FlushBackingFile.
    const AppOptions o = ParseAppOptions({"--virtual=" + dir.filePath("new.bin")});
    auto backend = MakeBackend(o, clock, firmware, &error);
    ASSERT_NE(backend, nullptr) << error;
    firmware->SetEeprom(std::vector<std::uint8_t>(2048, 0x33));
    // An empty string means the flush succeeded. The file then holds exactly the 2048 bytes that
    // were set.
    EXPECT_EQ(firmware->FlushBackingFile(), "");
    EXPECT_EQ(QFileInfo(dir.filePath("new.bin")).size(), 2048);
}

}  // namespace
}  // namespace tkmv
