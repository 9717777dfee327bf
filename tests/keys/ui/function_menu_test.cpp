// The function menus in the window against the virtual mouse: opening from a key label and from
// the engineer key table, submenus by hovering, closing, choosing an entry (the mouse receives the
// code, every view shows the new text), the Left-Key rule, the user-defined entry with its
// dialog; and the placement rules on their own.
#include <QCheckBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "app/ui/window_fixture.h"
#include "app/window_controls.h"
#include "keys/ui/menu_placement.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// ---- Placement rules ----

struct PlacementCase {
    const char* what;
    menu_place::Point got;
    menu_place::Point expected;
};

TEST(MenuPlacement, OpensBesideItsOriginAndFlipsAtTheWindowEdges) {
    using namespace menu_place;
    const Size keyWindow{1030, 662};
    const Size engineerPage{1256, 680};
    const Size mainMenu{190, 170};
    const Size engineerMenu{190, 194};
    const Size special{210, 314};
    const Box mainAtKey1{345, 115, 190, 170};
    const Box mainNearRight{665, 115, 190, 170};
    const Box specialEntry{2, 25, 186, 24};
    const Box cpiEntry{2, 1, 206, 24};
    const PlacementCase cases[] = {
        {"label: top-left corner at its centre",
         AtKeyLabel({260, 102, 170, 27}, mainMenu, keyWindow),
         {345, 115}},
        {"label near the right edge: opens left of the centre",
         AtKeyLabel({770, 102, 170, 27}, mainMenu, keyWindow),
         {665, 115}},
        {"label near the bottom edge: opens above the centre",
         AtKeyLabel({260, 600, 170, 27}, mainMenu, keyWindow),
         {345, 443}},
        {"editor: 10 right of its left edge, bottom 38 below its top",
         AtEngineerEditor({300, 300, 110, 24}, engineerMenu, engineerPage),
         {310, 144}},
        {"editor near the right edge: right edge 10 right of the editor's",
         AtEngineerEditor({1100, 300, 110, 24}, engineerMenu, engineerPage),
         {1030, 144}},
        {"editor of a first row: kept inside the page",
         AtEngineerEditor({300, 100, 110, 24}, engineerMenu, engineerPage),
         {310, 0}},
        {"second level: right of the entry, level with it",
         Level2(mainAtKey1, specialEntry, special, 210, 170, keyWindow),
         {535, 140}},
        {"second level when the cascade would reach the right edge: left of Pnl_Main",
         Level2(mainNearRight, specialEntry, special, 210, 170, keyWindow),
         {455, 140}},
        {"second level near the bottom: its bottom level with the entry's",
         Level2({345, 400, 190, 170}, specialEntry, special, 210, 170, keyWindow),
         {535, 135}},
        {"third level: right of the entry of Pnl_Special",
         Level3(mainAtKey1, {535, 140, 210, 314}, cpiEntry, {170, 74}, keyWindow),
         {745, 141}},
        {"third level flipped with the cascade: left of Pnl_Special",
         Level3(mainNearRight, {455, 140, 210, 314}, cpiEntry, {170, 74}, keyWindow),
         {285, 141}},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(c.got.x, c.expected.x) << c.what;
        EXPECT_EQ(c.got.y, c.expected.y) << c.what;
    }
}

// ---- In the window ----

class FunctionMenuTest : public WindowTest {
  protected:
    // The pointer enters or leaves a widget.
    void Hover(const char* name) {
        QWidget* w = W(name);
        ASSERT_NE(w, nullptr) << name;
        const QPointF local(w->width() / 2.0, w->height() / 2.0);
        QEnterEvent enter(local, local, w->mapToGlobal(local));
        QCoreApplication::sendEvent(w, &enter);
    }
    void Leave(const char* name) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(W(name), &leave);
    }
    // A widget's place in the window.
    QRect InWindow(const char* name) const {
        QWidget* w = W(name);
        return QRect(w->mapTo(form_.get(), QPoint(0, 0)), w->size());
    }
    QString Text(const char* name) const { return W<QLabel>(name)->text(); }
    QString EditorText(const char* name) const { return W<QPushButton>(name)->text(); }
    bool Shows(const char* label, const char* picture) const {
        const QPixmap p = form_->SkinOf().Picture(QString::fromLatin1(picture));
        return W<QLabel>(label)->pixmap().toImage() == p.toImage();
    }
    // The colour an entry is painted in a few pixels from its left edge.
    QColor Painted(const char* entry) const { return W(entry)->grab().toImage().pixelColor(3, 3); }
    std::string Code(const KeyCode& c) const { return KeyCodeText(c); }
    KeyCode EepromSlot(int profile, int slot) const {
        const auto e = firmware_->Eeprom();
        KeyCode c{};
        for (int i = 0; i < 4; ++i) c[i] = e[SlotOffset(profile, slot) + i];
        return c;
    }
    std::vector<std::string> PanelsShown() const {
        std::vector<std::string> shown;
        for (QWidget* w : form_->findChildren<QWidget*>()) {
            const QString n = w->objectName();
            if ((n.startsWith("Pnl_") || n.startsWith("LB_")) && w->isVisible()) {
                shown.push_back(n.toStdString());
            }
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    using Names = std::vector<std::string>;
};

TEST_F(FunctionMenuTest, AKeyLabelsMenuAssignsAFunctionEverywhereAtOnce) {
    TForm1& f = MakeForm();
    Arrive();
    // Key5 lies in the left column. Its picture follows the pointer, and the click gives it back
    // its normal picture.
    Hover("Key5");
    EXPECT_TRUE(Shows("Img_Key5", "KeyS_02"));
    Click(W("Key5"));
    EXPECT_TRUE(Shows("Img_Key5", "KeyS_01"));
    EXPECT_EQ(PanelsShown(), Names{"Pnl_Main"});
    // Its top-left corner at the label's centre; no fire-macro entry on profile 1.
    const QRect key5 = InWindow("Key5");
    EXPECT_EQ(InWindow("Pnl_Main").topLeft(),
              QPoint(key5.left() + key5.width() / 2, key5.top() + key5.height() / 2));
    EXPECT_EQ(W("Pnl_Main")->height(), 170);
    EXPECT_TRUE(W("Key_TLFireMacro")->isHidden());

    // Hovering opens the submenus beside their entries and highlights in the skin's colours.
    Hover("Key_Special");
    EXPECT_EQ(PanelsShown(), (Names{"Pnl_Main", "Pnl_Special"}));
    EXPECT_EQ(InWindow("Pnl_Special").topLeft(),
              QPoint(InWindow("Pnl_Main").right() + 1, InWindow("Key_Special").top()));
    EXPECT_EQ(Painted("Key_Special"), f.SkinOf().Values().MenuHoverBack);
    Leave("Key_Special");
    EXPECT_NE(Painted("Key_Special"), f.SkinOf().Values().MenuHoverBack);
    Hover("Key_CPIKey");
    EXPECT_EQ(PanelsShown(), (Names{"Pnl_CPIKey", "Pnl_Main", "Pnl_Special"}));
    EXPECT_EQ(InWindow("Pnl_CPIKey").left(), InWindow("Pnl_Special").right() + 1);
    // A leaf of Pnl_Special closes the third level; another main entry the whole second level.
    Hover("Key_LEDMode");
    EXPECT_EQ(PanelsShown(), (Names{"Pnl_Main", "Pnl_Special"}));
    Hover("Key_Media");
    EXPECT_EQ(PanelsShown(), (Names{"Pnl_Main", "Pnl_Media"}));
    Hover("Key_Assembly");
    EXPECT_EQ(PanelsShown(), Names{"Pnl_Main"});
    // The device macro list opens only when it holds a macro.
    Hover("Key_Macro");
    EXPECT_EQ(PanelsShown(), Names{"Pnl_Main"});
    W<QListWidget>("LB_Name")->addItem("Macro1");
    Hover("Key_Macro");
    EXPECT_EQ(PanelsShown(), (Names{"LB_Name", "Pnl_Main"}));
    EXPECT_EQ(InWindow("LB_Name").left(), InWindow("Pnl_Main").right() + 1);

    Hover("Key_Special");
    Hover("Key_CPIKey");
    const std::size_t before = Trace().size();
    Click(W("Key_CPII"));
    EXPECT_TRUE(PanelsShown().empty());
    EXPECT_EQ(Text("Key5"), "DPI Up");
    EXPECT_EQ(EditorText("btn_Key105"), "DPI Up");
    // The profiles are stored in the mouse's EEPROM.
    EXPECT_THAT(SetFeatures(Trace(), before), Contains(HasSubstr("40 07 00 C0 00 93")));
    EXPECT_EQ(Code(EepromSlot(1, 5)), Code(f.Image().SlotCode(1, 5)));
    EXPECT_EQ(Code(EepromSlot(1, 5)).substr(0, 4), "0901");
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

TEST_F(FunctionMenuTest, TheLastLeftKeyOfProfileOneIsKept) {
    TForm1& f = MakeForm();
    Arrive();
    ASSERT_EQ(Text("Key1"), "Left Key");
    for (const char* other : {"Key2", "Key3", "Key4", "Key5", "Key6"}) {
        ASSERT_NE(Text(other), "Left Key") << other;
    }
    const KeyCode stored = EepromSlot(1, 1);
    Click(W("Key1"));
    Hover("Key_Standard");
    const std::size_t before = Trace().size();
    Click(W("Key_Right"));
    ASSERT_FALSE(f.MessagesShown().isEmpty());
    EXPECT_EQ(f.MessagesShown().last(), "Please keep a Left Key");
    EXPECT_TRUE(SetFeatures(Trace(), before).empty());
    EXPECT_EQ(Text("Key1"), "Left Key");
    EXPECT_EQ(EditorText("btn_Key101"), "Left Key");
    EXPECT_EQ(Code(EepromSlot(1, 1)), Code(stored));
    EXPECT_TRUE(PanelsShown().empty());
}

// The menu of a label near the right edge opens to the left, and its cascade with it.
TEST_F(FunctionMenuTest, NearTheRightEdgeTheCascadeOpensToTheLeft) {
    TForm1& f = MakeForm();
    Arrive();
    const QRect label = InWindow("Key2");  // in the right column
    ASSERT_GE(label.right() + 1 + W("Pnl_Main")->width(), f.width());
    Click(W("Key2"));
    EXPECT_EQ(InWindow("Pnl_Main").right() + 1, label.left() + label.width() / 2);
    Hover("Key_Special");
    EXPECT_EQ(InWindow("Pnl_Special").right() + 1, InWindow("Pnl_Main").left());
    Hover("Key_ProfileKey");
    EXPECT_EQ(InWindow("Pnl_Profile").right() + 1, InWindow("Pnl_Special").left());
    // A key page offers one profile switch: to the game profile from profile 1.
    EXPECT_EQ(W("Pnl_Profile")->height(), 26);
    EXPECT_TRUE(W("Key_Profile2")->isVisible());
    EXPECT_EQ(W("Key_Profile2")->y(), 1);
}

TEST_F(FunctionMenuTest, EscapeAndAPressElsewhereCloseTheMenus) {
    TForm1& f = MakeForm();
    Arrive();
    Click(W("Key1"));
    Hover("Key_Standard");
    ASSERT_EQ(PanelsShown(), (Names{"Pnl_Main", "Pnl_MseKey"}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &escape);
    EXPECT_TRUE(PanelsShown().empty());

    Click(W("Key2"));
    ASSERT_EQ(PanelsShown(), Names{"Pnl_Main"});
    QWidget* picture = W("Img_P1");
    const QPointF local(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, local, picture->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    EXPECT_TRUE(PanelsShown().empty());
}

TEST_F(FunctionMenuTest, TheEngineerTableAssignsToACombinationSlot) {
    TForm1& f = MakeForm();
    Arrive();
    f.Btn_Engineer_0Click();
    // The editors show the texts of the mouse's codes.
    const auto texts = KeyLabelTexts(&f);
    EXPECT_EQ(EditorText("btn_Key101"), "Left Key");
    EXPECT_EQ(EditorText("btn_Key104"), texts[3]);
    const std::string comboBefore = Code(f.Image().ComboKey(3));

    Click(W("btn_ComboKey003"));
    EXPECT_EQ(PanelsShown(), Names{"Pnl_Main"});
    EXPECT_TRUE(f.rect().contains(InWindow("Pnl_Main")));
    EXPECT_TRUE(W("Key_TLFireMacro")->isVisible());
    EXPECT_FALSE(W("Key_FireMacro")->isVisible());
    // The engineer page offers all four profile entries, one a row.
    Hover("Key_Special");
    Hover("Key_ProfileKey");
    ASSERT_EQ(PanelsShown(), (Names{"Pnl_Main", "Pnl_Profile", "Pnl_Special"}));
    int row = 0;
    for (const char* entry : {"Key_Profile1", "Key_Profile2", "Key_Profile3", "Key_Profile"}) {
        EXPECT_TRUE(W(entry)->isVisible()) << entry;
        EXPECT_EQ(W(entry)->y(), 1 + 24 * row++) << entry;
    }

    const std::size_t before = Trace().size();
    Click(W("Key_LEDMode"));
    const auto writes = SetFeatures(Trace(), before);
    ASSERT_FALSE(writes.empty());
    // Combination slot 3 (address 123 + 4 * 3) at once, then the profiles.
    EXPECT_EQ(writes[0], "out set-feature 40 05 01 87 0E 00 00 00 ok");
    EXPECT_THAT(writes, Contains(HasSubstr("40 07 00 C0 00 93")));
    EXPECT_EQ(Code(f.Image().ComboKey(3)), "0E000000");
    EXPECT_NE(comboBefore, "0E000000");
    EXPECT_EQ(EditorText("btn_ComboKey003"), "LED Mode");
    EXPECT_TRUE(PanelsShown().empty());
    EXPECT_TRUE(f.MessagesShown().isEmpty());

    // A button of profile 2 from its editor; the key page shows it when that profile is shown.
    Click(W("btn_Key205"));
    Hover("Key_Media");
    Click(W("Key_Mute"));
    EXPECT_EQ(EditorText("btn_Key205"), "Mute");
    EXPECT_EQ(Code(EepromSlot(2, 5)), "0300E200");
    Click(W("Btn_Switch_6"));
    EXPECT_EQ(Text("Key5"), "Mute");
}

// Key_Assembly opens the assembly-key dialog over the covered page; its answer becomes the code.
TEST_F(FunctionMenuTest, TheUserDefinedEntryAssignsTheDialogsKeys) {
    TForm1& f = MakeForm();
    Arrive();
    // What the dialog is given, per opening: Ctrl then A, or nothing.
    std::deque<bool> typeCtrlA;
    int opened = 0;
    bool coveredWhileOpen = false;
    QObject::connect(&f, &TForm1::modalShown, &f, [&](QWidget* dialog) {
        if (dialog->objectName() != "Form2") return;
        ++opened;
        coveredWhileOpen = W("Disable_All_1")->isVisible();
        const bool keys = !typeCtrlA.empty() && typeCtrlA.front();
        if (!typeCtrlA.empty()) typeCtrlA.pop_front();
        QPointer<QWidget> d(dialog);
        QTimer::singleShot(0, dialog, [d, keys] {
            if (!d) return;
            if (keys) {
                Click(d->findChild<QCheckBox*>("CB_Ctrl"));
                QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
                QCoreApplication::sendEvent(d->findChild<QLineEdit*>("Edt_Assembly"), &a);
            }
            Click(d->findChild<QWidget*>("IB_Confirm"));
        });
    });

    typeCtrlA = {true};
    Click(W("Key2"));
    Click(W("Key_Assembly"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(coveredWhileOpen);
    EXPECT_TRUE(W("Disable_All_1")->isHidden());
    EXPECT_EQ(Text("Key2"), "Ctrl+A");
    EXPECT_EQ(EditorText("btn_Key102"), "Ctrl+A");
    EXPECT_EQ(Code(EepromSlot(1, 2)), "02010400");

    // Confirmed empty: Key Off.
    typeCtrlA = {false};
    Click(W("Key2"));
    Click(W("Key_Assembly"));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Text("Key2"), "Key Off");
    EXPECT_EQ(Code(EepromSlot(1, 2)), "00000000");

    // The only left button of profile 1: nothing opens, nothing is sent.
    const std::size_t before = Trace().size();
    Click(W("Key1"));
    Click(W("Key_Assembly"));
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(SetFeatures(Trace(), before).empty());
    EXPECT_EQ(Text("Key1"), "Left Key");
    EXPECT_TRUE(PanelsShown().empty());
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

}  // namespace
}  // namespace tkmv::testing
