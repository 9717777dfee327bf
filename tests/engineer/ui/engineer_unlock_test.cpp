// Unlocking engineer mode in the window: the fifth double-click asks for the code in dlgPass, the
// full code shows the engineer tabs, the factory buttons and the navigation buttons that open the
// engineer page; a double-click with the flag set hides them again and goes back to the key page.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <deque>

#include "app/ui/window_fixture.h"
#include "skin/ui/skin_label.h"

namespace tkmv::testing {
namespace {

class EngineerUnlockWindowTest : public WindowTest {
  protected:
    TForm1& Open() {
        TForm1& f = MakeForm();
        Arrive();
        QObject::connect(&f, &TForm1::modalShown, &f, [this](QWidget* dialog) {
            if (dialog->objectName() != "dlgPass") return;
            ++asked_;
            const QString code = codes_.empty() ? QString() : codes_.front();
            if (!codes_.empty()) codes_.pop_front();
            QPointer<QWidget> d(dialog);
            QTimer::singleShot(0, dialog, [d, code] {
                if (!d) return;
                d->findChild<QLineEdit*>("edt_Password")->setText(code);
                Click(d->findChild<QWidget*>("IB_Confirm"));
            });
        });
        return f;
    }
    void DoubleClick(const char* name, int times = 1) {
        for (int i = 0; i < times; ++i) emit W<SkinLabel>(name)->doubleClicked();
    }
    // What the unlock shows, all of one state.
    void ExpectEngineerControls(bool shown) {
        auto* tabs = W<QTabWidget>("Pg_Parameter");
        EXPECT_EQ(tabs->isTabVisible(0), shown);
        EXPECT_EQ(tabs->isTabVisible(1), shown);
        EXPECT_TRUE(tabs->isTabVisible(2));
        for (const char* name :
             {"Btn_Default", "Btn_ImportBaseMacro", "Btn_ImportGunMacro", "Btn_PatchCode"}) {
            EXPECT_EQ(!W<QWidget>(name)->isHidden(), shown) << name;
        }
        EXPECT_EQ(W<QComboBox>("cb_LEDMode")->isEnabled(), shown);
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(!W<QWidget>(qPrintable(QStringLiteral("Btn_Engineer_%1").arg(n)))->isHidden(),
                      shown)
                << n;
        }
    }

    std::deque<QString> codes_;
    int asked_ = 0;
};

TEST_F(EngineerUnlockWindowTest, TheFullCodeOnTheFifthDoubleClickShowsEngineerMode) {
    TForm1& f = Open();
    ExpectEngineerControls(false);
    codes_ = {"KorvanxTBQWL"};
    DoubleClick("Img_Base_1", 4);
    EXPECT_EQ(asked_, 0);
    DoubleClick("Img_Base_1");
    EXPECT_EQ(asked_, 1);
    ExpectEngineerControls(true);

    // The navigation button opens the engineer page; the logo there locks again and goes back.
    Click(W("Btn_Engineer_1"));
    EXPECT_TRUE(f.EngineerShown());
    DoubleClick("Img_Logo4");
    EXPECT_EQ(asked_, 1);
    ExpectEngineerControls(false);
    EXPECT_FALSE(f.EngineerShown());
    EXPECT_FALSE(W<QWidget>("gbPage1")->isHidden());
}

TEST_F(EngineerUnlockWindowTest, TheCounterIsSharedAndTheShortCodeOnlySetsTheFlag) {
    Open();
    codes_ = {"wrong", "KorvanxTB"};
    DoubleClick("Img_Base_1", 2);
    DoubleClick("Img_Logo4", 3);  // the fifth, counted over both places
    EXPECT_EQ(asked_, 1);
    ExpectEngineerControls(false);
    DoubleClick("Img_Logo4", 5);
    EXPECT_EQ(asked_, 2);
    ExpectEngineerControls(false);
    // The flag is on: the next double-click clears it without a dialog.
    DoubleClick("Img_Base_1");
    EXPECT_EQ(asked_, 2);
    DoubleClick("Img_Base_1", 4);
    EXPECT_EQ(asked_, 2);
}

}  // namespace
}  // namespace tkmv::testing
