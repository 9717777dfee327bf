// Profiles that follow the application in front: the rules of applications.toml, applied with
// the profile buttons' own switch, only on a real change and never inside the window's transfer.
#include <fstream>

#include "app/app_follower.h"
#include "app/desktop_host.h"
#include "app/ui/window_fixture.h"
#include "image/image.h"

namespace tkmv::testing {
namespace {

class AppFollowerTest : public WindowTest {
  protected:
    // `arrive`: the mouse is found and read before the follower starts.
    AppFollower& Start(const std::string& rules, bool arrive = true) {
        rules_ = dir_.filePath("applications.toml").toStdString();
        std::ofstream(rules_) << rules;
        MakeForm();
        if (arrive) Arrive();
        host_ = std::make_unique<DesktopHost>(
            *form_, [](const desktop::Request&) { return desktop::Answer{}; });
        // No X11 on the offscreen platform: the test tells the follower itself.
        EXPECT_NE(host_->FollowApplications(rules_), "");
        return *host_->Follower();
    }
    void TearDown() override {
        host_.reset();
        WindowTest::TearDown();
    }
    int MouseProfile() const { return (firmware_->Working()[164] & 0x0F) + 1; }
    // The application in front becomes `ids`; returns the set-feature reports it caused.
    std::size_t Activate(AppFollower& f, const std::vector<std::string>& ids) {
        const std::size_t before = Trace().size();
        f.ActiveChanged(ids);
        QCoreApplication::processEvents();
        return SetFeatures(Trace(), before).size();
    }

    std::string rules_;
    std::unique_ptr<DesktopHost> host_;
};

TEST_F(AppFollowerTest, EachApplicationTakesItsProfileWithTheSwitchsWritesOnlyOnAChange) {
    AppFollower& f = Start("no_match = \"keep\"\n[applications]\nfirefox = 2\nGimp = 3\n");
    ASSERT_EQ(MouseProfile(), 1);
    struct Step {
        std::vector<std::string> ids;  // class, instance
        int profile;
        std::size_t writes;
    };
    const std::vector<Step> steps{
        {{"Firefox", "Navigator"}, 2, 5},   // the profile switch's five writes
        {{"firefox", "Navigator"}, 2, 0},   // already there: nothing is sent
        {{"Xterm", "xterm"}, 2, 0},         // no rule: "keep"
        {{}, 2, 0},                         // no window in front
        {{"Gimp-2.10", "gimp"}, 3, 5},      // the instance's rule
        {{"Navigator", "firefox"}, 2, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ids.empty() ? std::string("none") : s.ids.front());
        EXPECT_EQ(Activate(f, s.ids), s.writes);
        EXPECT_EQ(MouseProfile(), s.profile);
        EXPECT_EQ(form_->CurrentProfile(), s.profile) << "the window shows it";
    }
    EXPECT_EQ(f.Switches(), 3);

    // A rule for no match; a broken rules file counts as none.
    std::ofstream(rules_) << "no_match = 1\n";
    EXPECT_EQ(Activate(f, {"Xterm", "xterm"}), 5u);
    EXPECT_EQ(MouseProfile(), 1);
    // This program's own window in front is no other application: the user edits the mouse's
    // profile in it, and it stays.
    form_->Btn_Switch_0Click();
    EXPECT_EQ(Activate(f, {QCoreApplication::applicationName().toStdString()}), 0u);
    EXPECT_EQ(MouseProfile(), 2);
    std::ofstream(rules_) << "no_match = [broken\n[applications]\nxterm = 3\n";
    EXPECT_EQ(Activate(f, {"Xterm", "xterm"}), 0u);
}

TEST_F(AppFollowerTest, AnApplicationInFrontBeforeTheMouseIsReadTakesItsProfileOnceItIs) {
    AppFollower& f = Start("[applications]\nfirefox = 3\n", /*arrive=*/false);
    EXPECT_EQ(Activate(f, {"Firefox", "Navigator"}), 0u);
    Arrive();
    EXPECT_TRUE(SpinUntil([&] { return MouseProfile() == 3; }));
    EXPECT_EQ(f.Switches(), 1);
}

TEST_F(AppFollowerTest, ASwitchWaitsForTheWindowsTransferToEnd) {
    AppFollower& f = Start("[applications]\nfirefox = 3\n");
    std::size_t during = 99;
    const std::size_t before = Trace().size();
    form_->RunDeviceOperation([&] {
        f.ActiveChanged({"Firefox"});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        during = SetFeatures(Trace(), before).size();
    });
    EXPECT_EQ(during, 0u);
    EXPECT_TRUE(SpinUntil([&] { return MouseProfile() == 3; }));
    EXPECT_EQ(SetFeatures(Trace(), before).size(), 5u);
}

}  // namespace
}  // namespace tkmv::testing
