/*
 * Tests how DeviceLink finds the mouse. OpenDevice picks a HID interface by vendor, product and
 * feature-report length, then tests its command and data paths. ReadDevInfo checks the
 * device-information answer and identity block against the configured pairs. DevTimerTimer polls
 * the count of openable devices to notice arrivals and removals. The backend holds the virtual
 * mouse plus any interfaces a test adds, and the recording host shows which window events each
 * path raises.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "device_fixture.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;

// An extra interface with other IDs, never taken for the mouse, used only to change the count the
// poll sees.
const HidInterfaceInfo kKeyboard{"virtual:keyboard", 0x1234, 0x0001, 0, 8};

class DiscoveryTest : public DeviceTest {
  protected:
    // Events raised when the mouse is gone: menus hidden, the no-mouse and removal notices, pages
    // covered, then one message joining two text keys with two carriage returns.
    std::vector<std::string> LostSequence() const {
        return {"HideAllMenus", "NoMouse", "MouseRemoved", "ShowDisableAll",
                "Message <Str100>\r\r<Str101>"};
    }
};

// Opening sends the device-information command and fetches its answer, testing both paths;
// acceptance still waits for ReadDevInfo.
TEST_F(DiscoveryTest, OpenDeviceTestsTheCommandAndDataPaths) {
    ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
    EXPECT_THAT(Wire(), ElementsAre("S 40 0D 00 00 00 00 00 00", "G 41 21 3A C0 08 00 00 00"));
    EXPECT_TRUE(link.HandlesOpen());
    ASSERT_NE(link.ReadHandle(), nullptr);
    EXPECT_EQ(link.ReadHandle()->Info().path, VirtualMouseBackend::kVendorPath);
    EXPECT_EQ(link.FeatureReportLength(), 8);
    EXPECT_EQ(link.InputReportLength(), 4);
    EXPECT_EQ(link.ConnectedVendorId(), 0xD1E4);
    EXPECT_FALSE(link.Accepted());
}

TEST_F(DiscoveryTest, LastQualifyingInterfaceWins) {
    backend.AddOtherDevice({"virtual:second-vendor", 0xD1E4, 0x4A62, 8, 4});
    ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
    EXPECT_EQ(link.ReadHandle()->Info().path, "virtual:second-vendor");
    // The second interface refuses both path tests, so the mouse's handles stay in use.
    EXPECT_TRUE(link.HandlesOpen());
}

TEST_F(DiscoveryTest, InterfacesThatDoNotQualify) {
    struct Case {
        const char* name;
        std::uint16_t featureLength;
        std::uint16_t vid, pid;
    };
    for (const Case& c :
         {Case{"feature length 64", 64, 0xD1E4, 0x4A62}, Case{"other product", 8, 0xD1E4, 0x4A63},
          Case{"other vendor", 8, 0xD1E5, 0x4A62}}) {
        SCOPED_TRACE(c.name);
        // The feature-length case changes the mouse's interface, and the ID cases ask for IDs the
        // mouse lacks; either way no interface qualifies, so no handle opens and no report is
        // sent.
        VirtualMouseFaults faults;
        faults.featureReportLength = c.featureLength;
        mouse.SetFaults(faults);
        mouse.ClearReports();
        EXPECT_FALSE(link.OpenDevice(c.vid, c.pid));
        EXPECT_FALSE(link.CommandHandleOpen());
        EXPECT_EQ(link.ReadHandle(), nullptr);
        EXPECT_TRUE(mouse.Reports().empty());
    }
}

// With read-write access refused, OpenDevice still succeeds and the command and data handles open;
// only the read handle is missing.
TEST_F(DiscoveryTest, RefusedReadAccessLeavesOnlyTheReadHandleInvalid) {
    backend.SetRefuseReadWrite(true);
    ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
    EXPECT_EQ(link.ReadHandle(), nullptr);
    EXPECT_TRUE(link.HandlesOpen());
}

// One ReadDevInfo scenario: the answer and identity bytes the mouse gives, the second pair and
// memory type in the config, and the expected events, acceptance and reported memory type.
struct InfoCase {
    const char* name;
    std::array<std::uint8_t, 7> answer;
    std::optional<std::array<std::uint8_t, 2>> identity;
    int revManu, revProd;
    std::string memType;
    std::vector<std::string> events;
    bool accepted;
    std::string devMemType;
};

TEST_F(DiscoveryTest, ReadDevInfoAcceptsOrRefuses) {
    const std::array<std::uint8_t, 7> good = VirtualMouseFirmware::kDeviceInfo;
    // Answers with 0x41 first or 0xC1 third raise no event and leave the memory type empty; the
    // "Flash" config raises a message and NoMouse even though the mouse reports "I2C".
    const std::vector<InfoCase> cases = {
        {"default pair",
         good,
         std::nullopt,
         0,
         0,
         "I2C",
         {"Identity 18 52", "MouseAccepted"},
         true,
         "I2C"},
        {"second pair from the options",
         good,
         std::array<std::uint8_t, 2>{0x05, 0x06},
         5,
         6,
         "I2C",
         {"Identity 5 6", "MouseAccepted"},
         true,
         "I2C"},
        {"zero pair with options as shipped",
         good,
         std::array<std::uint8_t, 2>{0, 0},
         0,
         0,
         "I2C",
         {"Identity 0 0", "MouseAccepted"},
         true,
         "I2C"},
        {"other pair refused",
         good,
         std::array<std::uint8_t, 2>{0x55, 0x66},
         0,
         0,
         "I2C",
         {"Identity 85 102", "DevTimer off", "RefusedBox <Str107>", "DevTimer on"},
         false,
         "I2C"},
        {"answer 41 3A C0 ignored",
         {0x41, 0x3A, 0xC0, 0, 0, 0, 0},
         std::nullopt,
         0,
         0,
         "I2C",
         {},
         false,
         ""},
        {"answer 20 3A C1 ignored",
         {0x20, 0x3A, 0xC1, 0, 0, 0, 0},
         std::nullopt,
         0,
         0,
         "I2C",
         {},
         false,
         ""},
        {"flash default image",
         good,
         std::nullopt,
         0,
         0,
         "Flash",
         {"Message <Str102>", "NoMouse"},
         false,
         "I2C"},
    };
    // Each case copies the current config and changes only the second pair and memory type;
    // clearing the device memory type keeps a previous case's value from showing through.
    // "Identity 18 52" is kManu 0x12 and kProd 0x34 in decimal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualMouseFaults faults;
        faults.deviceInfo = c.answer;
        faults.identity = c.identity;
        mouse.SetFaults(faults);
        DeviceLinkConfig config = link.Config();
        config.revManuId = c.revManu;
        config.revProdId = c.revProd;
        config.memType = c.memType;
        link.Configure(config);
        link.SetDevMemType("");
        Open();
        link.ReadDevInfo();
        EXPECT_EQ(host.Events(), c.events);
        EXPECT_EQ(link.Accepted(), c.accepted);
        EXPECT_EQ(link.DevMemType(), c.devMemType);
        EXPECT_TRUE(link.HandlesOpen());  // a refused mouse keeps its handles
        // Even the refused case ends with the poll timer on, since it is turned off around the
        // refusal box and back on after.
        EXPECT_TRUE(link.DevTimerEnabled());
    }
}

// The 12-byte identity read at 484 adds a set and two fetches to the open's two reports, five in
// all, with no overlay.
TEST_F(DiscoveryTest, ReadDevInfoReadsTheIdentityBlockWithoutOverlay) {
    Open();
    link.ReadDevInfo();
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 5u);
    EXPECT_EQ(wire[0], "S 40 0D 00 00 00 00 00 00");
    EXPECT_EQ(wire[2], "S 40 09 01 E4 00 0C 00 00");
    EXPECT_EQ(host.overlayShows, 0);
}

// The first poll finds and accepts the mouse without sleeping, and the present count becomes 2
// with only the virtual mouse attached.
TEST_F(DiscoveryTest, FirstPollFindsAndReadsTheMouse) {
    link.DevTimerTimer();
    // The mouse answers at once: the arrival wait is not sat out.
    EXPECT_TRUE(clock.Sleeps().empty());
    EXPECT_THAT(host.Events(), ElementsAre("Identity 18 52", "MouseAccepted"));
    EXPECT_EQ(link.DevicePresentCount(), 2);
    EXPECT_TRUE(link.Accepted());
    EXPECT_FALSE(link.PollBusy());

    // Nothing changed: the next poll does nothing.
    host.calls.clear();
    mouse.ClearReports();
    link.DevTimerTimer();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(mouse.Reports().empty());
}

// A rise in the count, even from a device that is not the mouse, reads the mouse again; the count
// goes from 2 to 3.
TEST_F(DiscoveryTest, AnotherDeviceArrivingReadsTheMouseAgain) {
    link.DevTimerTimer();
    host.calls.clear();
    backend.AddOtherDevice(kKeyboard);
    link.DevTimerTimer();
    EXPECT_THAT(host.Events(), ElementsAre("Identity 18 52", "MouseAccepted"));
    EXPECT_EQ(link.DevicePresentCount(), 3);
}

// A fall in the count while the mouse still answers raises no events, keeps the handles and brings
// the count back to 2.
TEST_F(DiscoveryTest, AnotherDeviceLeavingKeepsTheMouse) {
    backend.AddOtherDevice(kKeyboard);
    link.DevTimerTimer();
    ASSERT_TRUE(link.Accepted());
    host.calls.clear();
    backend.RemoveOtherDevice(kKeyboard.path);
    link.DevTimerTimer();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(link.HandlesOpen());
    EXPECT_TRUE(link.Accepted());
    EXPECT_EQ(link.DevicePresentCount(), 2);
}

// After Unplug the handles close, the vendor ID reads 0, the memory type empties and the count is
// 1, the keyboard alone.
TEST_F(DiscoveryTest, MouseLeavingPutsTheWindowIntoTheNoDeviceState) {
    backend.AddOtherDevice(kKeyboard);
    link.DevTimerTimer();
    host.calls.clear();
    mouse.Unplug();
    link.DevTimerTimer();
    EXPECT_EQ(host.Events(), LostSequence());
    EXPECT_FALSE(link.CommandHandleOpen());
    EXPECT_FALSE(link.DataHandleOpen());
    EXPECT_EQ(link.ReadHandle(), nullptr);
    EXPECT_EQ(link.ConnectedVendorId(), 0);
    EXPECT_EQ(link.DevMemType(), "");
    EXPECT_EQ(link.DevicePresentCount(), 1);

    // Back again: an arrival.
    host.calls.clear();
    mouse.Plug();
    link.DevTimerTimer();
    EXPECT_THAT(host.Events(), ElementsAre("Identity 18 52", "MouseAccepted"));
}

// The count changes but the mouse cannot be opened, so the poll raises the same lost sequence.
TEST_F(DiscoveryTest, ArrivalWithoutTheMouseShowsTheNoDeviceState) {
    mouse.Unplug();
    backend.AddOtherDevice(kKeyboard);
    link.DevTimerTimer();
    EXPECT_EQ(host.Events(), LostSequence());
    EXPECT_EQ(link.DevicePresentCount(), 1);
}

// A backend whose counts follow a script (a device still enumerating).
class ScriptedBackend : public VirtualMouseBackend {
  public:
    using VirtualMouseBackend::VirtualMouseBackend;
    // Consumed front to back, one per CountOpenable call; once empty, the virtual backend's own
    // count is returned.
    std::deque<int> counts;
    int CountOpenable() override {
        if (counts.empty()) return VirtualMouseBackend::CountOpenable();
        const int c = counts.front();
        counts.pop_front();
        return c;
    }
};

// With only the last round reading 2,2 the count stays 0. With rounds two and four reading 2,2 it
// becomes 2. With early rounds at 1,1 it still becomes 3, the first count of the fifth round.
TEST(PollAgreementTest, ChangeNeedsTwoAgreeingRounds) {
    struct Case {
        const char* name;
        std::vector<int> counts;  // ten counts: five rounds of two
        int expected;
    };
    const std::vector<Case> cases = {
        {"four rounds disagree", {2, 3, 2, 3, 2, 3, 2, 3, 2, 2}, 0},
        {"two rounds agree", {2, 3, 2, 2, 2, 3, 2, 2, 2, 3}, 2},
        {"current count is the first count of the last round", {1, 1, 1, 1, 2, 3, 2, 3, 3, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        VirtualMouseFirmware mouse(clock);
        ScriptedBackend backend(mouse);
        NullDeviceEvents events;
        // A fresh, unconfigured link with NullDeviceEvents, so only the kept count is checked; it
        // starts at 0.
        DeviceLink link(backend, events, clock);
        backend.counts.assign(c.counts.begin(), c.counts.end());
        link.DevTimerTimer();
        EXPECT_EQ(link.DevicePresentCount(), c.expected);
    }
}

// Fetches fail until 300 ms, so the arrival wait runs wait steps. At the first step a nested poll
// sees PollBusy and sends no report, and the poll finishes at most one kArrivalRetry past 300 ms.
TEST_F(DiscoveryTest, PollTickDuringTheArrivalWaitIsTurnedAway) {
    // The mouse's data path answers only 300 ms after the arrival, so the poll waits.
    VirtualMouseFaults late;
    late.failAllFetches = true;
    mouse.SetFaults(late);
    const auto start = clock.Now();
    int nested = 0;
    host.onProcess = [&] {
        if (nested++ == 0) {
            EXPECT_TRUE(link.PollBusy());
            const auto before = mouse.Reports().size();
            link.DevTimerTimer();
            EXPECT_EQ(mouse.Reports().size(), before);
        }
        // Clears the faults once the fake clock passes 300 ms, so the next data-path test
        // succeeds.
        if (clock.Now() - start >= Clock::Duration{300}) mouse.SetFaults({});
    };
    link.DevTimerTimer();
    EXPECT_THAT(host.Events(), ElementsAre("Identity 18 52", "MouseAccepted"));
    EXPECT_GE(clock.Now() - start, Clock::Duration{300});
    EXPECT_LE(clock.Now() - start, Clock::Duration{300} + DeviceLink::kArrivalRetry);
}

// ReFindDev reopens and reads the mouse; after Unplug it raises the lost sequence and closes the
// command handle.
TEST_F(DiscoveryTest, ReFindDev) {
    ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
    host.calls.clear();
    link.ReFindDev();
    EXPECT_THAT(host.Events(), ElementsAre("Identity 18 52", "MouseAccepted"));

    host.calls.clear();
    mouse.Unplug();
    link.ReFindDev();
    EXPECT_EQ(host.Events(), LostSequence());
    EXPECT_FALSE(link.CommandHandleOpen());
}

}  // namespace
}  // namespace tkmv::testing
