// The rapid-fire controls of the advanced and engineer pages, the recoil page and the gun-key list
// in the window, on the virtual mouse with the built-in default image (Fire Key3 = 8 shots every
// 60 ms on button 9 of profiles 1 and 2).
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/ui/window_fixture.h"
#include "image/image.h"
#include "skin/ui/choosers.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

class FirePageTest : public WindowTest {
  protected:
    // Builds the form with MakeForm and calls Arrive before returning it, so every test starts
    // through the same steps.
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        return f;
    }
    // sendEvent delivers synchronously, so the widget handles both the press and the release
    // before this returns, with no event loop needed; text carries the typed character.
    static void Press(QWidget* w, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
    // Selects all and then types each character, so the new text replaces the old one and passes
    // through the same key handling as a user's typing; a missing edit fails the test and returns.
    static void TypeOver(QLineEdit* edit, const QString& text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        for (QChar c : text) Press(edit, c.unicode(), QString(c));
    }
    // A wrong widget name yields the literal "missing", so it shows up as a failed comparison
    // instead of a null dereference.
    QString Text(const char* name) const {
        auto* edit = W<QLineEdit>(name);
        return edit ? edit->text() : QStringLiteral("missing");
    }
    // Reads the four code bytes at SlotOffset(profile, slot) from the firmware's EEPROM, so the
    // checks see what reached the device and not what the window shows.
    KeyCode Stored(int profile, int slot) const {
        const auto e = firmware_->Eeprom();
        KeyCode c{};
        for (std::size_t i = 0; i < 4; ++i) c[i] = e[SlotOffset(profile, slot) + i];
        return c;
    }
    // True only when the label exists and its pixmap matches the named skin picture; both are
    // converted to QImage, so the comparison is pixel by pixel.
    bool Shows(const char* name, const char* picture) const {
        auto* label = W<SkinLabel>(name);
        return label && label->pixmap().toImage() == form_->SkinOf().Picture(picture).toImage();
    }
};

TEST_F(FirePageTest, BothViewsShowTheKeysAndAnEditRewritesTheirButtons) {
    Read();
    EXPECT_EQ(Text("Edt_Repeat1"), "3");
    EXPECT_EQ(Text("Edt_DelayTime3"), "60");
    EXPECT_EQ(W<QComboBox>("cb_Fire3Count")->currentIndex(), 7);
    EXPECT_EQ(Text("edt_Fire2Time"), "60");

    Click(W("Btn_Adv_1"));
    TypeOver(W<QLineEdit>("Edt_DelayTime3"), "80");
    // One interval edit on the advanced page rewrites button 9 in both profiles 1 and 2, and the
    // engineer page's field for the same key follows.
    EXPECT_EQ(Stored(1, 9), (KeyCode{0x06, 0x17, 0x00, 0x50}));
    EXPECT_EQ(Stored(2, 9), (KeyCode{0x06, 0x17, 0x00, 0x50}));
    EXPECT_EQ(firmware_->Eeprom()[494], 80);
    EXPECT_EQ(Text("edt_Fire3Time"), "80");
    EXPECT_EQ(W<SkinLabel>("Key9")->text(), "Fire Key3");

    // Beyond the limit the field shows the limit.
    TypeOver(W<QLineEdit>("Edt_DelayTime3"), "5000");
    EXPECT_EQ(Text("Edt_DelayTime3"), "4094");

    // Clicking the hold label changes profile 1's button 9 code, ticks the hidden check box and
    // shows the CbS_E picture.
    Click(W("lbl_Fire3Continue"));
    EXPECT_EQ(Stored(1, 9), (KeyCode{0x06, 0x97, 0x0F, 0xFE}));
    EXPECT_TRUE(Shows("Img_Fire3Continue", "CbS_E"));
    EXPECT_TRUE(W<QCheckBox>("cb_Fire3Continue")->isChecked());
}

// The engineer's hold box speaks for the buttons of all three profiles, the advanced page's mark
// for the current profile's; an interval edit keeps each button's own hold flag.
TEST_F(FirePageTest, HoldFlagsOfOtherProfilesAreShownAndKept) {
    // The section checksum is stored again after the edit, so profile 2's section matches its
    // changed bytes before the image goes to the firmware and the form reads it.
    const auto eeprom = firmware_->Eeprom();
    ConfigImage img;
    std::copy_n(eeprom.begin(), img.Bytes().size(), img.Bytes().begin());
    img.SetSlotCode(2, 9, {0x06, 0x97, 0x00, 0x3C});  // Fire Key3 with hold on profile 2 only
    img.StoreSectionChecksum(ProfileSection(2));
    firmware_->SetEeprom(img.Bytes());
    Read();
    // With hold set on only some profiles, the box is checked but shows CbS_D instead of CbS_E.
    EXPECT_TRUE(Shows("Img_Fire3Continue", "CbS_D"));
    EXPECT_TRUE(W<QCheckBox>("cb_Fire3Continue")->isChecked());

    Click(W("Btn_Adv_1"));
    TypeOver(W<QLineEdit>("Edt_DelayTime3"), "80");
    EXPECT_EQ(Stored(1, 9), (KeyCode{0x06, 0x17, 0x00, 0x50}));
    // Each profile keeps its own hold state while taking the new interval; only profile 2's code
    // differs from profile 1's.
    EXPECT_EQ(Stored(2, 9), (KeyCode{0x06, 0x97, 0x00, 0x50}));
    EXPECT_TRUE(Shows("Img_Fire3Continue", "CbS_D"));
    EXPECT_TRUE(W<QCheckBox>("cb_Fire3Continue")->isChecked());
}

TEST_F(FirePageTest, TheButtonMenuOpensTheRecoilPageAndConfirmAssignsThePreset) {
    TForm1& f = Read();
    Click(W("Btn_Switch_1"));
    // Btn_Switch_1 selects profile 2; the assert makes sure that the following key click edits
    // that profile.
    ASSERT_EQ(f.CurrentProfile(), 2);
    Click(W("Key12"));
    // Key_FireMacro in Key12's menu opens gbPage6, the recoil page, on a preset whose first stage
    // row alone is visible.
    Click(W("Key_FireMacro"));
    ASSERT_TRUE(Visible("gbPage6"));
    EXPECT_EQ(Text("Edt_FireCnt1"), "0");
    EXPECT_EQ(Text("Edt_FireY1"), "5");
    EXPECT_EQ(Text("Edt_FireTime1"), "50");
    EXPECT_FALSE(Visible("Edt_FireCnt2"));

    // Choosing preset 7 shows its third stage row and marks the button with the Gun7_02 picture.
    Click(W("Btn_Fire7"));
    EXPECT_TRUE(Visible("Edt_FireCnt3"));
    EXPECT_TRUE(Shows("Img_Fire7", "Gun7_02"));
    TypeOver(W<QLineEdit>("Edt_FireX1Offset"), "50");
    TypeOver(W<QLineEdit>("Edt_FireX1"), "100");
    // After an offset of 50, typing 100 into the X field leaves 77 in it. That same 77 is later
    // found in the fire bodies area at offset 32 * 7 + 7.
    EXPECT_EQ(Text("Edt_FireX1"), "77");

    Click(W("Btn_FireConfirm"));
    EXPECT_TRUE(Visible("gbPage1"));
    // Confirm returns to gbPage1, writes the preset's code to profile 2's button 12, and the
    // button's label takes the preset's name.
    EXPECT_EQ(Stored(2, 12), (KeyCode{0x0B, 0x07, 0x03, 0x00}));
    EXPECT_EQ(W<SkinLabel>("Key12")->text(), "7.62mm Fire");
    EXPECT_EQ(firmware_->Eeprom()[kFireBodiesOffset + 32 * 7 + 7], 77);
}

TEST_F(FirePageTest, StageColoursComeFromTheColourChooser) {
    TForm1& f = Read();
    // The form owns the chooser after the move, so the test keeps a reference through which it
    // queues the answer before the asking click and counts the requests.
    auto chooser = std::make_unique<ScriptedColourChooser>();
    ScriptedColourChooser& colours = *chooser;
    f.SetColourChooser(std::move(chooser));
    colours.Answer(QColor(1, 2, 3));
    Click(W("Btn_Switch_1"));
    Click(W("Key12"));
    Click(W("Key_FireMacro"));
    Click(W("IB_FireColor1"));
    ASSERT_EQ(colours.Requests().size(), 1u);
    EXPECT_EQ(f.Image().BaseColour(1), (Colour{1, 2, 3}));
    EXPECT_EQ(firmware_->Working()[57], 1);
    EXPECT_EQ(firmware_->Working()[59], 3);

    // Exit leaves without assigning.
    const KeyCode before = Stored(2, 12);
    // Exit goes back to gbPage1 and leaves button 12's code as it was before the page opened.
    Click(W("Btn_FireExit"));
    EXPECT_TRUE(Visible("gbPage1"));
    EXPECT_EQ(Stored(2, 12), before);
}

TEST_F(FirePageTest, TheGunKeyListIsKeptInTheDataFolder) {
    Read();
    // Three combo choices describe one gun-key entry; Add lists it as "Fire Macro1" and writes the
    // list file into data/tkmv745x under the test's folder.
    W<QComboBox>("cb_SOSStartIndex")->setCurrentIndex(2);
    W<QComboBox>("cb_SOSNumber")->setCurrentIndex(2);
    W<QComboBox>("cb_SOSLB")->setCurrentIndex(1);
    W<QPushButton>("btn_AddScript")->click();
    auto* names = W<QListWidget>("LB_ScriptName");
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->item(0)->text(), "Fire Macro1");
    QFile file(QDir(dir_.path()).filePath("data/tkmv745x/Fire Macro.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds 40 bytes, and its first four are the new entry's code.
    ASSERT_EQ(bytes.size(), 40);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0B120300"));

    names->setCurrentRow(0);
    // Deleting the selected row leaves the list empty.
    W<QPushButton>("btn_DelScript")->click();
    EXPECT_EQ(names->count(), 0);
}

// LB_Script, opened by the engineer menu's gun-key entry, assigns the chosen entry to the button
// whose editor opened the menu, in that button's profile.
TEST_F(FirePageTest, TheGunKeyListAssignsAnEntryToTheEngineerButton) {
    TForm1& f = Read();
    W<QComboBox>("cb_SOSStartIndex")->setCurrentIndex(2);
    W<QComboBox>("cb_SOSNumber")->setCurrentIndex(2);
    W<QComboBox>("cb_SOSLB")->setCurrentIndex(1);
    W<QPushButton>("btn_AddScript")->click();
    W<QComboBox>("cb_SOSStartIndex")->setCurrentIndex(0);
    W<QComboBox>("cb_SOSNumber")->setCurrentIndex(0);
    W<QComboBox>("cb_SOSLB")->setCurrentIndex(0);
    W<QPushButton>("btn_AddScript")->click();
    // Two entries are added before the engineer page opens, so the list offers two choices;
    // profile 1's button 5 is read first to prove later that it stays unchanged.
    f.Btn_Engineer_0Click();
    const KeyCode otherProfile = Stored(1, 5);

    Click(W("btn_Key305"));
    QWidget* opener = W("Key_TLFireMacro");
    ASSERT_NE(opener, nullptr);
    // An enter event at the opener's centre shows LB_Script; itemClicked is then invoked through
    // the meta-object, so the connected slot runs as it would for a real click on the second
    // entry.
    const QPointF local(opener->width() / 2.0, opener->height() / 2.0);
    QEnterEvent enter(local, local, opener->mapToGlobal(local));
    QCoreApplication::sendEvent(opener, &enter);
    auto* scripts = W<QListWidget>("LB_Script");
    ASSERT_TRUE(scripts->isVisible());
    ASSERT_EQ(scripts->count(), 2);
    QMetaObject::invokeMethod(scripts, "itemClicked", Q_ARG(QListWidgetItem*, scripts->item(1)));
    EXPECT_FALSE(scripts->isVisible());
    // Only profile 3's button 5 takes the second entry's code, the button shows the entry's name,
    // and no message appears.
    EXPECT_EQ(Stored(3, 5), (KeyCode{0x0B, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Stored(1, 5), otherProfile);
    EXPECT_EQ(W<QPushButton>("btn_Key305")->text(), "Fire Macro2");
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

TEST_F(FirePageTest, TheEngineersImportRefusesAShortAreaFile) {
    TForm1& f = Read();
    auto chooser = std::make_unique<ScriptedFileChooser>();
    ScriptedFileChooser& files = *chooser;
    f.SetFileChooser(std::move(chooser));
    const QString shortFile = QDir(dir_.path()).filePath("short.bin");
    QFile out(shortFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A 100-byte file is offered; importing it leaves the EEPROM unchanged and shows exactly one
    // message, and that message contains 480.
    out.write(QByteArray(100, '\x11'));
    out.close();
    const auto before = firmware_->Eeprom();
    files.Answer(shortFile);
    W<QPushButton>("Btn_ImportGunMacro")->click();
    EXPECT_EQ(firmware_->Eeprom(), before);
    ASSERT_EQ(f.MessagesShown().size(), 1);
    EXPECT_TRUE(f.MessagesShown().front().contains("480"));
}

}  // namespace
}  // namespace tkmv::testing
