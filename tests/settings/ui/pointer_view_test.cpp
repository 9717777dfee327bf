// The advanced page's bars for the desktop's pointer settings, on a fake desktop.

#include <QCheckBox>
#include <QGuiApplication>
#include <QStyleHints>

#include "app/ui/window_fixture.h"
#include "skin/ui/skin.h"
#include "support/fake_pointer_backend.h"

namespace tkmv::testing {
namespace {

// Runs the window against a FakePointerBackend whose shared State the test both seeds and
// inspects: held is what the desktop reports, writes collects each setting written, in order, and
// has marks which settings exist.
class PointerViewTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Every backend the factory below makes shares this one state, so writes made through the
        // window land where the test reads them.
        desktop_ = std::make_shared<FakePointerBackend::State>();
        // As the clicks below show, speed moves 0.2 per level (level 3 writes -0.6, level 7 reads
        // 0.2), and double-click time moves 40 ms per level the other way (level 9 is 400, level 7
        // writes 480).
        desktop_->held = {0.2, true, 400, 3};  // levels 7, on, 9, 3
        pointerSettings_ = [this] { return std::make_unique<FakePointerBackend>(desktop_); };
        // Saved because the read and a double-click bar click both change this application-wide
        // hint (to 400, then 480); TearDown restores it after the window is gone.
        doubleClick_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The other window tests keep Qt's own time.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClick_);
    }

    // Builds the form, opens the advanced page and drains the event queue, so whatever opening the
    // page queued has run before the test looks at the bars.
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        f.Btn_Adv_0Click();
        QCoreApplication::processEvents();
        return f;
    }

    // Which bar cells are lit ("Bar1_E"), as their numbers.
    std::vector<int> Lit(const char* bar) const {
        // Returns the 1-based numbers of the cells whose picture equals the skin's "Bar1_E"
        // picture; a missing cell is skipped, not counted as a failure.
        std::vector<int> lit;
        const QImage on = form_->SkinOf().Picture("Bar1_E").toImage();
        for (int i = 1; i <= 11; ++i) {
            auto* cell = W<SkinLabel>(QStringLiteral("Img_%1%2").arg(bar).arg(i).toLatin1());
            if (cell && cell->pixmap().toImage() == on) lit.push_back(i);
        }
        return lit;
    }
    bool Enabled(const char* bar) const {
        // A missing cell counts as disabled, so the result is true only when all eleven cells
        // exist and are enabled.
        bool all = true;
        for (int i = 1; i <= 11; ++i) {
            auto* cell = W<SkinLabel>(QStringLiteral("Img_%1%2").arg(bar).arg(i).toLatin1());
            all = all && cell && cell->isEnabled();
        }
        return all;
    }
    void ClickCell(const char* bar, int i) {
        Click(W(QStringLiteral("Img_%1%2").arg(bar).arg(i).toLatin1()));
    }

    std::shared_ptr<FakePointerBackend::State> desktop_;
    int doubleClick_ = 0;
};

TEST_F(PointerViewTest, ShowsTheDesktopsValuesAfterTheRead) {
    Read();
    EXPECT_EQ(Lit("Spd"), std::vector<int>{7});  // lever style: the level's cell only
    EXPECT_EQ(Lit("DbSpd"), std::vector<int>{9});
    EXPECT_EQ(Lit("ScrSpd"), std::vector<int>{3});
    EXPECT_TRUE(W<QCheckBox>("cb_IsControl")->isChecked());
    EXPECT_FALSE(W("lbl_IsScreen")->isEnabled());
    // The read also pushes the desktop's double-click time into Qt's style hints.
    EXPECT_EQ(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 400);
}

TEST_F(PointerViewTest, ClickingACellWritesThatSettingOnlyAndTheWindowFollows) {
    Read();
    // Counted after the read, so the final comparison sees only traffic caused by the clicks
    // below.
    const std::size_t sent = SetFeatures(Trace()).size();
    ClickCell("Spd", 3);
    ClickCell("DbSpd", 7);
    ClickCell("ScrSpd", 5);
    Click(W("lbl_IsControl"));
    // Each click writes exactly its own setting, in click order; the checkbox label writes
    // acceleration off because the read had it on.
    EXPECT_THAT(desktop_->writes, ::testing::ElementsAre("speed -0.600000", "double-click 480",
                                                         "lines 5", "accel off"));
    EXPECT_EQ(Lit("Spd"), std::vector<int>{3});
    EXPECT_EQ(Lit("DbSpd"), std::vector<int>{7});
    EXPECT_EQ(Lit("ScrSpd"), std::vector<int>{5});
    EXPECT_FALSE(W<QCheckBox>("cb_IsControl")->isChecked());
    EXPECT_EQ(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 480);
    // Nothing went to the mouse.
    EXPECT_EQ(SetFeatures(Trace()).size(), sent);
}

TEST_F(PointerViewTest, ASettingTheDesktopLacksIsDisabledWithItsReason) {
    // With WheelLines marked absent and no held value, the scroll bar is disabled and its cells
    // carry the reason text as tooltip.
    desktop_->has[host::PointerSetting::WheelLines] = false;
    desktop_->held.wheelLines.reset();
    desktop_->held.doubleClickMs = 1500;  // no level: the bar stays undrawn
    Read();
    EXPECT_FALSE(Enabled("ScrSpd"));
    EXPECT_TRUE(Lit("ScrSpd").empty());
    EXPECT_EQ(W("Img_ScrSpd4")->toolTip(), "no such setting");
    EXPECT_TRUE(Enabled("DbSpd"));
    EXPECT_TRUE(Lit("DbSpd").empty());
    // A click on a disabled cell writes nothing.
    ClickCell("ScrSpd", 4);
    EXPECT_TRUE(desktop_->writes.empty());
}

TEST_F(PointerViewTest, WithoutADesktopEveryBarIsDisabled) {
    // The unsupported backend's message becomes the tooltip of the controls it disables.
    pointerSettings_ = [] { return host::MakeUnsupportedBackend("Not on this desktop"); };
    Read();
    for (const char* bar : {"Spd", "DbSpd", "ScrSpd"}) {
        EXPECT_FALSE(Enabled(bar)) << bar;
        EXPECT_TRUE(Lit(bar).empty()) << bar;
    }
    EXPECT_FALSE(W("lbl_IsControl")->isEnabled());
    EXPECT_EQ(W("lbl_IsControl")->toolTip(), "Not on this desktop");
}

}  // namespace
}  // namespace tkmv::testing
