// Keys pressed with modifiers held in the assembly-key dialog's edit tick those modifiers' boxes.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/ui/window_fixture.h"
#include "keys/ui/input_dialogs.h"
#include "skin/ui/language_ui.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

// Builds the environment each dialog needs from the fixture's form, so Environment may run only
// after MakeForm has set form_.
class AssemblyChordTest : public WindowTest {
  protected:
    DialogEnvironment Environment() {
        DialogEnvironment env;
        env.owner = form_.get();
        env.skin = &form_->SkinOf();
        env.languages = &form_->Langs();
        env.fontFamily = LanguageFontFamily(QString::fromStdString(form_->Langs().FontName()));
        env.layered = form_->Layered();
        return env;
    }
};

struct Press {
    int key;
    Qt::KeyboardModifiers held;
    const char* text;
};

// Each case opens a new dialog, optionally clicks a box, sends its presses to Edt_Assembly and
// optionally clicks another box. It then checks the edit text, all four boxes and the confirmed
// code.
TEST_F(AssemblyChordTest, HeldModifiersTickTheirBoxesAndTheKeyIsTaken) {
    MakeForm();
    const struct Case {
        const char* name;
        const char* boxFirst;  // a box clicked before the keys ("" none)
        std::vector<Press> presses;
        const char* unclick;  // a box clicked after the keys ("" none)
        const char* edit;
        // The confirmed code as eight hex digits. Across the cases the second byte follows the
        // ticked boxes (01 Ctrl, 03 Ctrl+Shift, 04 Alt). The third is the key's usage: 0x04 for A,
        // 0x05 for B, 0x3E for F5.
        const char* code;
        std::array<bool, 4> boxes;  // Ctrl, Shift, Alt, Win
    } cases[] = {
        {"Ctrl+Shift+A",
         "",
         {{Qt::Key_Control, Qt::ControlModifier, ""},
          {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, ""},
          {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "A"}},
         "",
         "Ctrl+Shift+A",
         "02030400",
         {true, true, false, false}},
        {"Alt+F5", "", {{Qt::Key_F5, Qt::AltModifier, ""}}, "", "Alt+F5", "0204" "3E00",
         {false, false, true, false}},
        {"Shift+A after the Ctrl box",
         "CB_Ctrl",
         {{Qt::Key_A, Qt::ShiftModifier, "A"}},
         "",
         "Ctrl+Shift+A",
         "02030400",
         {true, true, false, false}},
        {"a plain key keeps the boxes",
         "CB_Alt",
         {{Qt::Key_B, Qt::NoModifier, "b"}},
         "",
         "Alt+B",
         "02040500",
         {false, false, true, false}},
        {"the Shift box still unticks",
         "",
         {{Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "A"}},
         "CB_Shift",
         "Ctrl+A",
         "02010400",
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog per case, so boxes ticked by one case cannot carry into the next.
        TForm2 d(Environment());
        d.Open();
        auto* edit = d.findChild<QLineEdit*>("Edt_Assembly");
        ASSERT_NE(edit, nullptr);
        // A name whose first character is the terminator means no click.
        if (*c.boxFirst) d.findChild<QCheckBox*>(c.boxFirst)->click();
        for (const Press& p : c.presses) {
            // Modifier keys go in as their own presses with empty text, so the boxes are ticked
            // from the held flags and not from typed characters.
            QKeyEvent e(QEvent::KeyPress, p.key, p.held, QString::fromLatin1(p.text));
            QCoreApplication::sendEvent(edit, &e);
        }
        // Clicking after the keys checks that a box still changes a chord built from held
        // modifiers: Ctrl+Shift+A with Shift clicked ends as Ctrl+A, 02010400.
        if (*c.unclick) d.findChild<QCheckBox*>(c.unclick)->click();
        EXPECT_EQ(edit->text(), c.edit);
        const char* names[] = {"CB_Ctrl", "CB_Shift", "CB_Alt", "CB_Win"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.findChild<QCheckBox*>(names[i])->isChecked(), c.boxes[std::size_t(i)])
                << names[i];
        }
        const KeyCode code = d.State().Confirm().code;
        char hex[9];
        // Four bytes, each as two uppercase hex digits, fill eight characters plus the terminator,
        // hence hex[9].
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", code[0], code[1], code[2], code[3]);
        EXPECT_EQ(std::string(hex), c.code);
    }
}

}  // namespace
}  // namespace tkmv::testing
