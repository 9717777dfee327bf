// The hidden recoil-macro editor of the recoil page on the virtual mouse with the built-in default
// image: shown by the access code on the page background, the ten names with the name dialog,
// the event list of a macro, the row menu's Delete and Insert with the insert box, and recording
// of the left button, all within the macro's 32-byte slot and without writing to the mouse.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <deque>

#include "fire/ui/fire_page_view.h"
#include "fire/ui/recoil_macro_view.h"
#include "macros/ui/event_list_fixture.h"
#include "skin/ui/skin_label.h"

namespace tkmv::testing {
namespace {

class RecoilMacroViewTest : public EventListTest {
  protected:
    TForm1& Open() {
        TForm1& f = MakeForm();
        Arrive();
        // dlgPass takes the queued codes, the name dialog the queued names (empty: closed).
        QObject::connect(&f, &TForm1::modalShown, &f, [this](QWidget* dialog) {
            const QString name = dialog->objectName();
            std::deque<QString>* queue = name == "dlgPass" ? &codes_
                                         : name == "Form3" ? &names_
                                                           : nullptr;
            if (!queue) return;
            asked_ << name;
            AnswerFrom(dialog, *queue);
        });
        Click(W("Btn_Switch_1"));
        Click(W("Key12"));
        Click(W("Key_FireMacro"));
        return f;
    }
    void Unlock() {
        codes_ = {"KorvanxTB"};
        for (int i = 0; i < 5; ++i) emit W<SkinLabel>("Img_Base_6")->doubleClicked();
        ASSERT_TRUE(View().Shown());
    }
    RecoilMacroView& View() {
        for (const auto& v : form_->Views()) {
            if (auto* r = dynamic_cast<RecoilMacroView*>(v.get())) return *r;
        }
        throw std::logic_error("no recoil macro view");
    }
    // Macro `macro`'s body in the recoil edit copy.
    FireBody BodyOf(int macro) {
        for (const auto& v : form_->Views()) {
            if (auto* p = dynamic_cast<FirePageView*>(v.get())) {
                return p->Editor().Bodies()[static_cast<std::size_t>(macro - 1)];
            }
        }
        throw std::logic_error("no recoil page view");
    }
    // The body's bytes up to and including the closing 0x00.
    static std::vector<std::uint8_t> Stream(const FireBody& body) {
        const std::size_t n = RecoilBodyLength(body);
        return std::vector<std::uint8_t>(body.begin(), body.begin() + static_cast<long>(n));
    }
    void Insert(int row, int choice, const char* edit = nullptr, const char* value = nullptr) {
        RightClick("LB_FireMacro", row);
        ASSERT_TRUE(Visible("Pnl_DevFireContent"));
        Click(W("Btn_FireInsert"));
        W<QComboBox>("CB_InsertFire")->setCurrentIndex(choice);
        if (edit) W<QLineEdit>(edit)->setText(value);
        Click(W("Btn_FireOK"));
    }

    std::deque<QString> codes_;
    std::deque<QString> names_;
    QStringList asked_;
};

TEST_F(RecoilMacroViewTest, TheShortCodeOnThePageBackgroundShowsTheEditor) {
    Open();
    const char* controls[] = {"Btn_FireStart", "LB_FireMacroName", "LB_FireMacro", "GB_FireDelay"};
    for (const char* name : controls) EXPECT_FALSE(Visible(name)) << name;
    codes_ = {"KorvanxTBQWL", "KorvanxTB"};
    // Every fifth double-click asks; the full code does not count here.
    for (int i = 0; i < 5; ++i) emit W<SkinLabel>("Img_Base_6")->doubleClicked();
    EXPECT_EQ(asked_, QStringList{"dlgPass"});
    for (const char* name : controls) EXPECT_FALSE(Visible(name)) << name;
    for (int i = 0; i < 5; ++i) emit W<SkinLabel>("Img_Base_6")->doubleClicked();
    for (const char* name : controls) EXPECT_TRUE(Visible(name)) << name;
    EXPECT_FALSE(Visible("CB_InsertFire"));
    EXPECT_FALSE(Visible("Btn_FireOK"));
    // With the flag on, the next double-click hides them without asking.
    emit W<SkinLabel>("Img_Base_6")->doubleClicked();
    for (const char* name : controls) EXPECT_FALSE(Visible(name)) << name;
    EXPECT_EQ(asked_.size(), 2);
}

TEST_F(RecoilMacroViewTest, TheNamesAreRenamedAndAMacroIsListedAsEvents) {
    TForm1& f = Open();
    Unlock();
    const QStringList names = Rows(List("LB_FireMacroName"));
    ASSERT_EQ(names.size(), 10);

    Select("LB_FireMacroName", 0);
    EXPECT_EQ(Rows(List("LB_FireMacro")),
              (QStringList{"LeftKey", "40 ms", "Rep-Start  0", "X: 0  Y: 5", "50 ms", "Rep-Stop",
                           "LeftKey", "40 ms"}));

    // A name in use is refused with its message; a closed dialog changes nothing.
    names_ = {names[1], "", "Spray"};
    RightClick("LB_FireMacroName", 0);
    ASSERT_TRUE(Visible("Pnl_DevFireMacro"));
    Click(W("Btn_NewFireName"));
    ASSERT_EQ(f.MessagesShown().size(), 1);
    EXPECT_EQ(f.MessagesShown().front(), "This macro already exists");
    RightClick("LB_FireMacroName", 0);
    Click(W("Btn_NewFireName"));
    EXPECT_EQ(Rows(List("LB_FireMacroName")), names);
    RightClick("LB_FireMacroName", 0);
    Click(W("Btn_NewFireName"));
    EXPECT_EQ(List("LB_FireMacroName")->item(0)->text(), "Spray");
    EXPECT_EQ(Rows(List("LB_FireMacroName")).mid(1), names.mid(1));
    EXPECT_EQ(f.MessagesShown().size(), 1);
}

TEST_F(RecoilMacroViewTest, RowMenusDeleteAndInsertWithinTheSlot) {
    TForm1& f = Open();
    Unlock();
    const auto eeprom = firmware_->Eeprom();
    Select("LB_FireMacroName", 0);

    RightClick("LB_FireMacro", 1);
    ASSERT_TRUE(Visible("Pnl_DevFireContent"));
    Click(W("Btn_FireDel"));
    EXPECT_FALSE(Visible("Pnl_DevFireContent"));
    EXPECT_EQ(Stream(BodyOf(1)),
              (std::vector<std::uint8_t>{0xA1, 0xFD, 0x00, 0x04, 0x00, 0x05, 0xFE, 0x00, 0x32, 0xFC,
                                         0x21, 0xFE, 0x00, 0x28, 0x00}));

    // No key insertion is offered.
    RightClick("LB_FireMacro", 0);
    Click(W("Btn_FireInsert"));
    EXPECT_EQ(W<QComboBox>("CB_InsertFire")->count(), 6);
    EXPECT_TRUE(Visible("CB_InsertFire"));
    EXPECT_FALSE(Visible("IB_FireRecDelay"));
    W<QComboBox>("CB_InsertFire")->setCurrentIndex(2);  // X/Y front
    EXPECT_TRUE(Visible("edt_FireXAxisValue"));
    W<QLineEdit>("edt_FireXAxisValue")->setText("-3");
    W<QLineEdit>("edt_FireYAxisValue")->setText("7");
    Click(W("Btn_FireOK"));
    EXPECT_FALSE(Visible("CB_InsertFire"));
    EXPECT_TRUE(Visible("IB_FireRecDelay"));
    EXPECT_EQ(List("LB_FireMacro")->item(0)->text(), "X: -3  Y: 7");
    EXPECT_EQ(RecoilBodyLength(BodyOf(1)), 18u);

    // Delays of 3 bytes fit until the 32-byte slot is full; the one that does not is refused.
    for (int i = 0; i < 4; ++i) Insert(0, 0, "Edt_InsertFireDelay", "20");
    EXPECT_EQ(RecoilBodyLength(BodyOf(1)), 30u);
    EXPECT_TRUE(f.MessagesShown().isEmpty());
    const FireBody full = BodyOf(1);
    Insert(0, 0, "Edt_InsertFireDelay", "20");
    ASSERT_EQ(f.MessagesShown().size(), 1);
    EXPECT_EQ(f.MessagesShown().front(), "Macro bin length out of range");
    EXPECT_TRUE(Visible("CB_InsertFire"));
    Click(W("Btn_FireCancel"));
    EXPECT_EQ(BodyOf(1), full);
    EXPECT_EQ(BodyOf(2)[0], 0xA1);  // the next macro is untouched
    // Nothing reaches the mouse before a preset is confirmed.
    EXPECT_EQ(firmware_->Eeprom(), eeprom);
}

TEST_F(RecoilMacroViewTest, RecordingTakesTheLeftButtonUntilTheSlotIsFull) {
    TForm1& f = Open();
    Unlock();
    const auto eeprom = firmware_->Eeprom();
    Select("LB_FireMacroName", 1);
    Click(W("IB_FireNoDelay"));
    Click(W("Btn_FireStart"));
    ASSERT_TRUE(View().Editor().Recording());
    EXPECT_EQ(W<SkinLabel>("Btn_FireStart")->text(), f.Text("Str401"));
    EXPECT_FALSE(List("LB_FireMacroName")->isEnabled());

    QWidget* target = W("Img_P6");
    Click(target);
    // The right button is not recorded.
    const QPointF at(3, 3);
    QMouseEvent right(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &right);
    EXPECT_EQ(Rows(List("LB_FireMacro")), (QStringList{"LeftKey", "LeftKey"}));
    EXPECT_EQ(Stream(BodyOf(2)), (std::vector<std::uint8_t>{0xA1, 0x21, 0x00}));

    // The recording stops by itself before the body passes its slot.
    for (int i = 0; i < 20 && View().Editor().Recording(); ++i) Click(target);
    EXPECT_FALSE(View().Editor().Recording());
    EXPECT_EQ(W<SkinLabel>("Btn_FireStart")->text(), f.Text("Str400"));
    EXPECT_TRUE(List("LB_FireMacroName")->isEnabled());
    EXPECT_LE(RecoilBodyLength(BodyOf(2)), kFireBodySize);
    EXPECT_GE(RecoilBodyLength(BodyOf(2)), kFireBodySize - 1);
    EXPECT_EQ(BodyOf(3)[0], 0xA1);  // the next macro is untouched
    EXPECT_EQ(firmware_->Eeprom(), eeprom);
}

}  // namespace
}  // namespace tkmv::testing
