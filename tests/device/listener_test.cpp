/*
 * Tests TPrimeThread, the listener thread that reads input reports from the link's read handle of
 * an accepted mouse. Reports are queued on the virtual mouse. The listener counts them in
 * ReportsSeen and queues refreshes, which DrainRefreshes carries out on the test thread as host
 * calls such as "Cpi 5" or "Profile 2". The notify callback given to the listener counts
 * notifications and wakes WaitForReports. Wire() records the reports exchanged with the mouse, so
 * tests can check which EEPROM byte a refresh fetched and when it did so.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "device/prime_thread.h"
#include "device_fixture.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;

// Upper bound for waiting on the listener thread; reached only when something hangs.
constexpr auto kPatience = std::chrono::seconds(10);

class ListenerTest : public DeviceTest {
  protected:
    ListenerTest()
        : listener(link, clock, [this] {
              std::lock_guard lock(mutex);
              ++notified;
              cv.notify_all();
          }) {}

    void SetUp() override {
        link.ReFindDev();  // accepted: DevMemType "I2C", read handle open
        ASSERT_TRUE(link.Accepted());
        listener.Start();
        // Cleared after Start, so each test sees only its own calls, reports and sleeps.
        host.calls.clear();
        mouse.ClearReports();
        clock.ClearSleeps();
    }

    // Waits until the listener has handled `count` input reports in all.
    void WaitForReports(std::uint64_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // The loop checks ReportsSeen, not notified, so a notification missed between the check
        // and the wait costs at most one 2 ms wait.
        while (listener.ReportsSeen() < count) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "listener did not read";
            std::unique_lock lock(mutex);
            cv.wait_for(lock, std::chrono::milliseconds(2));
        }
    }

    void Queue(std::initializer_list<std::uint8_t> codes) {
        // Each code goes in the fourth byte of an input report with ID 0x42, as the cpi, prof and
        // rel reports below do.
        for (std::uint8_t code : codes) mouse.QueueInputReport({0x42, 0x00, 0x00, code});
    }

    std::vector<std::string> Refreshes() const {
        std::vector<std::string> out;
        // rfind(prefix, 0) == 0 keeps only calls that start with "Cpi" or "Profile".
        for (const auto& c : host.calls) {
            if (c.rfind("Cpi", 0) == 0 || c.rfind("Profile", 0) == 0) out.push_back(c);
        }
        return out;
    }

    std::mutex mutex;
    std::condition_variable cv;
    int notified = 0;
    TPrimeThread listener;
};

TEST_F(ListenerTest, EventOrders) {
    struct Case {
        const char* name;
        std::vector<std::array<std::uint8_t, 4>> reports;
        std::vector<std::string> refreshes;
        std::size_t waits;
        bool profilePending;
    };
    const std::array<std::uint8_t, 4> cpi1{0x42, 0, 0, 0x01}, cpi2{0x42, 0, 0, 0x02},
        cpi3{0x42, 0, 0, 0x04}, prof{0x42, 0, 0, 0x08}, rel{0x42, 0, 0, 0x00},
        other{0x42, 0, 0, 0x10}, pointer{0x01, 0, 0, 0x00};
    // Distinct CPI codes each give one refresh and one 200 ms sleep before the release; a repeated
    // code counts once. A profile code waits for the release. Unknown codes and reports with ID
    // 0x01 give nothing.
    const std::vector<Case> cases = {
        {"CPI then release", {cpi1, rel}, {"Cpi 5"}, 1, false},
        {"CPI 1, CPI 3, profile, release",
         {cpi1, cpi3, prof, rel},
         {"Cpi 5", "Cpi 5", "Profile 2"},
         3,
         false},
        {"all three CPI kinds once each",
         {cpi3, cpi2, cpi1, rel},
         {"Cpi 5", "Cpi 5", "Cpi 5"},
         3,
         false},
        {"repeated CPI kind counts once", {cpi2, cpi2, rel}, {"Cpi 5"}, 1, false},
        {"profile without release waits", {prof}, {}, 0, true},
        {"release alone", {rel}, {}, 0, false},
        {"unknown code ignored", {other, rel}, {}, 0, false},
        {"normal mouse report ignored", {pointer}, {}, 0, false},
    };
    std::array<std::uint8_t, 2048> image = PatternImage();
    // Refreshes show byte 166 as the CPI value and the low nibble of byte 164 as the profile, so
    // here "Cpi 5" and "Profile 2"; the high nibble of 164 is kept.
    image[166] = 5;
    image[164] = (image[164] & 0xF0) | 2;
    mouse.SetEeprom(image);
    std::uint64_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        clock.ClearSleeps();
        for (const auto& r : c.reports) mouse.QueueInputReport(r);
        // ReportsSeen never resets, so the total grows across cases.
        seen += c.reports.size();
        WaitForReports(seen);
        listener.DrainRefreshes();
        EXPECT_EQ(Refreshes(), c.refreshes);
        EXPECT_EQ(clock.Sleeps(), std::vector<Clock::Duration>(c.waits, Clock::Duration{200}));
        EXPECT_EQ(listener.PendingFlags().profile, c.profilePending);
        if (c.profilePending) {  // finish it for the next case
            Queue({0x00});
            WaitForReports(++seen);
            listener.DrainRefreshes();
        }
    }
}

TEST_F(ListenerTest, RefreshReadsTheOneChangedByteFromTheEeprom) {
    // Queues a press and a release, two input reports.
    mouse.PressCpiButton(0x01, 3);
    WaitForReports(2);
    EXPECT_EQ(listener.DrainRefreshes(), 1);
    EXPECT_THAT(Refreshes(), ElementsAre("Cpi 3"));
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 4u);  // two input reports, the command and one fetch
    // The command asks for one byte at 0xA6, which is 166; the fetch that follows is the G report
    // with ID 0x41.
    EXPECT_EQ(wire[2], "S 40 09 00 A6 00 01 00 00");
    EXPECT_EQ(wire[3].substr(0, 7), "G 41 03");

    mouse.PressProfileButton(1);
    WaitForReports(4);
    listener.DrainRefreshes();
    EXPECT_THAT(Refreshes(), ElementsAre("Cpi 3", "Profile 1"));
    // Entries 4 and 5 are the profile press and release, and entry 6 asks for the byte at 0xA4,
    // which is 164.
    EXPECT_EQ(Wire()[6], "S 40 09 00 A4 00 01 00 00");
}

TEST_F(ListenerTest, RefreshesWithoutAnI2CMouseOrWithAFailedRead) {
    // Profile nibble 15 (a failed read) changes nothing; the CPI view is still reset.
    VirtualMouseFaults faults;
    faults.failAllFetches = true;
    mouse.SetFaults(faults);
    Queue({0x01, 0x08, 0x00});
    WaitForReports(3);
    listener.DrainRefreshes();
    // With every fetch failing, the CPI refresh shows 255, and the profile refresh brings no host
    // call.
    EXPECT_THAT(Refreshes(), ElementsAre("Cpi 255"));

    // Without "I2C" nothing is read and the value is 0.
    link.SetDevMemType("");
    mouse.ClearReports();
    Queue({0x01, 0x00});
    WaitForReports(5);
    listener.DrainRefreshes();
    EXPECT_THAT(Refreshes(), ElementsAre("Cpi 255", "Cpi 0"));
    // Only input reports reached the mouse: no command or fetch was sent.
    for (const auto& r : mouse.Reports()) EXPECT_EQ(r.kind, VirtualReport::Kind::Input);
}

TEST_F(ListenerTest, RefreshArrivingDuringATransferWaitsForIt) {
    std::array<std::uint8_t, 2048> data = PatternImage();
    data[166] = 6;
    int pieces = 0;
    host.onOverlay = [&] {
        // On the fifth piece of the write, a CPI press and release arrive while the transfer is
        // running.
        if (++pieces == 5) {
            mouse.PressCpiButton(0x02, 6);
            WaitForReports(2);
            // The window would process the posted refresh here: it must wait.
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (listener.QueuedRefreshes() == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // While the transfer runs, the queued refresh is held back: draining gives nothing.
            EXPECT_EQ(listener.DrainRefreshes(), 0);
        }
    };
    const int notifiedBefore = notified;
    ASSERT_TRUE(link.WriteEeprom(0, data));
    EXPECT_GT(notified, notifiedBefore + 1);  // notified again when the transfer ended
    EXPECT_EQ(listener.DrainRefreshes(), 1);
    EXPECT_THAT(Refreshes(), ElementsAre("Cpi 6"));
    // The refresh's read follows the last data report of the write.
    const auto wire = Wire();
    std::vector<std::string> features;
    for (const auto& w : wire) {
        if (w[0] != 'I') features.push_back(w);
    }
    // 294 reports of the write, then the refresh's command and fetch; index 294 is the command.
    ASSERT_EQ(features.size(), 294u + 2u);
    EXPECT_EQ(features[294], "S 40 09 00 A6 00 01 00 00");
}

TEST_F(ListenerTest, ListenerFollowsANewReadHandle) {
    link.SetDevicePresentCount(2);
    mouse.Unplug();
    // With a present count of 2, the poll after the unplug takes the removal and invalidates the
    // handles the listener was reading.
    link.DevTimerTimer();  // removal: handles invalid
    ASSERT_EQ(link.ReadHandle(), nullptr);
    mouse.Plug();
    link.ReFindDev();
    // The listener must move on to this new handle without being restarted.
    ASSERT_NE(link.ReadHandle(), nullptr);
    mouse.PressCpiButton(0x01, 2);
    WaitForReports(2);
    listener.DrainRefreshes();
    EXPECT_THAT(Refreshes(), ElementsAre("Cpi 2"));
}

TEST_F(ListenerTest, StopsCleanlyWhileBlockedOrIdle) {
    // The listener is blocked in a read when it is stopped, and a second Stop returns as well.
    listener.Stop();  // blocked in a read on the open handle
    listener.Stop();  // twice is harmless

    // Started again, it reads again, and stops again while blocked in its next read.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::uint64_t seen = listener.ReportsSeen();
        listener.Start();
        Queue({0x00});
        WaitForReports(seen + 1);
        auto stopped = std::async(std::launch::async, [this] { listener.Stop(); });
        if (stopped.wait_for(kPatience) != std::future_status::ready) {
            ADD_FAILURE() << "Stop() hangs";
            std::abort();  // the hung thread cannot be joined
        }
    }

    // A listener whose link has no handle must start and stop without blocking.
    TPrimeThread idle(link, clock, nullptr);
    link.InvalidateHandles();
    idle.Start();
    idle.Stop();  // idling without a handle
}

}  // namespace
}  // namespace tkmv::testing
