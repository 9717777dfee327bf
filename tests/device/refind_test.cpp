// The waits for a mouse after an arrival and after the restart command end as soon as the mouse
// answers, and never later than their bounds; on the fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "device/virtual_watch.h"
#include "device_fixture.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;
using Ms = Clock::Duration;

const HidInterfaceInfo kKeyboard{"virtual:keyboard", 0x1234, 0x0001, 0, 8};
const std::vector<std::string> kLost = {"HideAllMenus", "NoMouse", "MouseRemoved", "ShowDisableAll",
                                        "Message <Str100>\r\r<Str101>"};

class RefindTest : public DeviceTest {
  public:
    // Runs `action` once the clock has passed `at` (counted from Arm()), inside a wait step.
    void At(Ms at, std::function<void()> action) { timed_.push_back({at, std::move(action)}); }
    void Arm() {
        armedAt_ = clock.Now();
        host.onProcess = [this] {
            for (auto& [at, action] : timed_) {
                if (action && clock.Now() - armedAt_ >= at) std::exchange(action, nullptr)();
            }
        };
    }

    // The accepted mouse as a profile load leaves it before it restarts the mouse.
    void AcceptedAndBusy() {
        Open();
        link.ReadDevInfo();
        ASSERT_TRUE(link.Accepted());
        link.SetDevicePresentCount(2);
        link.SetDevTimerEnabled(false);
        link.SetBusyReading(true);
        host.calls.clear();
        mouse.ClearReports();
    }

    std::vector<std::pair<Ms, std::function<void()>>> timed_;
    Clock::TimePoint armedAt_{};
};

// The restart command goes out 1010 ms after ResetAndReFind starts; the bound is 16020 ms after it.
constexpr Ms kBeforeRestart{1010};

TEST_F(RefindTest, RestartedMouseIsReadAsSoonAsItIsBackWithinTheBound) {
    struct Case {
        const char* name;
        Ms restartDelay;  // VirtualMouseFirmware::kNeverBack: does not come back
        std::function<void(RefindTest&)> arrange;
        std::optional<Ms> readAfter;  // time from the restart to the read; nullopt: no read
        std::vector<std::string> events;
    };
    const std::vector<std::string> read = {"Identity 18 52", "MouseAccepted"};
    const std::vector<Case> cases = {
        {"returns quickly", Ms{300}, nullptr, Ms{300}, read},
        {"returns after the usual second", Ms{1000}, nullptr, Ms{1000}, read},
        {"returns near the bound", Ms{15'950}, nullptr, Ms{15'950}, read},
        {"returns just after the bound", Ms{16'100}, nullptr, std::nullopt, kLost},
        {"never returns", VirtualMouseFirmware::kNeverBack, nullptr, std::nullopt, kLost},
        {"is unplugged during the wait", Ms{1000},
         [](RefindTest& t) { t.At(kBeforeRestart + Ms{500}, [&t] { t.mouse.Unplug(); }); },
         std::nullopt, kLost},
        {"is unplugged during the wait and plugged in again", Ms{1000},
         [](RefindTest& t) {
             t.At(kBeforeRestart + Ms{500}, [&t] { t.mouse.Unplug(); });
             t.At(kBeforeRestart + Ms{4000}, [&t] { t.mouse.Plug(); });
         },
         Ms{4000}, read},
        {"is replaced by another device", VirtualMouseFirmware::kNeverBack,
         [](RefindTest& t) {
             t.At(kBeforeRestart + Ms{800}, [&t] { t.backend.AddOtherDevice(kKeyboard); });
         },
         std::nullopt, kLost},
        {"is replaced by a mouse with a refused identity",
         Ms{1000},
         [](RefindTest& t) {
             t.At(kBeforeRestart + Ms{500}, [&t] {
                 VirtualMouseFaults f;
                 f.identity = std::array<std::uint8_t, 2>{0x77, 0x77};
                 t.mouse.SetFaults(f);
             });
         },
         std::nullopt,
         {"Identity 119 119", "DevTimer off", "RefusedBox <Str107>", "DevTimer on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Advance(Ms{3'600'000});  // any earlier restart is over
        mouse.Plug();
        mouse.SetFaults({});
        backend.RemoveOtherDevice(kKeyboard.path);
        mouse.SetRestartDelay(c.restartDelay);
        AcceptedAndBusy();
        timed_.clear();
        if (c.arrange) c.arrange(*this);
        const int reads = link.ImageReadsStarted();
        const Clock::TimePoint start = clock.Now();
        Arm();

        link.ResetAndReFind();

        const Ms afterRestart = clock.Now() - start - kBeforeRestart;
        auto events = host.Events();
        // The poll's restart after a fruitless wait is checked below.
        if (!c.readAfter && !events.empty() && events.back() == "DevTimer on") events.pop_back();
        EXPECT_EQ(events, c.events);
        if (c.readAfter) {
            EXPECT_EQ(link.ImageReadsStarted(), reads + 1);
            EXPECT_GE(afterRestart, *c.readAfter);
            EXPECT_LE(afterRestart, *c.readAfter + DeviceLink::kScanInterval);
        } else {
            // Looked for up to the bound, once more at it, then the no-device state (or the
            // refused mouse) with the busy state left and the poll running again.
            EXPECT_EQ(link.ImageReadsStarted(), reads);
            EXPECT_LE(afterRestart, DeviceLink::kRestartBound);
            EXPECT_FALSE(link.BusyReading());
            EXPECT_TRUE(link.DevTimerEnabled());
            EXPECT_EQ(link.DevicePresentCount(), 0);
        }
    }
}

TEST_F(RefindTest, ArrivalWaitEndsWhenTheMouseAnswersAndNeverAfterItsBound) {
    struct Case {
        const char* name;
        std::optional<Ms> answersAfter;  // nullopt: the data path never answers
        Ms waited;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"answers at once", Ms{0}, Ms{0}, {"Identity 18 52", "MouseAccepted"}},
        {"answers after 400 ms", Ms{400}, Ms{400}, {"Identity 18 52", "MouseAccepted"}},
        {"answers just before the bound", Ms{2090}, Ms{2100}, {"Identity 18 52", "MouseAccepted"}},
        // At the bound the mouse is opened as it is: its device information is unreadable, so
        // it is left alone silently.
        {"never answers", std::nullopt, Ms{2100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.InvalidateHandles();
        link.SetDevicePresentCount(0);
        host.calls.clear();
        VirtualMouseFaults silent;
        silent.failAllFetches = true;
        mouse.SetFaults(c.answersAfter == Ms{0} ? VirtualMouseFaults{} : silent);
        timed_.clear();
        if (c.answersAfter) At(*c.answersAfter, [this] { mouse.SetFaults({}); });
        const Clock::TimePoint start = clock.Now();
        Arm();

        link.DevTimerTimer();

        EXPECT_EQ(host.Events(), c.events);
        EXPECT_GE(clock.Now() - start, c.waited);
        EXPECT_LE(clock.Now() - start,
                  std::min(c.waited + DeviceLink::kArrivalRetry, DeviceLink::kArrivalBound));
        EXPECT_EQ(link.DevicePresentCount(), 2);
    }
}

TEST_F(RefindTest, VirtualMouseWatchTellsOfPluggingAndReEnumeration) {
    DeviceWatch* watch = backend.Watch();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(backend.Watch(), watch);
    EXPECT_TRUE(watch->TakeChanges().empty());

    auto described = [&] {
        std::vector<std::string> out;
        for (const DeviceChange& c : watch->TakeChanges()) {
            out.push_back((c.kind == DeviceChange::Kind::Added ? "+" : "-") + c.path);
        }
        return out;
    };
    const std::string pointer = VirtualMouseBackend::kPointerPath;
    const std::string vendor = VirtualMouseBackend::kVendorPath;

    mouse.Unplug();
    EXPECT_THAT(described(), ElementsAre("-" + pointer, "-" + vendor));
    mouse.Plug();
    backend.AddOtherDevice(kKeyboard);
    EXPECT_THAT(described(), ElementsAre("+virtual:keyboard", "+" + pointer, "+" + vendor));

    // A restart: the interfaces go, and come back when the delay is over.
    mouse.SetRestartDelay(Ms{700});
    mouse.Restart();
    EXPECT_THAT(described(), ElementsAre("-" + pointer, "-" + vendor));
    clock.Advance(Ms{699});
    EXPECT_TRUE(described().empty());
    clock.Advance(Ms{1});
    EXPECT_THAT(described(), ElementsAre("+" + pointer, "+" + vendor));

    // Nobody looked while the mouse was away: still a removal and an arrival.
    mouse.Restart();
    clock.Advance(Ms{700});
    EXPECT_THAT(described(), ElementsAre("-" + pointer, "-" + vendor, "+" + pointer, "+" + vendor));
}

TEST_F(RefindTest, VirtualMouseWatchTellsItsObserverOfEachChangeUnasked) {
    // The watch's thread sleeps until the mouse or the device list announces a change; a
    // restart's end, which nothing announces, it looks for while the mouse is away.
    DeviceWatch* watch = backend.Watch();
    std::mutex mutex;
    std::condition_variable told;
    int calls = 0;
    watch->SetObserver([&] {
        {
            std::lock_guard lock(mutex);
            ++calls;
        }
        told.notify_all();
    });
    // The observer uses the locals above: it is unset before they go, whatever the way out.
    struct Unset {
        DeviceWatch* watch;
        ~Unset() { watch->SetObserver(nullptr); }
    } unset{watch};
    const std::string pointer = VirtualMouseBackend::kPointerPath;
    const std::string vendor = VirtualMouseBackend::kVendorPath;
    mouse.SetRestartDelay(Ms{700});
    const struct {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> changes;
    } steps[] = {
        {"unplug", [&] { mouse.Unplug(); }, {"-" + pointer, "-" + vendor}},
        {"plug", [&] { mouse.Plug(); }, {"+" + pointer, "+" + vendor}},
        {"keyboard added", [&] { backend.AddOtherDevice(kKeyboard); }, {"+virtual:keyboard"}},
        {"keyboard removed", [&] { backend.RemoveOtherDevice(kKeyboard.path); },
         {"-virtual:keyboard"}},
        {"restart", [&] { mouse.Restart(); }, {"-" + pointer, "-" + vendor}},
        {"restart over", [&] { clock.Advance(Ms{700}); }, {"+" + pointer, "+" + vendor}},
    };
    int expected = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        ++expected;
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return calls >= expected; }))
                << "the observer was not told";
        }
        std::vector<std::string> changes;
        for (const DeviceChange& c : watch->TakeChanges()) {
            changes.push_back((c.kind == DeviceChange::Kind::Added ? "+" : "-") + c.path);
        }
        EXPECT_EQ(changes, step.changes);
    }
}

TEST_F(RefindTest, RefusedMouseArrivingIsFoundThroughTheWatchWithoutWaiting) {
    // What the window and `tkmvctl watch` do when the watch tells of a change: poll at once.
    link.DevTimerTimer();
    ASSERT_TRUE(link.Accepted());
    mouse.Unplug();
    DeviceWatch* watch = backend.Watch();
    watch->TakeChanges();
    link.DevTimerTimer();
    host.calls.clear();
    clock.ClearSleeps();

    VirtualMouseFaults f;
    f.identity = std::array<std::uint8_t, 2>{0x77, 0x77};
    mouse.SetFaults(f);
    mouse.Plug();
    ASSERT_FALSE(watch->TakeChanges().empty());
    link.DevTimerTimer();

    EXPECT_EQ(host.Events(), (std::vector<std::string>{"Identity 119 119", "DevTimer off",
                                                       "RefusedBox <Str107>", "DevTimer on"}));
    EXPECT_TRUE(clock.Sleeps().empty());
    EXPECT_FALSE(link.Accepted());
    EXPECT_TRUE(link.HandlesOpen());
}

}  // namespace
}  // namespace tkmv::testing
