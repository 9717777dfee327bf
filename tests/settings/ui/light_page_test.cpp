// The light page and the engineer's light controls in the window, on the virtual mouse with the
// built-in default image (RGB light, "CPI Breath", every effect enabled, step time 10).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/ui/window_fixture.h"
#include "image/image.h"
#include "skin/ui/choosers.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;

class LightPageTest : public WindowTest {
  protected:
    TForm1& Read() {
        TForm1& f = MakeForm();
        auto chooser = std::make_unique<ScriptedColourChooser>();
        colours_ = chooser.get();
        f.SetColourChooser(std::move(chooser));
        Arrive();
        mark_ = Trace().size();
        return f;
    }

    // Which of the two pictures `name` shows ("other" for anything else).
    std::string Shows(const QString& name, const char* on, const char* off) const {
        auto* picture = W<SkinLabel>(name.toLatin1());
        if (!picture) return "missing";
        const QImage shown = picture->pixmap().toImage();
        if (shown == form_->SkinOf().Picture(on).toImage()) return on;
        if (shown == form_->SkinOf().Picture(off).toImage()) return off;
        return "other";
    }
    std::vector<std::string> EffectMarks() const {
        std::vector<std::string> out;
        for (int k = 1; k <= 6; ++k)
            out.push_back(Shows(QStringLiteral("Img_LED%1").arg(k), "RdS_E", "RdS_D"));
        return out;
    }
    std::vector<std::string> SpeedCells() const {
        std::vector<std::string> out;
        for (int k = 1; k <= 10; ++k)
            out.push_back(Shows(QStringLiteral("Img_Fall%1").arg(k), "Bar1_E", "Bar1_D"));
        return out;
    }
    QColor Swatch(int k) const {
        auto* swatch = W<QFrame>(QStringLiteral("cs_Col%1").arg(k).toLatin1());
        return swatch ? swatch->palette().color(QPalette::Window) : QColor();
    }
    std::vector<std::string> Sent() const { return SetFeatures(Trace(), mark_); }
    // Whether the engineer's LED count list and its caption are shown (both, neither, or
    // "mixed").
    std::string LedCountShown() const {
        auto* list = W<QComboBox>("cb_LEDNum");
        QLabel* caption = nullptr;
        for (QLabel* l : list->parentWidget()->findChildren<QLabel*>()) {
            if (l->buddy() == list) caption = l;
        }
        if (!caption) return "no caption";
        if (list->isHidden() != caption->isHidden()) return "mixed";
        return list->isHidden() ? "hidden" : "shown";
    }

    ScriptedColourChooser* colours_ = nullptr;
    std::size_t mark_ = 0;
};

TEST_F(LightPageTest, ShowsTheImage) {
    Read();
    EXPECT_THAT(EffectMarks(), ElementsAre("RdS_D", "RdS_D", "RdS_D", "RdS_D", "RdS_D", "RdS_E"));
    // The lever style lights the cell of level 2 (step time 10) only.
    const std::vector<std::string> cells = SpeedCells();
    EXPECT_EQ(cells[1], "Bar1_E");
    EXPECT_EQ(std::count(cells.begin(), cells.end(), "Bar1_E"), 1);
    EXPECT_EQ(Swatch(1), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(Swatch(8), QColor(0x80, 0x00, 0xFF));
    EXPECT_EQ(W<QComboBox>("cb_BreMode")->currentText(), "CPI Breath");
    EXPECT_EQ(W<QLineEdit>("edt_StepTime")->text(), "10");
    EXPECT_EQ(W<QComboBox>("cb_ProfileColor")->currentIndex(), 10);
    EXPECT_EQ(LedCountShown(), "hidden");  // an RGB light has no LED count
}

TEST_F(LightPageTest, EffectButtonsWriteTheirEffect) {
    Read();
    Click(W("lbl_LED4"));
    EXPECT_THAT(Sent(), ElementsAre("out set-feature 40 05 00 A5 03 00 00 01 ok"));
    EXPECT_THAT(EffectMarks(), ElementsAre("RdS_D", "RdS_D", "RdS_D", "RdS_E", "RdS_D", "RdS_D"));
    EXPECT_EQ(W<QComboBox>("cb_BreMode")->currentIndex(), 3);
    EXPECT_EQ(firmware_->Working()[0xA5], 0x03);
}

TEST_F(LightPageTest, ColourLabelsOpenTheColourDialog) {
    Read();
    colours_->Answer(QColor(0x12, 0x34, 0x56));
    Click(W("lbl_Col3"));
    ASSERT_EQ(colours_->Requests().size(), 1u);
    EXPECT_EQ(colours_->Requests()[0], QColor(0xFF, 0xFF, 0x00));
    EXPECT_THAT(Sent(), ElementsAre("out set-feature 40 05 00 3F 12 34 56 03 ok"));
    EXPECT_EQ(Swatch(3), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(W<QLineEdit>("edt_Col3G")->text(), "52");
    // Cancelled: nothing sent.
    Click(W("lbl_Col3"));
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(LightPageTest, SpeedCellsAndEnableBoxes) {
    Read();
    Click(W("Img_Fall7"));
    EXPECT_THAT(Sent(), ElementsAre("out set-feature 40 05 00 38 23 00 00 01 ok"));
    EXPECT_EQ(SpeedCells()[6], "Bar1_E");
    EXPECT_EQ(W<QLineEdit>("edt_StepTime")->text(), "35");

    // Disabling the current effect hides its button and moves the selection to "Off".
    mark_ = Trace().size();
    W<QCheckBox>("cb_Mode5")->click();
    EXPECT_THAT(Sent(), ElementsAre("out set-feature 40 05 00 2A 1F 00 00 01 ok",
                                    "out set-feature 40 05 00 A5 00 00 00 01 ok"));
    EXPECT_TRUE(W("lbl_LED6")->isHidden());
    EXPECT_EQ(W<QComboBox>("cb_BreMode")->itemText(5), "------");
    EXPECT_EQ(EffectMarks()[0], "RdS_E");
}

// An NT light with four LEDs on "Fixed": the rows name the NT effects (the page picture names the
// RGB ones), row 4 has none, and a click sends the effect with the type and count bits.
TEST_F(LightPageTest, AnNtLightNamesItsEffects) {
    ConfigImage img;
    const auto bytes = DefaultImageBytes();
    std::copy(bytes.begin(), bytes.end(), img.Bytes().begin());
    img.SetByte(field::kBreMode.offset, 0xB4);
    img.SetModeMask(0x37);
    for (Section s : kAllSections) img.StoreSectionChecksum(s);
    firmware_->SetEeprom(img.Bytes());
    Read();
    EXPECT_EQ(W<QLabel>("lbl_LED3Name")->text(), "Blend");
    EXPECT_EQ(W<QLabel>("lbl_LED4Name")->text(), "");
    EXPECT_EQ(W<QLabel>("lbl_LED5Name")->text(), "Fixed");
    EXPECT_EQ(EffectMarks()[4], "RdS_E");
    EXPECT_TRUE(W("lbl_LED4")->isHidden());
    Click(W("lbl_LED6"));
    EXPECT_THAT(Sent(), ElementsAre("out set-feature 40 05 00 A5 B5 00 00 01 ok"));
    EXPECT_EQ(W<QComboBox>("cb_BreMode")->currentText(), "CPI Breath");
    EXPECT_EQ(LedCountShown(), "shown");
}

// The office-profile colour rewrites the switch key to the office profile (profile 2, button 11),
// found by its code, and the profiles are saved.
TEST_F(LightPageTest, ProfileColourRewritesTheSwitchKeys) {
    Read();
    form_->Btn_Engineer_0Click();
    auto* colour = W<QComboBox>("cb_Profile1Color");
    ASSERT_NE(colour, nullptr);
    colour->setCurrentIndex(2);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(colour, &down);
    ASSERT_EQ(colour->currentIndex(), 3);
    const auto e = firmware_->Eeprom();
    const std::size_t at = SlotOffset(2, 11);
    EXPECT_EQ((KeyCode{e[at], e[at + 1], e[at + 2], e[at + 3]}), (KeyCode{0x07, 0x80, 0x30, 0x20}));
    EXPECT_EQ(colour->currentIndex(), 3);
}

}  // namespace
}  // namespace tkmv::testing
