// The engineer page in the window, on the virtual mouse with the built-in default image: the page
// shows the read image without echoing it, edits send what the editor sends, and the factory
// restore leaves the window in the no-device state when the mouse does not come back.
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "app/ui/window_fixture.h"
#include "engineer/engineer_editor.h"
#include "image/transfer/device_session.h"

namespace tkmv::testing {
namespace {

class EngineerPageTest : public WindowTest {
  protected:
    // Builds the window and lets the virtual mouse arrive, so the page already holds the image
    // read from it before the test looks.
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        return f;
    }
};

TEST_F(EngineerPageTest, ShowsTheReadImageAndSendsNothing) {
    TForm1& f = Read();
    const auto eeprom = firmware_->Eeprom();
    // Each register edit shows its EEPROM byte as two hex digits: byte 40 here and byte 9 on the
    // next line.
    EXPECT_EQ(W<QLineEdit>("edt_LEDInit0")->text().toStdString(), HexText2(eeprom[40]));
    EXPECT_EQ(W<QLineEdit>("edt_Avg_lb_lq")->text().toStdString(), HexText2(eeprom[9]));
    const EngineerOption& o = *FindEngineerOption("cb_CPIIndication");
    // The combo index is not the raw field. Bits 4..5 of byte 5 go through the option's shown
    // table to pick the item.
    EXPECT_EQ(W<QComboBox>("cb_CPIIndication")->currentIndex(), o.shown[(eeprom[5] >> 4) & 3]);
    EXPECT_EQ(W<QComboBox>("cb_CPIIndication")->count(), 3);
    EXPECT_EQ(W<QLineEdit>("edt_VID")->text(), "D1E4");
    // Only set-feature requests made after this point are counted, so the check proves that
    // redrawing sends nothing back to the mouse.
    const std::size_t afterRead = Trace().size();
    f.RedrawViews();
    EXPECT_TRUE(SetFeatures(Trace(), afterRead).empty());
}

TEST_F(EngineerPageTest, ARegisterAbove255ShowsAndSendsFF) {
    Read();
    QLineEdit* edit = W<QLineEdit>("edt_LEDInit0");
    ASSERT_TRUE(edit);
    // 0x1FF does not fit in a byte. The edit clamps it to FF, on screen and in working byte 40.
    edit->setText("1FF");
    // Qt emits textEdited only for user edits, not for setText, so the test emits it by hand to
    // run the page's handler.
    emit edit->textEdited(edit->text());
    EXPECT_EQ(edit->text(), "FF");
    EXPECT_EQ(firmware_->Working()[40], 0xFF);
}

TEST_F(EngineerPageTest, RegisterEditsTakeHexDigitsOnlyAndShowWhatTheMouseHolds) {
    Read();
    QLineEdit* edit = W<QLineEdit>("edt_Avg_lb_lq");
    ASSERT_TRUE(edit);
    const QString held = QString::fromStdString(HexText2(firmware_->Working()[9]));
    // Sends a key press straight to the edit, so the text goes through the edit's own input checks
    // as typed text would.
    const auto type = [edit](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
    };
    edit->setFocus();
    edit->selectAll();
    const std::size_t before = Trace().size();
    // With all the text selected, a non-hex G is refused. The held value stays and no request is
    // sent.
    type(Qt::Key_G, "G");
    EXPECT_EQ(edit->text(), held);
    EXPECT_TRUE(SetFeatures(Trace(), before).empty());

    // The 5 replaces the selection and the lowercase g is refused too, so the text is "5" and
    // working byte 9 becomes 0x05.
    type(Qt::Key_5, "5");
    type(Qt::Key_G, "g");
    EXPECT_EQ(edit->text(), "5");
    EXPECT_EQ(firmware_->Working()[9], 0x05);

    // Emptied and left: the edit shows the mouse's value again.
    type(Qt::Key_Backspace, "");
    EXPECT_EQ(edit->text(), "");
    emit edit->editingFinished();
    // The value comes back padded to two digits, "05", and not as the typed "5".
    EXPECT_EQ(edit->text(), "05");
}

TEST_F(EngineerPageTest, TheFireCountListsOfferOneToFifteen) {
    Read();
    // Each of the three lists runs from "1" to "15", one item per count.
    for (const char* name : {"cb_Fire1Count", "cb_Fire2Count", "cb_Fire3Count"}) {
        QComboBox* list = W<QComboBox>(name);
        ASSERT_TRUE(list) << name;
        EXPECT_EQ(list->count(), 15) << name;
        EXPECT_EQ(list->itemText(0), "1") << name;
        EXPECT_EQ(list->itemText(list->count() - 1), "15") << name;
    }
}

TEST_F(EngineerPageTest, AnOptionChoiceWritesItsByte) {
    TForm1& f = Read();
    QComboBox* combo = W<QComboBox>("cb_CPIIndication");
    ASSERT_TRUE(combo);
    // setCurrentIndex does not emit activated, so the test emits it. Item 1 writes field value 2,
    // not 1, into bits 4..5 of byte 5. The value lands both in the mouse's working copy and in the
    // session's image.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ((firmware_->Working()[5] >> 4) & 3, 2);
    EXPECT_EQ((f.Session().Image().Byte(5) >> 4) & 3, 2);
}

// The package decides whether buttons 10..12 of each profile are offered on the key table.
TEST_F(EngineerPageTest, ThePackageShowsOrHidesButtonsTenToTwelve) {
    Read();
    QComboBox* package = W<QComboBox>("cb_Package");
    ASSERT_TRUE(package);
    for (int item : {0, 1}) {
        package->setCurrentIndex(item);
        emit package->activated(item);
        // Bit 7 of byte 5 follows the package choice: item 0 clears it and item 1 sets it.
        const bool rgb = ((firmware_->Working()[5] >> 7) & 1) != 0;
        EXPECT_EQ(rgb, item == 1) << "item 0 is A-Tech LED, item 1 RGB LED";
        for (const char* name : {"btn_Key110", "lbl_Key112", "btn_Key211", "btn_Key312"}) {
            // Buttons 10 to 12 of every profile are visible only while bit 7 is set. Button 9
            // stays visible in both cases.
            EXPECT_EQ(!W(name)->isHidden(), rgb) << name << " item " << item;
        }
        EXPECT_FALSE(W("btn_Key109")->isHidden());
    }
}

TEST_F(EngineerPageTest, ARestoreAfterWhichTheMouseDoesNotReturnEndsInTheNoDeviceState) {
    TForm1& f = Read();
    // A restart delay of an hour means the mouse never reappears during the test.
    firmware_->SetRestartDelay(std::chrono::hours(1));
    QPushButton* button = W<QPushButton>("Btn_Default");
    ASSERT_TRUE(button);
    button->click();
    // Exactly one restart was asked for. The window then shows no device, is not stuck reading,
    // keeps the device timer running, and leaves both factory buttons enabled.
    EXPECT_EQ(firmware_->RestartCount(), 1);
    EXPECT_TRUE(f.NoDeviceMark());
    EXPECT_FALSE(f.Session().Link().BusyReading());
    EXPECT_TRUE(f.Session().Link().DevTimerEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(W<QPushButton>("Btn_PatchCode")->isEnabled());
}

TEST_F(EngineerPageTest, CaptionsAndItemsFollowTheLocale) {
    // The default locale is restored at the end, so later tests build their windows under it.
    const QLocale before;
    struct Case {
        QLocale locale;
        const char* ledType;   // cb_LEDMode item 2
        const char* fireFun;   // cb_ChangeFireFun item 1
        const char* fireBox;   // gbFireMode
        const char* gunMacro;  // Btn_ImportGunMacro
        const char* holdFire;  // lbl_FireKeyContinue, the heading of the rapid-fire check boxes
    };
    // Only simplified Chinese changes these captions; traditional Chinese keeps the English text.
    // The LED item 2, "RGB LED", "Profile 3" and "Fixed Color" are the same in every locale.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "ZK LED", "Press 'Middle Key'",
         "Fire Key", "Import Fire Macro", "Continue"},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), "ZK LED",
         "长按'中键'", "连击键", "导入压枪宏", "按住持续连发"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "ZK LED",
         "Press 'Middle Key'", "Fire Key", "Import Fire Macro", "Continue"},
    };
    for (const Case& c : cases) {
        // The default is set before Read, so the new window is built under this locale.
        QLocale::setDefault(c.locale);
        Read();
        const QString name = c.locale.name();
        QComboBox* ledMode = W<QComboBox>("cb_LEDMode");
        ASSERT_EQ(ledMode->count(), 3) << name.toStdString();
        EXPECT_EQ(ledMode->itemText(0), "RGB LED");
        EXPECT_EQ(ledMode->itemText(2), QString::fromUtf8(c.ledType));
        QComboBox* fireFun = W<QComboBox>("cb_ChangeFireFun");
        ASSERT_EQ(fireFun->count(), 7);
        EXPECT_EQ(fireFun->itemText(1), QString::fromUtf8(c.fireFun)) << name.toStdString();
        EXPECT_EQ(W<QGroupBox>("gbFireMode")->title(), QString::fromUtf8(c.fireBox));
        EXPECT_EQ(W<QPushButton>("Btn_ImportGunMacro")->text(), QString::fromUtf8(c.gunMacro));
        EXPECT_EQ(W<QLabel>("lbl_FireKeyContinue")->text(), QString::fromUtf8(c.holdFire));
        EXPECT_EQ(W<QComboBox>("cb_Profile")->itemText(2), "Profile 3");
        EXPECT_EQ(W<QComboBox>("cb_Profile1Color")->itemText(10), "Fixed Color");
        EXPECT_EQ(W<QComboBox>("cb_BtnEFT")->count(), 2);
        // Drops the window, so the next case builds a new one under its own locale.
        form_.reset();
    }
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace tkmv::testing
