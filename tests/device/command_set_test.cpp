/*
 * Checks the bytes DeviceLink puts on the wire for each command against a virtual mouse. The
 * fixture renders each report as an "S" set or "G" fetch string, and the tests also count the
 * loading-overlay steps each operation raises. Block transfers are split into pieces: three bytes
 * per working-memory report and seven per EEPROM data report. A short last piece keeps the stale
 * bytes of the piece before it. Further tests cover refused commands and failed fetches, a link
 * with no handles, and the restart-then-find sequence of ResetAndReFind timed on the fake clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;

class CommandSetTest : public DeviceTest {};

// One table row: the operation to run, the reports it must produce in order, and how many overlay
// shows and hides it must raise.
struct SingleCase {
    const char* name;
    std::function<bool(DeviceLink&)> op;
    // Descriptions in the fixture's Describe format; fetch lines appear only where the operation
    // reads an answer back.
    std::vector<std::string> wire;
    int overlayShows;
    int overlayHides;
};

TEST_F(CommandSetTest, SingleReportOperationsSendExactBytes) {
    const std::vector<SingleCase> cases = {
        {"WriteWorking one byte at 4",
         [](DeviceLink& l) { return l.WriteWorking(4, 0x5A, 0, 0, 1); },
         {"S 40 05 00 04 5A 00 00 01"},
         1,
         1},
        {"WriteWorking4",
         [](DeviceLink& l) { return l.WriteWorking4(10, 1, 2, 3, 4); },
         {"S 40 05 01 0A 01 02 03 04"},
         1,
         1},
        {"WriteRegister",
         [](DeviceLink& l) { return l.WriteRegister(0x7241, 0x01); },
         {"S 40 01 72 41 01 00 00 00"},
         0,
         0},
        {"ReadRegister",
         [](DeviceLink& l) { return l.ReadRegister(0x7241) == 0x01; },
         {"S 40 02 72 41 00 01 00 00", "G 41 01 00 00 00 00 00 00"},
         0,
         0},
        {"SendCommand device information",
         [](DeviceLink& l) { return l.SendCommand(kCmdDeviceInfo); },
         {"S 40 0D 00 00 00 00 00 00"},
         0,
         0},
        {"ReadWorkingBlock of the user section",
         [](DeviceLink& l) {
             // 28 bytes come back as four fetches of seven, matching the four G lines; at offset
             // 164 the pattern gives (164 * 7 + 3) mod 256 = 0x7F as the first byte.
             std::array<std::uint8_t, 28> out{};
             return l.ReadWorkingBlock(164, out);
         },
         {"S 40 06 00 A4 00 1C 00 00", "G 41 7F 86 8D 94 9B A2 A9", "G 41 B0 B7 BE C5 CC D3 DA",
          "G 41 E1 E8 EF F6 FD 04 0B", "G 41 12 19 20 27 2E 35 3C"},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Open clears the reports and calls but not these counters, so each case resets them to
        // count only its own operation.
        host.overlayShows = host.overlayHides = 0;
        EXPECT_TRUE(c.op(link));
        EXPECT_EQ(Wire(), c.wire);
        EXPECT_EQ(host.overlayShows, c.overlayShows);
        EXPECT_EQ(host.overlayHides, c.overlayHides);
    }
}

TEST_F(CommandSetTest, WriteRegisterReachesTheRegisterSpaceAndReadsBack) {
    Open();
    ASSERT_TRUE(link.WriteRegister(0x7242, 0x06));
    EXPECT_EQ(mouse.Register(0x7242), 0x06);
    EXPECT_EQ(link.ReadRegister(0x7242), 0x06);
}

TEST_F(CommandSetTest, ReadEepromOfTheIdentityBlockKeepsSevenAndFiveBytes) {
    Open();
    std::array<std::uint8_t, 12> out{};
    ASSERT_TRUE(link.ReadEeprom(484, out));
    const auto image = PatternImage();
    EXPECT_TRUE(std::equal(out.begin(), out.end(), image.begin() + 484));
    const auto wire = Wire();
    // Twelve bytes at 484 (sent as 01 E4, length 0C) arrive as a fetch of seven and a fetch of
    // five, so one set and two fetches; the identity read raises no overlay.
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire[0], "S 40 09 01 E4 00 0C 00 00");
    EXPECT_EQ(host.overlayShows, 0);
}

// 164 bytes go out three per report: 54 full pieces cover bytes 0..161 and a 55th carries 162 and
// 163, with one overlay show per report and no hide.
TEST_F(CommandSetTest, VendorSectionBlockWriteSends55ReportsWithStagingBytes) {
    Open();
    std::array<std::uint8_t, 164> data;
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(link.WriteWorkingBlock(0, data));
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 55u);
    // Each report holds the start address, three data bytes and the count of valid bytes; here
    // address 0, bytes 0..2, count 3.
    EXPECT_EQ(wire[0], "S 40 05 00 00 00 01 02 03");
    // The short last piece carries 162, 163 and keeps the third byte of the piece before.
    EXPECT_EQ(wire[54], "S 40 05 00 A2 A2 A3 A1 02");
    EXPECT_EQ(host.overlayShows, 55);
    EXPECT_EQ(host.overlayHides, 0);
    const auto working = mouse.Working();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), working.begin()));
}

// A lone byte has no piece before it, so the two unused slots carry 0xFF and the count byte is 1.
TEST_F(CommandSetTest, OnePieceBlockWriteStagesFF) {
    Open();
    const std::array<std::uint8_t, 1> data{0xAA};
    ASSERT_TRUE(link.WriteWorkingBlock(7, data));
    EXPECT_THAT(Wire(), ElementsAre("S 40 05 00 07 AA FF FF 01"));
}

TEST_F(CommandSetTest, BlockWriteAddressWrapsAt256) {
    Open();
    std::array<std::uint8_t, 6> data{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(link.WriteWorkingBlock(254, data));
    // The one-byte address wraps: the second piece starts at 254 + 3 = 257, which is sent as 0x01.
    EXPECT_THAT(Wire(), ElementsAre("S 40 05 00 FE 01 02 03 03", "S 40 05 00 01 04 05 06 03"));
}

TEST_F(CommandSetTest, WholeImageEepromWrite) {
    Open();
    std::array<std::uint8_t, 2048> data;
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(255 - i % 251);
    ASSERT_TRUE(link.WriteEeprom(0, data));
    const auto wire = Wire();
    // One command report announcing address 0 and length 0x0800, then ceil(2048 / 7) = 293 data
    // reports of seven bytes each, 294 reports in all.
    ASSERT_EQ(wire.size(), 294u);
    EXPECT_EQ(wire[0], "S 40 07 00 00 08 00 00 00");
    // Last piece: bytes 2044..2047, then bytes 2041..2043 of the piece before.
    const std::array<std::uint8_t, 8> last{0x41,       data[2044], data[2045], data[2046],
                                           data[2047], data[2041], data[2042], data[2043]};
    EXPECT_EQ(wire[293], "S " + Hex(last));
    // Overlay shows count the 293 data reports only, not the command report that opens the write.
    EXPECT_EQ(host.overlayShows, 293);
    EXPECT_EQ(host.overlayHides, 0);
    EXPECT_EQ(mouse.Eeprom(), data);
}

TEST_F(CommandSetTest, ProfileSectionsEepromWriteIs21DataReports) {
    Open();
    std::vector<std::uint8_t> data(147, 0x11);
    ASSERT_TRUE(link.WriteEeprom(192, data));
    const auto wire = Wire();
    // 147 bytes at 192 (C0, length 93) fill exactly 21 reports of seven; with the command report
    // that makes 22.
    ASSERT_EQ(wire.size(), 22u);
    EXPECT_EQ(wire[0], "S 40 07 00 C0 00 93 00 00");
}

TEST_F(CommandSetTest, RefusedCommandsAndFailedFetches) {
    Open();
    VirtualMouseFaults faults;
    // The mouse refuses only this command byte; each section below starts from a fresh
    // VirtualMouseFaults so only one fault is active at a time.
    faults.refuseCommand = kCmdReadEeprom;
    mouse.SetFaults(faults);
    std::array<std::uint8_t, 10> out;
    out.fill(0x33);
    EXPECT_FALSE(link.ReadEeprom(0, out));
    EXPECT_THAT(out, ::testing::Each(0xFF));  // filled before the command
    out.fill(0x33);
    EXPECT_FALSE(link.ReadEepromShown(0, out));
    EXPECT_THAT(out, ::testing::Each(0x33));  // left as it was

    faults = {};
    faults.refuseCommand = kCmdWriteEeprom;
    mouse.SetFaults(faults);
    // The reports of the failed reads are cleared so the count below covers only the refused
    // write.
    mouse.ClearReports();
    EXPECT_FALSE(link.WriteEeprom(0, out));
    EXPECT_EQ(Wire().size(), 1u);  // no data reports after a refused command

    // A failed fetch reads as 0xFF in its piece only.
    faults = {};
    // The second fetch fails: of 21 bytes read as three pieces of seven, bytes 7..13 read 0xFF
    // while the read as a whole still returns true.
    faults.failFetchAt = 1;
    mouse.SetFaults(faults);
    std::array<std::uint8_t, 21> read{};
    EXPECT_TRUE(link.ReadEeprom(0, read));
    const auto image = PatternImage();
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 7, image.begin()));
    EXPECT_THAT(std::span(read).subspan(7, 7), ::testing::Each(0xFF));
    EXPECT_TRUE(std::equal(read.begin() + 14, read.end(), image.begin() + 14));
}

TEST_F(CommandSetTest, InvalidDataHandleReadsFFButCommandDecides) {
    VirtualMouseFaults faults;
    // OpenDevice still succeeds with the command handle open; ReadEeprom then sends only its
    // command, no fetch, returns true and leaves every byte 0xFF.
    faults.failFetchAt = 0;  // the data path test of OpenDevice fails
    mouse.SetFaults(faults);
    ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
    EXPECT_TRUE(link.CommandHandleOpen());
    EXPECT_FALSE(link.DataHandleOpen());
    EXPECT_FALSE(link.HandlesOpen());
    mouse.ClearReports();
    std::array<std::uint8_t, 12> out{};
    EXPECT_TRUE(link.ReadEeprom(484, out));
    EXPECT_THAT(out, ::testing::Each(0xFF));
    EXPECT_THAT(Wire(), ElementsAre("S 40 09 01 E4 00 0C 00 00"));
}

// No Open here, so no handle exists: each write and read reports failure, ReadRegister and the
// fetched answer read 0xFF, and nothing reaches the mouse or the overlay.
TEST_F(CommandSetTest, WithoutHandlesNothingReachesTheMouse) {
    std::array<std::uint8_t, 8> buf{};
    const std::array<std::uint8_t, 7> data{};
    EXPECT_FALSE(link.SendCommand(kCmdDeviceInfo));
    EXPECT_FALSE(link.SendData(data));
    EXPECT_FALSE(link.WriteWorking(0, 1, 2, 3, 1));
    EXPECT_FALSE(link.WriteWorking4(0, 1, 2, 3, 4));
    EXPECT_FALSE(link.WriteWorkingBlock(0, buf));
    EXPECT_FALSE(link.ReadWorkingBlock(0, buf));
    EXPECT_FALSE(link.WriteEeprom(0, buf));
    EXPECT_FALSE(link.ReadEeprom(0, buf));
    EXPECT_FALSE(link.ReadEepromShown(0, buf));
    EXPECT_FALSE(link.WriteRegister(0, 0));
    EXPECT_EQ(link.ReadRegister(0), 0xFF);
    link.FetchAnswer();
    EXPECT_THAT(link.Answer(), ::testing::Each(0xFF));
    EXPECT_TRUE(mouse.Reports().empty());
    EXPECT_EQ(host.overlayShows, 0);
}

// ReadDevInfo first so the link starts accepted; calls, reports and recorded sleeps are then
// cleared so only what ResetAndReFind does is checked.
TEST_F(CommandSetTest, ResetAndReFindWaitsOnTheClockAndReadsTheMouseAgain) {
    Open();
    link.ReadDevInfo();
    ASSERT_TRUE(link.Accepted());
    host.calls.clear();
    mouse.ClearReports();
    clock.ClearSleeps();
    Clock::TimePoint resetAt{};
    // Stamps the fake-clock time of the first wait step at which the mouse has counted its
    // restart.
    host.onProcess = [&] {
        if (resetAt == Clock::TimePoint{} && mouse.RestartCount() == 1) resetAt = clock.Now();
    };
    const auto start = clock.Now();

    link.ResetAndReFind();

    const auto sleeps = clock.Sleeps();
    EXPECT_TRUE(
        std::all_of(sleeps.begin(), sleeps.end(), [](auto d) { return d == Clock::Duration{10}; }));
    // The restart command goes out after the first 101 steps (seen at the next step); the mouse is
    // read again as soon as it is back (after its restart delay of 1 s), not after the 16 s bound.
    EXPECT_EQ(resetAt - start, Clock::Duration{1020});
    // The restart reached the mouse at 1010 ms, so with its 1 s restart delay the link must finish
    // between 1000 ms later and one wait step beyond that.
    const auto restartedAt = start + Clock::Duration{1010};
    EXPECT_GE(clock.Now() - restartedAt, Clock::Duration{1000});
    EXPECT_LE(clock.Now() - restartedAt, Clock::Duration{1000} + DeviceLink::kWaitStep);
    // Exactly one restart, so the wait loop sends the restart command once.
    EXPECT_EQ(mouse.RestartCount(), 1);
    // On the wire: the restart, then what ReFindDev sends (open, device information, identity).
    EXPECT_THAT(Wire(), ElementsAre("S 40 0E 00 00 00 00 00 00", "S 40 0D 00 00 00 00 00 00",
                                    "G 41 21 3A C0 08 00 00 00", "S 40 0D 00 00 00 00 00 00",
                                    "G 41 21 3A C0 08 00 00 00", "S 40 09 01 E4 00 0C 00 00",
                                    ::testing::StartsWith("G 41 12 34"), ::testing::_));
    EXPECT_TRUE(link.Accepted());
    EXPECT_EQ(host.Events().back(), "MouseAccepted");
}

// Two ways ResetAndReFind ends without reading the image: the mouse stays away past the wait, or
// it returns with an identity the link refuses. In both cases the state a profile load set up is
// undone: busy flag cleared, poll timer back on with its notice last, present count reset, overlay
// hidden.
TEST_F(CommandSetTest, ResetAndReFindWithoutAReadLeavesTheBusyStateAndRestartsThePoll) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"mouse does not come back", [&] { mouse.SetRestartDelay(Clock::Duration{60'000}); }},
        {"mouse refused",
         [&] {
             VirtualMouseFaults f;
             f.identity = std::array<std::uint8_t, 2>{0x77, 0x77};
             mouse.SetFaults(f);
         }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        clock.Advance(Clock::Duration{120'000});  // any earlier restart is over
        mouse.SetFaults({});
        // Each case starts with no faults and a 2 s restart delay; the first case then lengthens
        // the delay to 60 s, beyond the 16 s bound.
        mouse.SetRestartDelay(Clock::Duration{2000});
        Open();
        // A nonzero present count, so the 0 checked below shows that ResetAndReFind resets it.
        link.SetDevicePresentCount(2);
        // What a profile load sets up before it restarts the mouse.
        link.SetDevTimerEnabled(false);
        link.SetBusyReading(true);
        arrange();
        host.calls.clear();
        host.overlayHides = 0;
        // Taken before the call so the check below shows that no image read began.
        const int reads = link.ImageReadsStarted();

        link.ResetAndReFind();

        EXPECT_EQ(link.ImageReadsStarted(), reads);
        EXPECT_FALSE(link.BusyReading());
        EXPECT_TRUE(link.DevTimerEnabled());
        EXPECT_EQ(link.DevicePresentCount(), 0);
        EXPECT_GE(host.overlayHides, 1);
        EXPECT_EQ(host.calls.back(), "DevTimer on");
    }
}

}  // namespace
}  // namespace tkmv::testing
