// The session as the one source its observers hear from: the order of the observers, the image
// brought up to date before any of them is told, messages by language key, and progress steps
// that keep an overlay moving without the session running an event loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/transfer/device_session.h"
#include "image/transfer/session_observer.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

std::string Keys(const UserMessage& m) {
    std::string out;
    for (const std::string& k : m.keys) out += (out.empty() ? "" : "+") + k;
    return out.empty() ? "text" : out;
}

// Writes what it hears as lines, with what the image holds at that moment.
class Recorder : public SessionObserver {
  public:
    Recorder(std::string name, const ConfigImage& image, std::vector<std::string>& log)
        : name_(std::move(name)), image_(image), log_(log) {}

    void MouseRead(const ReadResult& r) override { Add("read " + std::to_string(r.complete)); }
    void NoMouse() override { Add("no mouse"); }
    void MouseRemoved() override { Add("removed"); }
    void MouseRefused(const UserMessage& m) override { Add("refused " + Keys(m)); }
    void CpiLevelChanged(std::uint8_t level) override {
        Add("cpi " + std::to_string(level) + " image " + std::to_string(image_.CurrentCPI()));
    }
    void ProfileChanged(int profile) override {
        Add("profile " + std::to_string(profile) + " image " + std::to_string(image_.Profile()));
    }
    void ImageChanged(const ImageChange& c) override {
        if (c.area == ImageChange::Area::Whole) {
            Add("image byte 484 " + std::to_string(image_.Bytes()[484]));
        }
    }
    void Message(const UserMessage& m) override { Add("message " + Keys(m)); }

  private:
    void Add(const std::string& line) { log_.push_back(name_ + ": " + line); }

    std::string name_;
    const ConfigImage& image_;
    std::vector<std::string>& log_;
};

TEST(SessionObserverTest, ObserversHearInOrderAfterTheImageWasUpdated) {
    struct Case {
        const char* name;
        std::function<void(SessionRig&)> act;
        std::vector<std::string> heard;  // by observer "a"; "b" hears the same right after
    };
    const std::vector<Case> cases = {
        {"a whole read",
         [](SessionRig& rig) {
             rig.session.Link().ReFindDev();
         },
         {"image byte 484 " + std::to_string(DefaultImageBytes()[484]), "read 1"}},
        {"the CPI button",
         [](SessionRig& rig) {
             rig.mouse.PressCpiButton(1, 5);
             rig.session.Link().RefreshCurrentDPIStatus();
         },
         {"cpi 5 image 5"}},
        {"the profile button",
         [](SessionRig& rig) {
             rig.mouse.PressProfileButton(1);
             rig.session.Link().RefreshCurrentProfileStatus();
         },
         {"profile 2 image 1"}},
        {"the mouse unplugged",
         [](SessionRig& rig) {
             rig.session.Link().SetDevicePresentCount(rig.session.Link().CountPresentDevices());
             rig.mouse.Unplug();
             rig.session.Link().DevTimerTimer();
         },
         {"no mouse", "removed", "message Str100+Str101"}},
        {"an identity this program refuses",
         [](SessionRig& rig) {
             VirtualMouseFaults faults;
             faults.identity = std::array<std::uint8_t, 2>{0x77, 0x77};
             rig.mouse.SetFaults(faults);
             rig.session.Link().ReFindDev();
         },
         {"refused Str107"}},
    };
    for (const Case& c : cases) {
        SessionRig rig;
        rig.Connect();
        std::vector<std::string> log;
        Recorder a("a", rig.image(), log);
        Recorder b("b", rig.image(), log);
        Recorder gone("gone", rig.image(), log);
        ObserverRegistration ra = rig.session.Observe(a);
        ObserverRegistration rgone = rig.session.Observe(gone);
        ObserverRegistration rb = rig.session.Observe(b);
        rgone.Cancel();

        c.act(rig);

        std::vector<std::string> expected;
        for (const std::string& line : c.heard) {
            expected.push_back("a: " + line);
            expected.push_back("b: " + line);
        }
        EXPECT_EQ(log, expected) << c.name;
    }
}

// An observer may end its own registration, or register another one, while it is told; the
// others are still told, and a new one hears from the next event on.
TEST(SessionObserverTest, RegistrationsMayChangeWhileAnEventIsTold) {
    SessionRig rig;
    rig.Connect();
    std::vector<std::string> log;
    Recorder late("late", rig.image(), log);
    Recorder last("last", rig.image(), log);
    ObserverRegistration lateRegistration;

    struct Leaver : SessionObserver {
        std::function<void()> onCpi;
        void CpiLevelChanged(std::uint8_t) override { onCpi(); }
    } leaver;
    ObserverRegistration own = rig.session.Observe(leaver);
    leaver.onCpi = [&] {
        own.Cancel();
        lateRegistration = rig.session.Observe(late);
    };
    ObserverRegistration lastRegistration = rig.session.Observe(last);

    rig.session.CpiLevelChanged(2);
    rig.session.CpiLevelChanged(3);

    EXPECT_EQ(log, (std::vector<std::string>{"last: cpi 2 image 2", "last: cpi 3 image 3",
                                             "late: cpi 3 image 3"}));
}

// Operations return what the user is to be told; the session shows nothing and tells no observer
// of it, so the caller shows it once.
TEST(SessionObserverTest, OperationResultsCarryTheirMessage) {
    struct Case {
        const char* name;
        bool connect;
        std::function<ImageStoreResult(ImageTransfer&)> run;
        std::string key;  // empty: a ready text
        std::string textHas;
    };
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "tkmv-session-observer-missing.bin";
    const std::vector<Case> cases = {
        {"a reset without a mouse", false, [](ImageTransfer& t) { return t.ResetToDefault(2); },
         "Str022", ""},
        {"a profile load without a mouse", false,
         [&](ImageTransfer& t) { return t.LoadProfileFile(missing); }, "Str022", ""},
        {"a profile file that is not there", true,
         [&](ImageTransfer& t) { return t.LoadProfileFile(missing); }, "",
         missing.filename().string()},
    };
    for (const Case& c : cases) {
        SessionRig rig;
        if (c.connect) rig.Connect();
        std::vector<std::string> log;
        Recorder heard("o", rig.image(), log);
        ObserverRegistration r = rig.session.Observe(heard);

        const ImageStoreResult result = c.run(rig.transfer());

        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.messageKey, c.key) << c.name;
        if (c.key.empty()) {
            EXPECT_NE(result.message.find(c.textHas), std::string::npos) << c.name;
        } else {
            EXPECT_TRUE(result.message.empty()) << c.name;
            EXPECT_EQ(result.Message().keys, std::vector<std::string>{c.key}) << c.name;
        }
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("message"), std::string::npos) << c.name << ": " << line;
        }
        EXPECT_FALSE(rig.session.Busy()) << c.name;
    }
}

// A whole read tells a step for every piece it fetches, all while the busy gate is closed; the
// gate's closing and opening are told around them.
TEST(SessionObserverTest, AWholeReadTellsItsProgressInsideTheBusyGate) {
    SessionRig rig;
    rig.Connect();
    struct Gate : SessionObserver {
        std::vector<std::string> changes;
        void BusyChanged(bool busy) override { changes.push_back(busy ? "closed" : "open"); }
    } gate;
    ObserverRegistration gateRegistration = rig.session.Observe(gate);
    int reports = 0;
    int outsideGate = 0;
    ProgressObserver progress([&](ProgressStep step) {
        if (step.kind == ProgressStep::Kind::Report) ++reports;
        if (!rig.session.Busy()) ++outsideGate;
    });
    ObserverRegistration progressRegistration = rig.session.Observe(progress);

    const ReadResult read = rig.transfer().BtnRead();

    EXPECT_TRUE(read.complete);
    EXPECT_EQ(reports, 293);  // 2048 bytes in pieces of 7
    EXPECT_EQ(outsideGate, 0);
    EXPECT_EQ(gate.changes, (std::vector<std::string>{"closed", "open"}));
}

}  // namespace
}  // namespace tkmv
