// The advanced page's CPI rows, aiming bar and rate buttons, and the engineer's CPI controls, in
// the window on the virtual mouse with the built-in default image 1 (levels 800, 1600, 3200,
// 6400; the aiming key of the game profile at 800; 1000 Hz).
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/ui/window_fixture.h"
#include "image/image.h"
#include "skin/ui/choosers.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CpiViewTest : public WindowTest {
  protected:
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        f.Btn_Adv_0Click();
        return f;
    }

    // Which skin picture a picture control shows ("" when none of `names`).
    std::string Shows(const QString& control, std::initializer_list<const char*> names) const {
        auto* picture = W<SkinLabel>(control.toLatin1());
        if (!picture) return "missing";
        const QImage shown = picture->pixmap().toImage();
        for (const char* name : names) {
            if (shown == form_->SkinOf().Picture(name).toImage()) return name;
        }
        return "";
    }
    // The lit cells of level n's bar (0: the aiming bar).
    std::vector<int> Lit(int level) const {
        std::vector<int> lit;
        for (int i = 1; i <= 12; ++i) {
            const QString name = level == 0 ? QStringLiteral("Img_AIMDPI_%1").arg(i)
                                            : QStringLiteral("Img_DPI%1_%2").arg(level).arg(i);
            if (Shows(name, {"Bar2_E", "Bar2_D"}) == "Bar2_E") lit.push_back(i);
        }
        return lit;
    }
    QString Caption(const char* name) const { return W<QLabel>(name)->text(); }
    std::vector<std::string> SetsSince(std::size_t from) const {
        std::vector<std::string> out;
        for (const std::string& line : SetFeatures(Trace(), from)) {
            // "out set-feature 40 05 00 2D 28 00 00 01 ok" -> "40 05 00 2D 28 00 00 01"
            out.push_back(line.substr(16, 23));
        }
        return out;
    }
    static bool Lever(TForm1& f) { return f.Options().DpiBarStyle; }
    // The cells a bar at `cell` lights in the skin's bar style.
    static std::vector<int> Bar(TForm1& f, int cell) {
        std::vector<int> lit;
        for (int i = 1; i <= 12; ++i) {
            if (Lever(f) ? i == cell : i <= cell) lit.push_back(i);
        }
        return lit;
    }
};

TEST_F(CpiViewTest, TheAdvancedPageShowsTheImage) {
    TForm1& f = Read();
    const int cells[] = {4, 7, 10, 12};  // 800, 1600, 3200, 6400
    const char* captions[] = {"800", "1600", "3200", "6400"};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Lit(n), Bar(f, cells[n - 1])) << n;
        EXPECT_EQ(Caption(QStringLiteral("lbl_DPI%1Value").arg(n).toLatin1()), captions[n - 1]);
        EXPECT_EQ(W<QLabel>(QStringLiteral("lbl_DPI%1").arg(n).toLatin1())
                      ->palette()
                      .color(QPalette::WindowText),
                  f.SkinOf().Values().CpiSelected)
            << n;
    }
    for (int n = 5; n <= 8; ++n) {
        EXPECT_EQ(W<QLabel>(QStringLiteral("lbl_DPI%1").arg(n).toLatin1())
                      ->palette()
                      .color(QPalette::WindowText),
                  f.SkinOf().Values().CpiNotSelected)
            << n;
        // Never given a value: the start picture, no caption.
        EXPECT_EQ(Caption(QStringLiteral("lbl_DPI%1Value").arg(n).toLatin1()), "") << n;
    }
    const int current = f.Image().CurrentCPI();
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Shows(QStringLiteral("Img_DPI%1").arg(n), {"CbS_E", "CbS_D"}),
                  n == current + 1 ? "CbS_E" : "CbS_D")
            << n;
    }
    // The swatches take the image's colours.
    const Colour c = f.Image().CpiColour(2);
    EXPECT_EQ(W("cs_DPI2Col")->palette().color(QPalette::Window), QColor(c.r, c.g, c.b));
    EXPECT_EQ(W<QLineEdit>("edt_CPI2G")->text(), QString::number(c.g));
    // The aiming key's 800, and the engineer's lists.
    EXPECT_EQ(Lit(0), Bar(f, 4));
    EXPECT_EQ(Caption("lbl_AIMDPIValue"), "800");
    EXPECT_EQ(W<QComboBox>("cb_CPISteps")->currentIndex(), 3);
    EXPECT_EQ(W<QComboBox>("cb_CurrentCPI")->count(), 4);
    EXPECT_EQ(W<QComboBox>("cb_CPI3")->currentIndex(), 9);
    EXPECT_EQ(W<QComboBox>("cb_AIM")->currentIndex(), 3);
    EXPECT_TRUE(W<QRadioButton>("rb_Rep4")->isChecked());
    EXPECT_EQ(Shows("Img_Rep4", {"RdS_E", "RdS_D"}), "RdS_E");
}

TEST_F(CpiViewTest, ABarClickWritesTheLevelAndReappliesTheMousesLevel) {
    TForm1& f = Read();
    // The mouse's own button moves it to level 2; the listener tells the window.
    firmware_->PressCpiButton(0x01, 1);
    ASSERT_TRUE(SpinUntil([&] { return W<QRadioButton>("rb_DPI2")->isChecked(); }));
    EXPECT_EQ(W<QComboBox>("cb_CurrentCPI")->currentIndex(), 1);
    const std::size_t before = Trace().size();
    Click(W("Img_DPI3_9"));  // level 3 to 2400 beside level 4's 6400
    EXPECT_THAT(SetsSince(before), ElementsAre("40 05 00 2D B8 00 00 01", "40 05 00 A6 00 00 00 01",
                                               "40 05 00 A6 01 00 00 01"));
    EXPECT_EQ(Lit(3), Bar(f, 9));
    EXPECT_EQ(Caption("lbl_DPI3Value"), "2400");
    EXPECT_EQ(W<QComboBox>("cb_CPI3")->currentIndex(), 8);
    EXPECT_EQ(firmware_->Working()[0xA6], 1);
}

TEST_F(CpiViewTest, LevelLabelsAndMarkers) {
    TForm1& f = Read();
    std::size_t before = Trace().size();
    // Adds level 5 with a value (6400: level 4 is at the top of the table already); the mark
    // stays on the level the mouse holds as current, level 2.
    Click(W("lbl_DPI5"));
    EXPECT_THAT(SetsSince(before),
                ElementsAre("40 05 00 2E FB 00 00 01", "40 05 00 2B 04 00 00 01",
                            "40 05 00 2B 04 00 00 01"));
    EXPECT_EQ(Shows("Img_DPI5", {"CbS_E", "CbS_D"}), "CbS_D");
    EXPECT_EQ(Shows("Img_DPI2", {"CbS_E", "CbS_D"}), "CbS_E");
    EXPECT_EQ(W<QLabel>("lbl_DPI5Value")->text(), "6400");
    EXPECT_EQ(W<QComboBox>("cb_CurrentCPI")->count(), 5);
    EXPECT_EQ(W<QComboBox>("cb_CurrentCPI")->currentIndex(), 1);
    before = Trace().size();
    Click(W("Img_DPI2"));
    EXPECT_THAT(SetsSince(before), ElementsAre("40 05 00 A6 01 00 00 01"));
    EXPECT_EQ(Shows("Img_DPI2", {"CbS_E", "CbS_D"}), "CbS_E");
    EXPECT_EQ(f.Image().CurrentCPI(), 1);
    before = Trace().size();
    Click(W("Img_DPI7_3"));  // an unused level's cell takes no click
    EXPECT_THAT(SetsSince(before), IsEmpty());
}

TEST_F(CpiViewTest, TheColourLabelOpensTheColourDialog) {
    TForm1& f = Read();
    auto chooser = std::make_unique<ScriptedColourChooser>();
    ScriptedColourChooser& colours = *chooser;
    f.SetColourChooser(std::move(chooser));
    colours.Answer(QColor(0x12, 0x34, 0x56));
    const std::size_t before = Trace().size();
    Click(W("lbl_DPI1Col"));
    ASSERT_EQ(colours.Requests().size(), 1u);
    EXPECT_THAT(SetsSince(before),
                ElementsAre("40 05 00 57 12 00 00 01", "40 05 00 58 34 00 00 01",
                            "40 05 00 59 56 00 00 01", "40 05 00 57 12 34 56 03"));
    EXPECT_EQ(W("cs_DPI1Col")->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(W<QLineEdit>("edt_CPI1B")->text(), "86");
}

TEST_F(CpiViewTest, TheEngineersCpiControls) {
    TForm1& f = Read();
    // A colour typed above 255 turns into "255" and is sent so; an emptied edit sends nothing.
    auto* red = W<QLineEdit>("edt_CPI2R");
    ASSERT_NE(red, nullptr);
    std::size_t before = Trace().size();
    red->selectAll();
    for (QChar c : QStringLiteral("300")) {
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(red, &press);
    }
    EXPECT_EQ(red->text(), "255");
    const auto sets = SetsSince(before);
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back(), "40 05 00 5A FF 00 00 01");
    before = Trace().size();
    red->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(red, &del);
    EXPECT_EQ(red->text(), "");  // left for the user to type into
    EXPECT_THAT(SetsSince(before), IsEmpty());
    // The level count shows and hides the engineer's rows.
    auto* steps = W<QComboBox>("cb_CPISteps");
    before = Trace().size();
    emit steps->activated(1);
    EXPECT_THAT(SetsSince(before), ElementsAre("40 05 00 2B 01 00 00 01"));
    EXPECT_TRUE(W("cb_CPI2")->isVisibleTo(W("ts_Operator")));
    EXPECT_FALSE(W("cb_CPI3")->isVisibleTo(W("ts_Operator")));
    EXPECT_EQ(W<QComboBox>("cb_CurrentCPI")->count(), 2);
    EXPECT_EQ(f.Image().CPISteps(), 1);
}

TEST_F(CpiViewTest, TheAimingBarRewritesTheAimingButton) {
    TForm1& f = Read();
    Click(W("Img_AIMDPI_7"));
    const auto e = firmware_->Eeprom();
    const std::size_t o = SlotOffset(2, 10);
    EXPECT_THAT((std::vector<int>{e[o], e[o + 1], e[o + 2], e[o + 3]}), ElementsAre(5, 6, 0, 0));
    EXPECT_EQ(Caption("lbl_AIMDPIValue"), "1600");
    EXPECT_EQ(Lit(0), Bar(f, 7));
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

TEST_F(CpiViewTest, ARateButtonRestartsTheMouseOnlyForANewRate) {
    TForm1& f = Read();
    ASSERT_EQ(f.Image().RepRate(), 3);
    const QString byte4 = QStringLiteral("40 05 00 04 %1 00 00 01")
                              .arg(f.Image().Byte(4), 2, 16, QLatin1Char('0'))
                              .toUpper();
    const std::size_t before = Trace().size();
    Click(W("lbl_Rep4"));  // the rate it has
    EXPECT_THAT(SetsSince(before), ElementsAre(byte4.toStdString()));
    EXPECT_EQ(firmware_->RestartCount(), 0);
    Click(W("lbl_Rep3"));
    EXPECT_EQ(firmware_->RestartCount(), 1);
    EXPECT_FALSE(f.NoDeviceMark());  // found and read again
}

}  // namespace
}  // namespace tkmv::testing
