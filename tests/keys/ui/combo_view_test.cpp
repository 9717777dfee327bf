// The combination options of the key page and the engineer's combination controls in the window,
// on the virtual mouse with the built-in default image: back + right switches the LED mode
// (option 1) and holding the middle button switches to the game profile (option 2).
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include "app/ui/window_fixture.h"
#include "image/image.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ComboViewTest : public WindowTest {
  protected:
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        return f;
    }

    // Which of "CbS_E" / "CbS_D" the option's indicator shows.
    std::string Indicator(int option) const {
        auto* picture = W<SkinLabel>(QStringLiteral("Img_ComboKey%1").arg(option).toLatin1());
        if (!picture) return "missing";
        const QImage shown = picture->pixmap().toImage();
        if (shown == form_->SkinOf().Picture("CbS_E").toImage()) return "CbS_E";
        if (shown == form_->SkinOf().Picture("CbS_D").toImage()) return "CbS_D";
        return "other";
    }
    void ClickOption(int option) {
        Click(W(QStringLiteral("IB_ComboKey%1").arg(option).toLatin1()));
    }

    // A key press as the user makes it (the text goes to line edits).
    static void Press(QWidget* w, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
    // Replaces the edit's text by typing `text` over it, one key at a time.
    static void TypeOver(QLineEdit* edit, const QString& text) {
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        for (QChar c : text) Press(edit, c.unicode(), QString(c));
    }

    std::vector<std::string> SetFeaturesSince(std::size_t from) const {
        return SetFeatures(Trace(), from);
    }
    KeyCode MouseCombo(int n) const {
        const auto w = firmware_->Working();
        const std::size_t o = ComboKeyOffset(n);
        return {w[o], w[o + 1], w[o + 2], w[o + 3]};
    }
    KeyCode MouseSlot(int p, int s) const {
        const auto e = firmware_->Eeprom();
        const std::size_t o = SlotOffset(p, s);
        return {e[o], e[o + 1], e[o + 2], e[o + 3]};
    }
};

// Vendor section writes to the working copy: 40 05 00 aa b0 b1 b2 count.
bool IsVendorWrite(const std::string& line) {
    return line.rfind("out set-feature 40 05 00 ", 0) == 0;
}

TEST_F(ComboViewTest, AnOptionClickTurnsItOnAndSendsTheVendorSectionAndTheProfiles) {
    Read();
    ASSERT_EQ(Indicator(2), "CbS_E");  // hold middle, from the image
    ASSERT_EQ(Indicator(3), "CbS_D");
    const std::size_t before = Trace().size();
    ClickOption(3);  // hold CPI cycle: profile 1 has a CPI cycle button (slot 8)
    EXPECT_EQ(Indicator(3), "CbS_E");
    EXPECT_EQ(Indicator(2), "CbS_D") << "one game-profile switch at a time";
    EXPECT_EQ(Indicator(1), "CbS_E") << "the LED mode switch stays";

    const auto lines = SetFeaturesSince(before);
    ASSERT_GE(lines.size(), 56u);
    // The vendor section from address 0 in 55 three-byte writes, the last carrying 2 bytes...
    for (int i = 0; i < 55; ++i) {
        EXPECT_TRUE(IsVendorWrite(lines[i])) << i << ": " << lines[i];
        EXPECT_THAT(lines[i], HasSubstr(i < 54 ? " 03 ok" : " 02 ok")) << i;
    }
    EXPECT_THAT(lines[0], HasSubstr("40 05 00 00 "));
    EXPECT_THAT(lines[54], HasSubstr("40 05 00 A2 "));
    // ... then SaveProfiles: 147 bytes at 0xC0 into the EEPROM.
    EXPECT_THAT(lines[55], HasSubstr("40 07 00 C0 00 93 00 00"));
    EXPECT_EQ(MouseCombo(4), (KeyCode{0x07, 0xD1, 0xF0, 0x20}));
    EXPECT_EQ(MouseSlot(1, 8), (KeyCode{0x09, 0x00, 0x00, 0x08}));
    EXPECT_EQ(MouseSlot(1, 3), (KeyCode{0x01, 0x04, 0x00, 0x00}));
}

TEST_F(ComboViewTest, AnOptionWithoutItsButtonInTheShownProfileDoesNothing) {
    TForm1& f = Read();
    Click(W("Btn_Fixed_1"));  // profile 3 has no CPI up button
    ASSERT_EQ(f.CurrentProfile(), 3);
    const std::size_t before = Trace().size();
    ClickOption(4);
    EXPECT_THAT(SetFeaturesSince(before), IsEmpty());
    EXPECT_EQ(Indicator(4), "CbS_D");
    EXPECT_EQ(Indicator(2), "CbS_E");
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

TEST_F(ComboViewTest, TheLedModeSwitchEndsABackPlusRightGameSwitch) {
    Read();
    ClickOption(6);  // back + right switches to the game profile
    EXPECT_EQ(Indicator(6), "CbS_E");
    EXPECT_EQ(Indicator(1), "CbS_D") << "slot 2 holds one action";
    ClickOption(1);
    EXPECT_EQ(Indicator(1), "CbS_E");
    EXPECT_EQ(Indicator(6), "CbS_D");
    EXPECT_EQ(MouseCombo(2), (KeyCode{0x0E, 0x00, 0x00, 0x00}));
}

TEST_F(ComboViewTest, EngineerChoicesReachTheKeyPage) {
    // The engineer page's designed (Simplified Chinese) item texts.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    TForm1& f = Read();
    f.Btn_Engineer_0Click();
    auto* fireFun = W<QComboBox>("cb_ChangeFireFun");
    auto* offset = W<QLineEdit>("edt_OffSet");
    ASSERT_NE(fireFun, nullptr);
    ASSERT_NE(offset, nullptr);
    ASSERT_EQ(fireFun->count(), 7);
    EXPECT_EQ(fireFun->currentText(), "长按'中键'");
    EXPECT_EQ(offset->text(), "20");
    EXPECT_EQ(W<QComboBox>("cb_ChangeLEDModeFun")->currentText(), "'后退'+'右键'组合键");
    EXPECT_EQ(W<QComboBox>("cb_MidCom")->currentText(), "0x08");

    // A new offset is kept through the redraw and goes into the next switch.
    TypeOver(offset, "3a");
    EXPECT_EQ(offset->text(), "3a");
    Press(fireFun, Qt::Key_Down);  // hold CPI cycle
    EXPECT_EQ(fireFun->currentText(), "长按'CPI循环'");
    EXPECT_EQ(MouseCombo(4), (KeyCode{0x07, 0xD1, 0xF0, 0x3A}));
    EXPECT_EQ(W<QComboBox>("cb_MidCom")->currentText(), "0x00");
    EXPECT_EQ(W<QComboBox>("cb_CPICom")->currentText(), "0x08");
    EXPECT_EQ(offset->text(), "3a");
    EXPECT_EQ(Indicator(3), "CbS_E");
    EXPECT_EQ(Indicator(2), "CbS_D");
}

TEST_F(ComboViewTest, ShowingAReadImageSendsNothing) {
    // A mouse whose forward + right switches to the game profile at offset 0x30, with gun keys
    // that carry the mask of that switch and a recoil offset.
    auto eeprom = firmware_->Eeprom();
    ConfigImage img;
    std::copy(eeprom.begin(), eeprom.end(), img.Bytes().begin());
    img.SetComboKey(2, {0x07, 0xD1, 0xF0, 0x30});
    img.SetComboKey(4, {0x00, 0x00, 0x00, 0x00});
    for (int p = 1; p <= 3; ++p) {
        for (int s = 1; s <= 12; ++s) {
            KeyCode code = img.SlotCode(p, s);
            if (code[0] == 0x01 && code[1] >= 0x04) code[3] = code[1] == 0x10 ? 0x02 : 0x00;
            img.SetSlotCode(p, s, code);
        }
    }
    img.SetSlotCode(2, 6, {0x0B, 0x00, 0x01, 0x02});
    img.SetXOffset(3, -5);
    for (Section s : kAllSections) img.StoreSectionChecksum(s);
    std::copy(img.Bytes().begin(), img.Bytes().end(), eeprom.begin());
    firmware_->SetEeprom(eeprom);

    TForm1& f = Read();
    const std::size_t afterRead = Trace().size();
    f.Btn_Engineer_0Click();
    f.RedrawViews();
    f.Btn_Lang_0Click(2);
    EXPECT_THAT(SetFeaturesSince(afterRead), IsEmpty());
    for (const std::string& line : SetFeatures(Trace())) {
        EXPECT_FALSE(IsVendorWrite(line)) << line;
    }
    EXPECT_EQ(W<QComboBox>("cb_ChangeFireFun")->currentIndex(), 6);
    EXPECT_EQ(W<QComboBox>("cb_ChangeLEDModeFun")->currentIndex(), 0);
    EXPECT_TRUE(W<QCheckBox>("cb_IsGunFireMode")->isChecked());
    EXPECT_EQ(W<QComboBox>("cb_ForwardCom")->currentText(), "0x02");
    EXPECT_EQ(W<QComboBox>("cb_GunCom")->currentText(), "0x02");
    EXPECT_EQ(W<QLineEdit>("edt_OffSet")->text(), "30");
    EXPECT_EQ(W<QLineEdit>("edt_XOffset3")->text(), "-5");
    EXPECT_EQ(Indicator(7), "CbS_E");
    EXPECT_EQ(Indicator(1), "CbS_D");
    EXPECT_EQ(Indicator(2), "CbS_D");
}

TEST_F(ComboViewTest, RecoilOffsetsAreCorrectedWhereTyped) {
    TForm1& f = Read();
    f.Btn_Engineer_0Click();
    auto* x3 = W<QLineEdit>("edt_XOffset3");
    auto* y3 = W<QLineEdit>("edt_YOffset3");
    ASSERT_EQ(x3->text(), "0");
    const std::size_t before = Trace().size();
    TypeOver(x3, "200");
    EXPECT_EQ(x3->text(), "127");
    const auto lines = SetFeaturesSince(before);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "out set-feature 40 05 00 AD 7F 00 00 01 ok");
    EXPECT_EQ(f.Session().Image().XOffset(3), 127);
    EXPECT_EQ(firmware_->Working()[173], 0x7F);

    const std::size_t beforeMinus = Trace().size();
    TypeOver(y3, "-");
    EXPECT_EQ(y3->text(), "-");
    EXPECT_THAT(SetFeaturesSince(beforeMinus), IsEmpty());
    TypeOver(y3, "x");  // only digits and "-" can be typed
    EXPECT_EQ(y3->text(), "-");
}

}  // namespace
}  // namespace tkmv::testing
