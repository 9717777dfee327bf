// The macro page in the window, on the virtual mouse: the library list with its name dialog and
// files, the mouse's macro list (Add to Mouse, Delete), and the event list's Delete and Edit.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <fstream>

#include "macros/device_macro_area.h"
#include "macros/library_editor.h"
#include "macros/ui/event_list_fixture.h"
#include "macros/ui/macro_page_view.h"
#include "skin/ui/choosers.h"

namespace tkmv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class MacroPageTest : public EventListTest {
  protected:
    TForm1& Open() {
        TForm1& f = MakeForm();
        Arrive();
        auto chooser = std::make_unique<ScriptedFileChooser>();
        files_ = chooser.get();
        f.SetFileChooser(std::move(chooser));
        // The input dialogs are answered with the queued texts (empty: closed).
        QObject::connect(&f, &TForm1::modalShown, &f, [this](QWidget* dialog) {
            const QString name = dialog->objectName();
            // The input dialogs but the key dialog, which takes a key press (answered by its test).
            if (name.size() != 5 || !name.startsWith("Form") || name == "Form4") return;
            opened_ << name;
            AnswerFrom(dialog, answers_);
        });
        f.Btn_Macro_0Click();
        return f;
    }
    MacroPageView& View() {
        for (const auto& v : form_->Views()) {
            if (auto* m = dynamic_cast<MacroPageView*>(v.get())) return *m;
        }
        throw std::logic_error("no macro page view");
    }
    void New(const QString& name) {
        answers_.push_back(name);
        Click(W("Btn_NewMacro"));
    }
    // A library macro with content, made through the editor of the core.
    void Fill(int slot, const char* text) {
        std::string error;
        const auto lines = MacroLines::ParseText(text, &error);
        ASSERT_TRUE(lines) << error;
        ASSERT_TRUE(View().Library().SetLines(slot, *lines).ok());
    }
    bool Shown(const char* name) const { return !W(name)->isHidden(); }
    // The insert box with choice `choice` (its combo index).
    void OpenInsert(int row, int choice) {
        Select("LB_macro", row);
        Click(W("Btn_Insert"));
        ASSERT_TRUE(View().InsertBoxOpen());
        W<QComboBox>("CB_Insert")->setCurrentIndex(choice);
    }

    ScriptedFileChooser* files_ = nullptr;
    std::deque<QString> answers_;
    QStringList opened_;
};

TEST_F(MacroPageTest, TheLibraryListIsLoadedAndEditedThroughTheNameDialog) {
    // A library left by an earlier run is listed at start.
    {
        MacroLibraryEditor earlier;
        ASSERT_EQ(earlier.Load(), "");
        ASSERT_TRUE(earlier.New(u"Old").ok());
    }
    Open();
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Old"));

    New("Jump");
    New("Run");
    EXPECT_THAT(opened_, ElementsAre("Form3", "Form3"));
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Old", "Jump", "Run"));
    EXPECT_EQ(View().SelectedLibraryMacro(), 2);

    // A name in use is refused with its message; a closed dialog changes nothing.
    const auto shown = form_->MessagesShown().size();
    New("Jump");
    New("");
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Old", "Jump", "Run"));
    ASSERT_EQ(form_->MessagesShown().size(), shown + 1);
    EXPECT_THAT(form_->MessagesShown().back().toStdString(), HasSubstr("already exists"));

    Select("LB_PCMacroName", 0);
    answers_.push_back("Walk");
    Click(W("Btn_NewName"));
    Select("LB_PCMacroName", 1);
    Click(W("Btn_DelPCMacro"));
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Walk", "Run"));

    // Every change is in the file.
    MacroLibraryEditor reread;
    ASSERT_EQ(reread.Load(), "");
    EXPECT_THAT(reread.Names(), ElementsAre(u"Walk", u"Run"));
}

TEST_F(MacroPageTest, ARightPressSelectsTheRowUnderThePointerOrClearsBelowTheLast) {
    Open();
    New("A");
    New("B");
    QListWidget* list = List("LB_PCMacroName");
    list->clearSelection();
    RightPress(list, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(View().SelectedLibraryMacro(), 0);
    RightPress(list, QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(View().SelectedLibraryMacro(), -1);
}

TEST_F(MacroPageTest, MacrosGoOutToFilesAndComeBackAndForeignFilesAreRefused) {
    Open();
    New("Jump");
    Fill(0, "0120\n1 A CODE:8204\n0 20\n2 A CODE:0204\n");
    const QString one = dir_.filePath("jump.bin");
    const QString all = dir_.filePath("all");  // ".bin" is added
    files_->Answer(one);
    Click(W("Btn_ExportOne"));
    files_->Answer(all);
    Click(W("Btn_Export"));
    ASSERT_TRUE(QFileInfo::exists(one));
    ASSERT_TRUE(QFileInfo::exists(all + ".bin"));

    Select("LB_PCMacroName", 0);
    answers_.push_back("Other");
    Click(W("Btn_NewName"));
    files_->Answer(one);
    Click(W("Btn_ImportOne"));
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Other", "Jump"));
    EXPECT_EQ(View().Library().Lines(1), View().Library().Lines(0));

    // A short file: a message, and the library as it was.
    const QString shortFile = dir_.filePath("short.bin");
    std::ofstream(shortFile.toStdString(), std::ios::binary) << "abc";
    const auto shown = form_->MessagesShown().size();
    files_->Answer(shortFile);
    Click(W("Btn_ImportOne"));
    files_->Answer(shortFile);
    Click(W("Btn_Import"));
    EXPECT_EQ(form_->MessagesShown().size(), shown + 2);
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Other", "Jump"));

    // Import All brings back the exported library.
    files_->Answer(all + ".bin");
    Click(W("Btn_Import"));
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Jump"));
    // Cancelled dialogs do nothing.
    Click(W("Btn_ImportOne"));
    EXPECT_THAT(Rows(List("LB_PCMacroName")), ElementsAre("Jump"));
}

TEST_F(MacroPageTest, AddToMouseListsTheMacroAndSendsItAndDeleteTakesItAway) {
    Open();
    EXPECT_EQ(List("LB_MacroName")->count(), 0);
    New("Jump");
    Fill(0, "00\n1 A CODE:8204\n2 A CODE:0204\n");
    Select("LB_PCMacroName", 0);
    const std::size_t before = Trace().size();
    Click(W("Btn_AddMacro"));
    EXPECT_THAT(Rows(List("LB_MacroName")), ElementsAre("Jump"));
    EXPECT_FALSE(SetFeatures(Trace(), before).empty());
    const auto area = firmware_->Eeprom();
    EXPECT_EQ(area[kDeviceMacroArea.offset + 1], 'J');

    // The same name again: refused with its message.
    const auto shown = form_->MessagesShown().size();
    Select("LB_PCMacroName", 0);
    Click(W("Btn_AddMacro"));
    EXPECT_EQ(form_->MessagesShown().size(), shown + 1);
    EXPECT_EQ(List("LB_MacroName")->count(), 1);

    // The device macro's events are shown when it is selected.
    Select("LB_MacroName", 0);
    EXPECT_THAT(Rows(List("LB_macro")), ElementsAre("A", "A"));
    Click(W("Btn_DelMacro"));
    EXPECT_EQ(List("LB_MacroName")->count(), 0);
}

// The key menu's device macro list offers the mouse's macros; a click puts the macro on the button,
// and deleting the macro on the macro page turns the button off.
TEST_F(MacroPageTest, AMouseMacroIsAssignedToAButtonFromTheKeyMenu) {
    TForm1& f = Open();
    New("Forward");
    Fill(0, "00\n1 B CODE:8205\n2 B CODE:0205\n");
    Select("LB_PCMacroName", 0);
    Click(W("Btn_AddMacro"));
    QListWidget* names = List("LB_Name");
    ASSERT_THAT(Rows(names), ElementsAre("Forward"));

    f.Btn_Main_0Click();
    Click(W("Key2"));
    QWidget* opener = W("Key_Macro");
    const QPointF local(opener->width() / 2.0, opener->height() / 2.0);
    QEnterEvent enter(local, local, opener->mapToGlobal(local));
    QCoreApplication::sendEvent(opener, &enter);
    ASSERT_TRUE(names->isVisible());
    const std::size_t before = Trace().size();
    QMetaObject::invokeMethod(names, "itemClicked", Q_ARG(QListWidgetItem*, names->item(0)));
    EXPECT_FALSE(names->isVisible());
    EXPECT_EQ(W<QLabel>("Key2")->text(), "Forward");
    const auto slot = [this] {
        const auto e = firmware_->Eeprom();
        return std::vector<std::uint8_t>(e.begin() + SlotOffset(1, 2),
                                         e.begin() + SlotOffset(1, 2) + 4);
    };
    EXPECT_EQ(slot()[0], 0x10);
    EXPECT_FALSE(SetFeatures(Trace(), before).empty());

    f.Btn_Macro_0Click();
    Select("LB_MacroName", 0);
    Click(W("Btn_DelMacro"));
    EXPECT_THAT(Rows(names), IsEmpty());
    EXPECT_EQ(slot(), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(W<QLabel>("Key2")->text(), "Key Off");
}

// A recording takes the keys and mouse buttons the window receives, in order, without the click
// that stops it; the macro is then edited and goes to the mouse.
TEST_F(MacroPageTest, ARecordingTakesTheWindowsKeysAndButtonsAndGoesToTheMouse) {
    TForm1& f = Open();
    New("Rec");
    Select("LB_PCMacroName", 0);
    Click(W("IB_NoDelay"));
    Click(W("Btn_Start"));
    ASSERT_TRUE(View().Recording());
    const auto key = [&f](QEvent::Type type, int k, const QString& text, bool repeat = false) {
        QKeyEvent e(type, k, Qt::NoModifier, text, repeat);
        QCoreApplication::sendEvent(&f, &e);
    };
    key(QEvent::KeyPress, Qt::Key_Control, {});
    key(QEvent::KeyPress, Qt::Key_A, "a");
    key(QEvent::KeyPress, Qt::Key_A, "a", true);  // auto-repeat: not recorded
    key(QEvent::KeyRelease, Qt::Key_A, "a");
    key(QEvent::KeyRelease, Qt::Key_Control, {});
    Click(W("Img_P4"));
    Click(W("Btn_Start"));  // stops; the click itself is not recorded
    ASSERT_FALSE(View().Recording());
    EXPECT_THAT(Rows(List("LB_macro")),
                ElementsAre("Ctrl", "A", "A", "Ctrl", "LeftKey", "LeftKey"));
    MacroLibraryEditor reread;
    ASSERT_EQ(reread.Load(), "");
    EXPECT_EQ(reread.Lines(0).Rows(), 6u);

    // A row edited, then the macro on the mouse.
    Select("LB_PCMacroName", 0);
    Select("LB_macro", 1);
    QObject::connect(&f, &TForm1::modalShown, &f, [](QWidget* d) {
        if (d->objectName() != "Form4") return;
        QTimer::singleShot(0, d, [d] {
            auto* edit = d->findChild<QLineEdit*>("Edt_EditKey");
            QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
            QCoreApplication::sendEvent(edit, &b);
            Click(d->findChild<QWidget*>("IB_Confirm"));
        });
    });
    Click(W("Btn_Edit"));
    EXPECT_THAT(Rows(List("LB_macro")),
                ElementsAre("Ctrl", "B", "A", "Ctrl", "LeftKey", "LeftKey"));
    Click(W("Btn_AddMacro"));
    EXPECT_THAT(Rows(List("LB_MacroName")), ElementsAre("Rec"));
    Select("LB_MacroName", 0);
    EXPECT_THAT(Rows(List("LB_macro")),
                ElementsAre("Ctrl", "B", "A", "Ctrl", "LeftKey", "LeftKey"));
}

// A click that a widget does not take (a list waiting for the recording to end) goes on to its
// parents: it is recorded once.
TEST_F(MacroPageTest, AClickPassedOnToTheParentsIsRecordedOnce) {
    Open();
    New("Rec");
    Select("LB_PCMacroName", 0);
    Click(W("IB_NoDelay"));
    Click(W("Btn_Start"));
    ASSERT_TRUE(View().Recording());
    Click(List("LB_MacroName")->viewport());
    Click(W("Btn_Start"));
    EXPECT_THAT(Rows(List("LB_macro")), ElementsAre("LeftKey", "LeftKey"));
}

TEST_F(MacroPageTest, RowsAreDeletedInPairsAndEditedThroughTheirDialogs) {
    Open();
    New("Jump");
    Fill(0, "0120\n1 A CODE:8204\n0 20\n2 A CODE:0204\n0 20\n3 04FB05\n");
    Select("LB_PCMacroName", 0);
    EXPECT_THAT(Rows(List("LB_macro")), ElementsAre("A", "20 ms", "A", "20 ms", "X: -5  Y: 5"));

    Select("LB_macro", 1);
    answers_.push_back("300");
    Click(W("Btn_Edit"));
    Select("LB_macro", 4);
    answers_.push_back("7,-8");
    Click(W("Btn_Edit"));
    EXPECT_THAT(Rows(List("LB_macro")), ElementsAre("A", "300 ms", "A", "20 ms", "X: 7  Y: -8"));

    // Deleting a press takes its release with it; the library file has it.
    Select("LB_macro", 0);
    Click(W("Btn_Del"));
    EXPECT_THAT(Rows(List("LB_macro")), ElementsAre("300 ms", "20 ms", "X: 7  Y: -8"));
    MacroLibraryEditor reread;
    ASSERT_EQ(reread.Load(), "");
    EXPECT_EQ(reread.Lines(0).Rows(), 3u);
}

// Each list opens its own menu where the right button is released: the library list always (its
// entries that need a selection do nothing without one), the device list over a macro, the event
// list over a row of a library macro, with Edit off for a repeat end.
TEST_F(MacroPageTest, RightClicksOpenEachListsMenuAtThePointer) {
    Open();
    New("Jump");
    Fill(0, "00\n1 A CODE:8204\n7 FD03\n8 FC\n2 A CODE:0204\n");
    RightClick("LB_PCMacroName", -1);
    EXPECT_TRUE(Shown("Pnl_PCMacro"));
    EXPECT_EQ(View().SelectedLibraryMacro(), -1);
    Click(W("Btn_NewName"));  // Rename needs a selection: nothing opens
    EXPECT_THAT(opened_, ElementsAre("Form3"));
    EXPECT_FALSE(Shown("Pnl_PCMacro"));

    RightClick("LB_PCMacroName", 0);
    EXPECT_TRUE(Shown("Pnl_PCMacro"));
    // A corner of the menu is at the pointer.
    const QListWidget* list = List("LB_PCMacroName");
    const QWidget* menu = W("Pnl_PCMacro");
    const QPoint at =
        list->viewport()->mapTo(menu->parentWidget(), list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(menu->x() == at.x() || menu->x() + menu->width() == at.x()) << menu->x();
    EXPECT_TRUE(menu->y() == at.y() || menu->y() + menu->height() == at.y()) << menu->y();
    const QList<SkinLabel*> entries = W("Pnl_PCMacro")->findChildren<SkinLabel*>();
    QStringList names;
    for (const SkinLabel* e : entries) names << e->objectName();
    EXPECT_THAT(names,
                ElementsAre("Btn_NewMacro", "Btn_ImportOne", "Btn_Export", "Btn_Import",
                            "Btn_ExportOne", "Btn_NewName", "Btn_DelPCMacro", "Btn_AddMacro"));

    RightClick("LB_macro", 2);  // the repeat end
    EXPECT_TRUE(Shown("Pnl_DevContent"));
    EXPECT_FALSE(Shown("Pnl_PCMacro"));
    EXPECT_FALSE(W("Btn_Edit")->isEnabled());
    RightClick("LB_macro", 1);
    EXPECT_TRUE(W("Btn_Edit")->isEnabled());
    // A left press on a list only closes the menus.
    QListWidget* rows = List("LB_macro");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), rows->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rows->viewport(), &press);
    EXPECT_FALSE(Shown("Pnl_DevContent"));

    Click(W("Btn_AddMacro"));
    RightClick("LB_MacroName", -1);
    EXPECT_FALSE(Shown("Pnl_DevMacro"));
    RightClick("LB_MacroName", 0);
    EXPECT_TRUE(Shown("Pnl_DevMacro"));
}

// The insert box puts delays, moves and repeat blocks before or after the selected row; OK stores
// the macro in the library file, Cancel leaves it as it was, and a macro at its length limit
// refuses with Str103 while the box stays open.
TEST_F(MacroPageTest, TheInsertBoxAddsEventsAroundTheSelectedRow) {
    Open();
    New("Jump");
    Fill(0, "00\n1 A CODE:8204\n2 A CODE:0204\n");
    Select("LB_PCMacroName", 0);

    struct Case {
        int row;
        int choice;  // the combo's index: delay front/back, key front/back, move front/back,
                     // repeat start, repeat stop
        const char* edit;
        const char* value;
        std::vector<QString> rows;
    };
    const Case cases[] = {
        {0, 0, "Edt_InsertDelay", "70", {"70 ms", "A", "A"}},
        {2, 1, "Edt_InsertDelay", "99999", {"70 ms", "A", "A", "65535 ms"}},
        {1, 5, "edt_XAxisValue", "-3", {"70 ms", "A", "X: -3  Y: 12", "A", "65535 ms"}},
        {1, 6, "edt_Repeat", "4", {"70 ms", "Rep-Start  4", "A", "X: -3  Y: 12", "A", "65535 ms"}},
        {3,
         7,
         nullptr,
         nullptr,
         {"70 ms", "Rep-Start  4", "A", "X: -3  Y: 12", "Rep-Stop", "A", "65535 ms"}},
    };
    for (const Case& c : cases) {
        OpenInsert(c.row, c.choice);
        if (c.edit) W<QLineEdit>(c.edit)->setText(c.value);
        Click(W("Btn_OK"));
        EXPECT_FALSE(View().InsertBoxOpen()) << c.choice;
        EXPECT_THAT(Rows(List("LB_macro")), ::testing::ElementsAreArray(c.rows)) << c.choice;
    }
    MacroLibraryEditor reread;
    ASSERT_EQ(reread.Load(), "");
    EXPECT_EQ(reread.Lines(0).Rows(), 7u);

    // Cancel: nothing stays, the selection is back.
    OpenInsert(2, 0);
    Click(W("Btn_OK"));
    ASSERT_EQ(List("LB_macro")->count(), 8);
    EXPECT_FALSE(View().InsertBoxOpen());
    OpenInsert(0, 1);
    Click(W("Btn_Cancel"));
    EXPECT_EQ(List("LB_macro")->count(), 8);
    EXPECT_EQ(List("LB_macro")->currentRow(), 0);
    EXPECT_TRUE(Shown("Gb_Delay"));
    EXPECT_FALSE(Shown("Gb_Insert"));

    // 84 delays make 252 bytes with the end: one more delay fits, then Str103.
    std::string text = "00\n";
    for (int i = 0; i < 83; ++i) text += "0 5\n";
    Fill(0, text.c_str());
    Select("LB_PCMacroName", 0);
    OpenInsert(0, 0);
    Click(W("Btn_OK"));
    EXPECT_EQ(List("LB_macro")->count(), 84);
    OpenInsert(0, 0);
    Click(W("Btn_OK"));
    EXPECT_TRUE(View().InsertBoxOpen());
    ASSERT_FALSE(messages_.isEmpty());
    EXPECT_EQ(messages_.back(), "Macro bin length out of range");
    Click(W("Btn_Cancel"));
    EXPECT_EQ(List("LB_macro")->count(), 84);
}

// Insert-recording puts the recorded keys after the selected row, in their order, and keeps every
// row the macro had; the box's inputs wait while it runs.
TEST_F(MacroPageTest, InsertRecordingAddsKeysAtTheRowAndNeverWipesTheMacro) {
    TForm1& f = Open();
    New("Jump");
    Fill(0, "00\n0 40\n0 60\n");
    Select("LB_PCMacroName", 0);
    OpenInsert(0, 3);  // "Insert Key Back"
    Click(W("IB_InsertNoDelay"));
    Click(W("Btn_InsertStart"));
    ASSERT_TRUE(View().Recording());
    EXPECT_FALSE(W("CB_Insert")->isEnabled());
    EXPECT_FALSE(W("Btn_OK")->isEnabled());
    for (const auto& [type, k, text] : {std::tuple{QEvent::KeyPress, Qt::Key_B, "b"},
                                        {QEvent::KeyRelease, Qt::Key_B, "b"},
                                        {QEvent::KeyPress, Qt::Key_C, "c"},
                                        {QEvent::KeyRelease, Qt::Key_C, "c"}}) {
        QKeyEvent e(type, k, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(&f, &e);
    }
    Click(W("Btn_InsertStart"));  // stops; not recorded
    ASSERT_FALSE(View().Recording());
    EXPECT_TRUE(View().InsertBoxOpen());
    EXPECT_THAT(Rows(List("LB_macro")), ElementsAre("40 ms", "B", "B", "C", "C", "60 ms"));
    Click(W("Btn_OK"));
    MacroLibraryEditor reread;
    ASSERT_EQ(reread.Load(), "");
    EXPECT_EQ(reread.Lines(0).Rows(), 6u);
}

// The delay choice is the one the next recording uses: selecting a macro (one made with another
// spacing, or a new empty one) or switching the language leaves it, and a recording follows it.
TEST_F(MacroPageTest, TheDelayChoiceStaysTheUsersAndTheRecordingUsesIt) {
    TForm1& f = Open();
    New("Spaced");
    Fill(0, "0120\n1 A CODE:8204\n0 20\n2 A CODE:0204\n");  // made with a 20 ms default delay
    const struct {
        const char* option;
        const char* led;
        const char* delayRow;  // the row between the press and the release ("" none, "*" any delay)
    } cases[] = {
        {"IB_NoDelay", "LED_NoDelay", ""},
        {"IB_DelayTime", "LED_DelayTime", "50 ms"},
        {"IB_RecDelay", "LED_RecDelay", "*"},  // the time the test took
    };
    const char* leds[] = {"LED_RecDelay", "LED_DelayTime", "LED_NoDelay"};
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Click(W(c.option));
        const auto marked = [&] {
            QStringList on;
            for (const char* led : leds) {
                if (W<SkinLabel>(led)->pictureName() == "RdS_E") on << led;
            }
            return on;
        };
        EXPECT_EQ(marked(), QStringList{c.led});
        Select("LB_PCMacroName", 0);
        EXPECT_EQ(marked(), QStringList{c.led}) << "a macro made with another spacing";
        New(QStringLiteral("Fresh %1").arg(++made));
        EXPECT_EQ(marked(), QStringList{c.led}) << "a new macro";
        f.Btn_Lang_0Click(2);
        f.Btn_Lang_0Click(1);
        EXPECT_EQ(marked(), QStringList{c.led}) << "a language switch";
        // A recording into the new macro: A pressed and released at once.
        Select("LB_PCMacroName", made);
        Click(W("Btn_Start"));
        ASSERT_TRUE(View().Recording());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&f, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&f, &release);
        Click(W("Btn_Start"));
        ASSERT_FALSE(View().Recording());
        QStringList rows = Rows(List("LB_macro"));
        if (std::string(c.delayRow) == "*" && rows.size() == 3 && rows[1].endsWith(" ms")) {
            rows[1] = "*";
        }
        QStringList expected{"A"};
        if (*c.delayRow) expected << c.delayRow;
        expected << "A";
        EXPECT_EQ(rows, expected);
    }
}

}  // namespace
}  // namespace tkmv::testing
