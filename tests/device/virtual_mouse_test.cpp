/*
 * Tests the simulated mouse VirtualMouseFirmware through the DeviceTest fixture's mouse, backend,
 * link and clock: its 2048-byte EEPROM and working copy, the section checksums, feature reports
 * 0x40 and 0x41 and input reports 0x42, the timed restart, the EEPROM backing file that another
 * program may share or hold, and injected faults. A last suite puts a TimeoutBackend in front of a
 * VirtualMouseBackend to check that a report that never returns fails after the limit and kills
 * its handle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/timeout_backend.h"
#include "device_fixture.h"
#include "image/profile_file.h"

namespace tkmv::testing {
namespace {

namespace fs = std::filesystem;

// TempFile puts files in one folder per process and records it; the destructor removes every
// recorded folder, ignoring errors, so repeated entries do no harm.
class VirtualMouseTest : public DeviceTest {
  protected:
    fs::path TempFile(const std::string& name) {
        const fs::path dir = fs::temp_directory_path() / ("tkmv_vm_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        dirs.push_back(dir);
        return dir / name;
    }
    ~VirtualMouseTest() override {
        std::error_code ec;
        for (const auto& d : dirs) fs::remove_all(d, ec);
    }
    std::vector<fs::path> dirs;
};

// The EEPROM starts as the bytes handed in, cut at 2048 and filled up with 0xFF. The vendor and
// product IDs come from bytes 0 to 3, high byte first (12 34 56 78 gives 0x1234 and 0x5678), and
// an all-0xFF start gives the built-in IDs.
TEST(VirtualMouseDefaults, StartsWithTheEepromItIsHanded) {
    const std::vector<std::uint8_t> image1 = DefaultImageBytes(1);
    ASSERT_EQ(image1.size(), 2048u);
    std::vector<std::uint8_t> longer = image1;
    longer.resize(3000, 0x11);
    std::vector<std::uint8_t> shortIds{0x12, 0x34, 0x56, 0x78, 0x9A};
    const struct {
        const char* what;
        std::vector<std::uint8_t> given;
        std::uint16_t vendorId, productId;
    } cases[] = {
        {"default image 1", image1, 0xD1E4, 0x4A62},
        {"longer: its first 2048 bytes", longer, 0xD1E4, 0x4A62},
        {"short: the rest erased", shortIds, 0x1234, 0x5678},
        {"none: erased, built-in IDs",
         {},
         VirtualMouseFirmware::kDefaultVendorId,
         VirtualMouseFirmware::kDefaultProductId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        VirtualMouseFirmware mouse(clock, c.given);
        const auto eeprom = mouse.Eeprom();
        for (std::size_t i = 0; i < eeprom.size(); ++i) {
            // For the 3000-byte case only the first 2048 indexes are checked, so the extra 0x11
            // bytes must not appear.
            ASSERT_EQ(eeprom[i], i < c.given.size() ? c.given[i] : 0xFF) << i;
        }
        EXPECT_EQ(mouse.VendorId(), c.vendorId);
        EXPECT_EQ(mouse.ProductId(), c.productId);
        const auto working = mouse.Working();
        EXPECT_TRUE(std::equal(working.begin(), working.end(), eeprom.begin()));
    }
}

// Two interfaces are listed, and the second, with 8-byte feature and 4-byte input reports, carries
// the built-in IDs even though the EEPROM holds only 0xFF.
TEST_F(VirtualMouseTest, BlankEepromEnumeratesWithTheBuiltInIds) {
    std::array<std::uint8_t, 2048> blank;
    blank.fill(0xFF);
    mouse.SetEeprom(blank);
    const auto list = backend.Enumerate();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].vendorId, 0xD1E4);
    EXPECT_EQ(list[1].productId, 0x4A62);
    EXPECT_EQ(list[1].featureReportLength, 8);
    EXPECT_EQ(list[1].inputReportLength, 4);
    EXPECT_EQ(backend.CountOpenable(), 2);
}

// A report ID 0x43, a 4-byte set and a get with ID 0x40 are refused; a 0x41 set with no request
// pending succeeds and leaves the EEPROM as it was.
TEST_F(VirtualMouseTest, ReportsItDoesNotKnowAreRefused) {
    const std::array<std::uint8_t, 8> wrongId{0x43, 0, 0, 0, 0, 0, 0, 0};
    const std::array<std::uint8_t, 4> shortReport{0x40, 0x0D, 0, 0};
    std::array<std::uint8_t, 8> fetch40{0x40, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(mouse.HandleSetFeature(wrongId));
    EXPECT_FALSE(mouse.HandleSetFeature(shortReport));
    EXPECT_FALSE(mouse.HandleGetFeature(fetch40));
    // Data nobody asked for is accepted and dropped.
    const std::array<std::uint8_t, 8> stray{0x41, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(mouse.HandleSetFeature(stray));
    EXPECT_EQ(mouse.Eeprom(), PatternImage());
}

// Each report carries its 24-bit send number in bytes 1 to 3, so the record's first entry must be
// number kExtra and its last kSent - 1.
TEST_F(VirtualMouseTest, TheRecordKeepsTheNewestReports) {
    // Stray data reports numbered in bytes 1..3; the first kExtra fall out of the record.
    constexpr std::size_t kExtra = 10;
    constexpr std::size_t kSent = VirtualMouseFirmware::kReportRecordLimit + kExtra;
    for (std::size_t i = 0; i < kSent; ++i) {
        std::array<std::uint8_t, 8> report{0x41};
        report[1] = static_cast<std::uint8_t>(i >> 16);
        report[2] = static_cast<std::uint8_t>(i >> 8);
        report[3] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(mouse.HandleSetFeature(report));
    }
    auto number = [](const VirtualReport& r) {
        return std::size_t{r.bytes[1]} << 16 | std::size_t{r.bytes[2]} << 8 | r.bytes[3];
    };
    const auto reports = mouse.Reports();
    ASSERT_EQ(reports.size(), VirtualMouseFirmware::kReportRecordLimit);
    EXPECT_EQ(number(reports.front()), kExtra);
    EXPECT_EQ(number(reports.back()), kSent - 1);
}

// Working-copy byte 5 maps to register 0x70E4, and the write reaches the EEPROM too.
TEST_F(VirtualMouseTest, WorkingCopyWritesReachTheOptionRegisters) {
    Open();
    ASSERT_TRUE(link.WriteWorking(5, 0xC3, 0, 0, 1));
    EXPECT_EQ(mouse.Register(0x70E4), 0xC3);
    EXPECT_EQ(mouse.Working()[5], 0xC3);
    EXPECT_EQ(mouse.Eeprom()[5], 0xC3);  // written through
}

// The sum of a section's data bytes, as its checksum byte holds it.
std::uint8_t ChecksumOf(const std::array<std::uint8_t, 2048>& image, std::size_t start,
                        std::size_t size) {
    // The section's last byte holds the checksum, so the loop stops one byte short: for the
    // 28-byte section at 164 it sums 164 to 190, keeps the low byte and XORs it with 0x5A.
    unsigned sum = 0;
    for (std::size_t i = start; i + 1 < start + size; ++i) sum += image[i];
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

TEST_F(VirtualMouseTest, WritesThroughKeepTheSectionChecksumsValid) {
    struct Case {
        const char* what;
        std::uint8_t address;
        std::vector<std::uint8_t> bytes;
        std::size_t start, size;  // the section written into
    };
    // The sections are 0 to 163, 164 to 191, 192 to 240 and 241 to 289, each with its checksum in
    // its last byte.
    const std::vector<Case> cases{
        {"vendor byte", 5, {0x11}, 0, 164},
        {"user bytes", 165, {0x01, 0x02, 0x03}, 164, 28},
        {"profile 1 bytes", 196, {0x0A, 0x0B}, 192, 49},
        {"profile 2, inside the working copy", 250, {0x42}, 241, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        ASSERT_TRUE(link.WriteWorkingBlock(c.address, c.bytes));
        const auto eeprom = mouse.Eeprom();
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(eeprom[c.address + i], c.bytes[i]);
        EXPECT_EQ(eeprom[c.start + c.size - 1], ChecksumOf(eeprom, c.start, c.size));
        const auto working = mouse.Working();
        EXPECT_TRUE(std::equal(working.begin(), working.end(), eeprom.begin()));
    }
    // A write that carries the checksum byte stores it as sent.
    ASSERT_TRUE(link.WriteWorkingBlock(162, std::vector<std::uint8_t>{0x01, 0x77}));
    EXPECT_EQ(mouse.Eeprom()[163], 0x77);
}

// After the reset command the device is gone from Enumerate, CountOpenable and Open for the whole
// 3000-tick delay, 2999 ticks is not enough, and at return the working copy is reloaded from the
// EEPROM.
TEST_F(VirtualMouseTest, RestartLeavesTheListForItsDelayAndReloadsTheWorkingCopy) {
    Open();
    mouse.SetRestartDelay(Clock::Duration{3000});
    ASSERT_TRUE(link.WriteWorking(20, 0x99, 0, 0, 1));
    // Stored in the EEPROM only: the working copy takes it at the restart.
    ASSERT_TRUE(link.WriteEeprom(30, std::vector<std::uint8_t>{0x5D}));
    ASSERT_NE(mouse.Working()[30], 0x5D);
    // Opened before the restart so that its handle can be checked as dead afterwards.
    auto old = backend.Open(VirtualMouseBackend::kVendorPath, HidAccess::None);
    ASSERT_TRUE(link.SendCommand(kCmdReset));
    EXPECT_EQ(backend.CountOpenable(), 0);
    EXPECT_TRUE(backend.Enumerate().empty());
    EXPECT_EQ(backend.Open(VirtualMouseBackend::kVendorPath, HidAccess::None), nullptr);
    clock.Advance(Clock::Duration{2999});
    EXPECT_FALSE(mouse.Present());
    clock.Advance(Clock::Duration{1});
    EXPECT_TRUE(mouse.Present());
    EXPECT_EQ(mouse.Working()[20], 0x99);  // a working-copy write lasts over the restart
    EXPECT_EQ(mouse.Working()[30], 0x5D);
    // Handles from before the restart are dead.
    const std::array<std::uint8_t, 8> info{0x40, 0x0D, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(old->SetFeature(info));
    std::size_t length = 0;
    std::array<std::uint8_t, 4> in{};
    EXPECT_EQ(old->ReadInput(in, length), HidReadStatus::Gone);
}

// The CPI button stores its value in byte 166 and the profile button in the low nibble of byte
// 164, keeping the high nibble; the user section checksum in byte 191 is made again and three
// input reports are queued.
TEST_F(VirtualMouseTest, ButtonsStoreTheValueAndAnnounceIt) {
    mouse.PressCpiButton(0x04, 6);
    mouse.PressProfileButton(2, false);
    const auto eeprom = mouse.Eeprom();
    EXPECT_EQ(eeprom[166], 6);
    EXPECT_EQ(eeprom[164] & 0x0F, 2);
    EXPECT_EQ(eeprom[164] & 0xF0, PatternImage()[164] & 0xF0);
    unsigned sum = 0;
    for (int i = 164; i < 191; ++i) sum += eeprom[i];
    EXPECT_EQ(eeprom[191], static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A));
    EXPECT_EQ(mouse.Working()[166], 6);
    std::vector<std::array<std::uint8_t, 4>> reports;
    while (auto r = mouse.TakeInputReport()) reports.push_back(*r);
    using R = std::array<std::uint8_t, 4>;
    EXPECT_THAT(reports, ::testing::ElementsAre(R{0x42, 0, 0, 0x04}, R{0x42, 0, 0, 0x00},
                                                R{0x42, 0, 0, 0x08}));
}

// The backing file is written on each change with no .tmp file left behind, and a fresh firmware
// loading it gets the same 2048 bytes, including the 147 bytes written at 192 and the button
// value.
TEST_F(VirtualMouseTest, EepromFileLastsBetweenRuns) {
    const fs::path file = TempFile("eeprom.bin");
    ASSERT_TRUE(mouse.SetBackingFile(file.string()));
    Open();
    std::vector<std::uint8_t> data(147, 0x5C);
    ASSERT_TRUE(link.WriteEeprom(192, data));
    mouse.PressCpiButton(0x01, 4);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    FakeClock clock2;
    VirtualMouseFirmware next(clock2);
    std::string error;
    ASSERT_TRUE(next.SetBackingFile(file.string(), &error)) << error;
    EXPECT_EQ(next.Eeprom(), mouse.Eeprom());
    EXPECT_EQ(next.Eeprom()[192], 0x5C);
    EXPECT_EQ(next.Eeprom()[166], 4);
}

// Files of 0, 2047 or 2049 bytes are refused with a message naming 2048, and neither the file nor
// the EEPROM is changed; a missing file or a save into a missing folder fails too.
TEST_F(VirtualMouseTest, EepromFilesOfAnotherSizeAreRefused) {
    for (std::size_t size : {0u, 2047u, 2049u}) {
        SCOPED_TRACE(size);
        const fs::path file = TempFile("bad" + std::to_string(size));
        std::ofstream(file, std::ios::binary) << std::string(size, 'x');
        std::string error;
        EXPECT_FALSE(mouse.LoadEepromFile(file.string(), &error));
        EXPECT_THAT(error, ::testing::HasSubstr("2048"));
        EXPECT_FALSE(mouse.SetBackingFile(file.string(), &error));
        EXPECT_EQ(mouse.Eeprom(), PatternImage());
        EXPECT_EQ(fs::file_size(file), size);  // left alone
    }
    std::string error;
    EXPECT_FALSE(mouse.LoadEepromFile(TempFile("missing").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(mouse.SaveEepromFile("/nonexistent-dir/x.bin", &error));
}

// The window's mouse and another program (a tkmvctl run, here a second mouse) share one EEPROM
// file: what either saved is kept, and the window's mouse takes the other's EEPROM.
TEST_F(VirtualMouseTest, AnEepromFileChangedByAnotherProgramIsTakenNotOverwritten) {
    // Both firmwares share the file; fileBytes reads it through a third firmware so that the
    // checks see what is on disk.
    const fs::path file = TempFile("shared.eeprom");
    ASSERT_TRUE(mouse.SaveEepromFile(file.string()));
    std::vector<std::string> told;
    mouse.SetSaveFailureObserver([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(mouse.SetBackingFile(file.string()));
    FakeClock clock2;
    VirtualMouseFirmware other(clock2);
    ASSERT_TRUE(other.SetBackingFile(file.string()));
    const auto fileBytes = [&] {
        FakeClock c;
        VirtualMouseFirmware reader(c);
        EXPECT_TRUE(reader.LoadEepromFile(file.string()));
        return reader.Eeprom();
    };
    const auto userChecksumValid = [](const std::array<std::uint8_t, 2048>& e) {
        unsigned sum = 0;
        for (int i = 164; i < 191; ++i) sum += e[i];
        return e[191] == static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
    };

    // Different bytes of one section: both changes are kept, the checksum made again.
    other.PressProfileButton(2);
    // Taking the other program's changes counts as one restart of the window's mouse.
    const int restarts = mouse.RestartCount();
    mouse.PressCpiButton(0x01, 4);
    auto saved = fileBytes();
    EXPECT_EQ(saved[166], 4);
    EXPECT_EQ(saved[164] & 0x0F, 2);
    EXPECT_TRUE(userChecksumValid(saved));
    EXPECT_EQ(mouse.Eeprom(), saved);
    EXPECT_EQ(mouse.RestartCount(), restarts + 1);  // the window reads it again
    EXPECT_TRUE(told.empty());

    // Nothing changed here: the next flush takes the other's EEPROM and writes nothing.
    other.PressProfileButton(1);
    // With nothing changed locally, the flush writes nothing, returns an empty message and takes
    // the file's profile value.
    EXPECT_EQ(mouse.FlushBackingFile(), "");
    EXPECT_EQ(mouse.Eeprom()[164] & 0x0F, 1);
    EXPECT_EQ(mouse.Eeprom(), fileBytes());

    // The same byte changed by both: the file wins whole, and the window is told.
    other.PressCpiButton(0x01, 6);
    // Both changed byte 166: the file's 6 is kept over the local 2, the whole EEPROM is taken from
    // the file and the observer is told once.
    mouse.PressCpiButton(0x01, 2);
    saved = fileBytes();
    EXPECT_EQ(saved[166], 6);
    EXPECT_EQ(mouse.Eeprom(), saved);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], ::testing::HasSubstr("another program changed the same settings"));

    // A file that is no longer an EEPROM image is left for the user to look at.
    std::ofstream(file, std::ios::binary) << "not an eeprom";
    // The 13-byte file is not overwritten; the flush returns a message naming 2048.
    mouse.PressCpiButton(0x01, 3);
    EXPECT_THAT(mouse.FlushBackingFile(), ::testing::HasSubstr("2048"));
    EXPECT_EQ(fs::file_size(file), 13u);
}

// While run holds the file, another Held opener gives up after its 20 ms wait, and the window's
// mouse neither creates the file nor saves until the holder releases it.
TEST_F(VirtualMouseTest, AHeldEepromFileWaitsForItsHolder) {
    const fs::path file = TempFile("held.eeprom");
    ASSERT_TRUE(mouse.SetBackingFile(file.string()));  // the window, started first
    FakeClock clock2;
    VirtualMouseFirmware run(clock2);
    ASSERT_TRUE(
        run.SetBackingFile(file.string(), nullptr, VirtualMouseFirmware::FileSharing::Held));
    // A second run gives up after its wait, and says why.
    FakeClock clock3;
    VirtualMouseFirmware second(clock3);
    std::string error;
    EXPECT_FALSE(second.SetBackingFile(file.string(), &error,
                                       VirtualMouseFirmware::FileSharing::Held,
                                       std::chrono::milliseconds(20)));
    EXPECT_THAT(error, ::testing::HasSubstr("Another program is changing"));
    // The window's mouse leaves its save to a later flush, or reports it when it waited.
    mouse.PressCpiButton(0x01, 5);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THAT(mouse.FlushBackingFile(std::chrono::milliseconds(20)),
                ::testing::HasSubstr("Another program is changing"));
    run.ReleaseBackingFile();
    EXPECT_EQ(mouse.FlushBackingFile(), "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(
        second.SetBackingFile(file.string(), &error, VirtualMouseFirmware::FileSharing::Held))
        << error;
    EXPECT_EQ(second.Eeprom()[166], 5);
}

// A refused WriteRegister still lets WriteWorking through; identity replaces EEPROM bytes 484 and
// 485 as read, while 483 stays; disappearAtReport lets one command through, then the device
// vanishes until Plug.
TEST_F(VirtualMouseTest, InjectedFaults) {
    Open();
    VirtualMouseFaults faults;
    faults.refuseCommand = kCmdWriteRegister;
    mouse.SetFaults(faults);
    EXPECT_FALSE(link.WriteRegister(0x7241, 1));
    EXPECT_TRUE(link.WriteWorking(4, 1, 0, 0, 1));

    faults = {};
    faults.identity = std::array<std::uint8_t, 2>{0xAB, 0xCD};
    mouse.SetFaults(faults);
    std::array<std::uint8_t, 3> id{};
    ASSERT_TRUE(link.ReadEeprom(483, id));
    EXPECT_EQ(id[0], PatternImage()[483]);
    EXPECT_EQ(id[1], 0xAB);
    EXPECT_EQ(id[2], 0xCD);

    faults = {};
    faults.disappearAtReport = 1;
    mouse.SetFaults(faults);
    EXPECT_TRUE(link.SendCommand(kCmdDeviceInfo));
    EXPECT_FALSE(link.SendCommand(kCmdDeviceInfo));
    EXPECT_FALSE(mouse.Present());
    EXPECT_EQ(backend.CountOpenable(), 0);
    mouse.Plug();
    EXPECT_TRUE(mouse.Present());
}

}  // namespace
}  // namespace tkmv::testing

namespace tkmv::testing {
namespace {

// With a 50 ms limit, the hung report fails after at least that long; the handle then fails every
// call at once, reads report Gone and leaves the buffer untouched.
TEST(TimeoutBackendTest, AReportThatNeverReturnsFailsAfterTheLimitAndKillsTheHandle) {
    FakeClock clock;
    VirtualMouseFirmware mouse(clock);
    TimeoutBackend backend(std::make_unique<VirtualMouseBackend>(mouse),
                           std::chrono::milliseconds(50));
    auto handle = backend.Open(VirtualMouseBackend::kVendorPath, HidAccess::None);
    ASSERT_NE(handle, nullptr);
    VirtualMouseFaults faults;
    faults.hangAtReport = 2;
    mouse.SetFaults(faults);
    const std::array<std::uint8_t, 8> info{0x40, 0x0D, 0, 0, 0, 0, 0, 0};
    std::array<std::uint8_t, 8> answer{0x41};
    ASSERT_TRUE(handle->SetFeature(info));
    ASSERT_TRUE(handle->GetFeature(answer));
    // The first get still answers normally before the hang.
    EXPECT_EQ(answer[2], 0x3A);
    const auto start = std::chrono::steady_clock::now();
    std::array<std::uint8_t, 8> late{0x41};
    EXPECT_FALSE(handle->SetFeature(info));  // report 2 hangs
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(handle->GetFeature(late));  // dead: fails at once
    EXPECT_EQ(late[1], 0x00);
    std::size_t length = 0;
    std::array<std::uint8_t, 4> in{};
    EXPECT_EQ(handle->ReadInput(in, length), HidReadStatus::Gone);
    // The handle is destroyed while its report still hangs; ReleaseHungReports then lets the hung
    // call end, and a newly opened handle works again.
    handle.reset();  // while the report still hangs
    mouse.ReleaseHungReports();
    // A new handle works again.
    auto next = backend.Open(VirtualMouseBackend::kVendorPath, HidAccess::None);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->SetFeature(info));
}

}  // namespace
}  // namespace tkmv::testing
