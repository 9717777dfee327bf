// The input dialogs opened over a stand-in main window on Qt's offscreen platform: typed keys and
// clicks by object name, the answers handed back, the layout from the skin and the pictures.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/ui/window_fixture.h"
#include "keys/ui/input_dialogs.h"
#include "skin/language.h"
#include "skin/ui/language_ui.h"
#include "skin/ui/skin.h"
#include "skin/ui/skin_label.h"

namespace tkmv {
namespace {

// The same shared offscreen QApplication as the chooser tests, created once and never deleted.
void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// X11 and Wayland report a key's place as its evdev code + 8.
constexpr quint32 Native(int evdev) {
    return static_cast<quint32>(evdev + 8);
}

// Each test gets a frameless owner named Form1 at (100, 50), sized 1030×662, a skin and the
// built-in languages. env_ holds pointers to these fixture members, so it is only good while the
// fixture lives. Skin errors are collected, and TearDown fails the test if any came in.
class DialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        owner_ = std::make_unique<QWidget>();
        owner_->setObjectName(QStringLiteral("Form1"));
        owner_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        owner_->setGeometry(100, 50, 1030, 662);
        owner_->show();
        skin_ = new Skin(owner_.get());
        langs_ = Languages::LoadBuiltIn();
        env_.owner = owner_.get();
        env_.skin = skin_;
        env_.languages = &langs_;
        env_.fontFamily = LanguageFontFamily(QString::fromStdString(langs_.FontName()));
        env_.layered = true;
        env_.onSkinError = [this](const QString& m) { skinErrors_ << m; };
    }

    void TearDown() override {
        EXPECT_TRUE(skinErrors_.isEmpty()) << skinErrors_.join("; ").toStdString();
        owner_.reset();
    }

    template <typename T = QWidget>
    static T* Find(QWidget* dialog, const char* name) {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A left click delivered as real mouse events (the window tests' helper).
    static void Click(QWidget* w) { testing::Click(w); }
    static void Click(QWidget* dialog, const char* name) { Click(Find(dialog, name)); }

    // A key going down and up; `scan` is the native scan code (0: none, as on this platform).
    static void Key(QWidget* w, int qtKey, quint32 scan = 0,
                    Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        // sendEvent delivers to the given widget directly, without going through keyboard focus;
        // the native virtual key and native modifiers are left at 0.
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, scan, 0, 0, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, scan, 0, 0, text);
        QCoreApplication::sendEvent(w, &release);
    }

    // Types `text` character by character, as a keyboard without scan codes would.
    static void Type(QWidget* edit, const QString& text) {
        // Digits map to Key_0 upward and letters to Key_A plus their upper-case offset, so 'm'
        // becomes Key_M; '-' becomes Key_Minus, and any other character is sent as Key_unknown
        // with only its text.
        for (QChar c : text) {
            int key = Qt::Key_unknown;
            if (c.isDigit()) key = Qt::Key_0 + c.digitValue();
            if (c.isLetter()) key = Qt::Key_A + (c.toUpper().unicode() - 'A');
            if (c == QLatin1Char('-')) key = Qt::Key_Minus;
            Key(edit, key, 0, Qt::NoModifier, QString(c));
        }
    }
    // Selects everything in the edit and deletes it with backspace.
    static void Erase(QLineEdit* edit) {
        // With everything selected, one backspace removes the whole text.
        edit->selectAll();
        Key(edit, Qt::Key_Backspace, 0, Qt::NoModifier, QStringLiteral("\b"));
    }
    // Replaces the edit's text by typing.
    static void Retype(QLineEdit* edit, const QString& text) {
        // The first typed character replaces the selection, and the characters after it are
        // appended.
        edit->selectAll();
        Type(edit, text);
    }

    // Both sides are converted to QImage so that contents are compared. A null picture never
    // matches, so a skin picture that is missing can't pass as an empty label.
    static bool Shows(QWidget* label, const QPixmap& picture) {
        auto* l = qobject_cast<QLabel*>(label);
        return l && !picture.isNull() && l->pixmap().toImage() == picture.toImage();
    }
    bool Shows(QWidget* dialog, const char* label, const char* picture) {
        return Shows(Find(dialog, label), skin_->Picture(QString::fromLatin1(picture)));
    }

    std::unique_ptr<QWidget> owner_;
    Skin* skin_ = nullptr;
    Languages langs_;
    DialogEnvironment env_;
    QStringList skinErrors_;
};

// ---- TForm2 ----

TEST_F(DialogTest, AssemblyKeyFormTakesKeysByTheirPlace) {
    // The label says A but the scan code is Q's place, and the result follows the place. Across
    // these tests the code's second byte holds ticked modifiers (Ctrl 01, Shift 02, Win 08,
    // Ctrl+Shift 03), the third and fourth hold keys, and the first is 02 once anything is set.
    TForm2 d(env_);
    d.Open();
    auto* edit = Find<QLineEdit>(&d, "Edt_Assembly");
    EXPECT_TRUE(edit->isReadOnly());
    Click(&d, "CB_Ctrl");
    // On a French keyboard the key labelled "A" sits where the US keyboard has "Q".
    Key(edit, Qt::Key_A, Native(KEY_Q), Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), "Ctrl+Q");
    Click(&d, "IB_Confirm");
    EXPECT_TRUE(d.IsFinished());
    EXPECT_TRUE(d.Confirmed());
    EXPECT_FALSE(d.isVisible());
    ASSERT_TRUE(d.Result());
    EXPECT_EQ(d.Result()->text, "Ctrl+Q");
    EXPECT_EQ(d.Result()->code, (KeyCode{0x02, 0x01, 0x14, 0x00}));
}

// act drives an open dialog; edit is what both the edit and the result text must show; code is the
// result code as FormatCode prints it.
struct AssemblyCase {
    const char* what;
    std::function<void(QWidget* dialog, QLineEdit* edit)> act;
    const char* edit;
    const char* code;
};

TEST_F(DialogTest, AssemblyKeyFormRules) {
    const auto A = [](QLineEdit* e) { Key(e, Qt::Key_A, 0, Qt::NoModifier, "a"); };
    // A sends no scan code, so it is named from its Qt key. A key pressed with Shift held ticks
    // Shift itself, while a modifier key alone leaves the edit empty and the code all zeros, first
    // byte included. A box ticked with no key still gives first byte 02.
    const AssemblyCase cases[] = {
        {"A, B, D",
         [&](QWidget*, QLineEdit* e) {
             // Three letters in a row leave only the last, D, in the key byte.
             A(e);
             Key(e, Qt::Key_B, Native(KEY_B));
             Key(e, Qt::Key_D, Native(KEY_D));
         },
         "D", "02000700"},
        {"Ctrl and Shift, then A",
         [&](QWidget* d, QLineEdit* e) {
             Click(d, "CB_Ctrl");
             Click(d, "CB_Shift");
             A(e);
         },
         "Ctrl+Shift+A", "02030400"},
        {"Shift unchecked before confirming",
         [&](QWidget* d, QLineEdit* e) {
             Click(d, "CB_Ctrl");
             Click(d, "CB_Shift");
             A(e);
             // Unticking a box after the key has been pressed takes it out of both the text and
             // the code.
             Click(d, "CB_Shift");
         },
         "Ctrl+A", "02010400"},
        {"A with Shift held: Shift ticked",
         [&](QWidget*, QLineEdit* e) { Key(e, Qt::Key_A, Native(KEY_A), Qt::ShiftModifier, "A"); },
         "Shift+A", "02020400"},
        {"the Shift key itself",
         [&](QWidget*, QLineEdit* e) { Key(e, Qt::Key_Shift, Native(KEY_LEFTSHIFT)); }, "",
         "00000000"},
        {"Win only", [&](QWidget* d, QLineEdit*) { Click(d, "CB_Win"); }, "Win", "02080000"},
        {"the Windows key",
         [&](QWidget*, QLineEdit* e) { Key(e, Qt::Key_Meta, Native(KEY_LEFTMETA)); }, "",
         "00000000"},
        {"A, clear, Ctrl",
         [&](QWidget* d, QLineEdit* e) {
             A(e);
             // Clear drops the A, so Ctrl alone remains.
             Click(d, "IB_Cancel");
             Click(d, "CB_Ctrl");
         },
         "Ctrl", "02010000"},
        {"a key outside the key table",
         [&](QWidget*, QLineEdit* e) { Key(e, Qt::Key_Henkan, Native(KEY_HENKAN)); }, "None",
         "02000000"},
        {"Tab and Escape are keys here",
         [&](QWidget*, QLineEdit* e) {
             // Tab and Escape are captured rather than moving focus or closing; the two keys fill
             // the third and fourth bytes in the order they were pressed.
             Key(e, Qt::Key_Tab, Native(KEY_TAB));
             Key(e, Qt::Key_Escape, Native(KEY_ESC));
         },
         "Tab+Esc", "02002B29"},
        {"keypad keys without scan codes",
         [&](QWidget*, QLineEdit* e) {
             // Without scan codes the keypad modifier still marks the numeric-pad 7.
             Key(e, Qt::Key_7, 0, Qt::KeypadModifier, "7");
             Key(e, Qt::Key_F13);
         },
         "7 (numeric pad)+F13", "02005F68"},
    };
    // Each case gets a fresh dialog, so nothing carries over, and none of the actions may finish
    // the dialog before Confirm.
    for (const auto& c : cases) {
        TForm2 d(env_);
        d.Open();
        auto* edit = Find<QLineEdit>(&d, "Edt_Assembly");
        c.act(&d, edit);
        EXPECT_EQ(edit->text(), c.edit) << c.what;
        EXPECT_FALSE(d.IsFinished()) << c.what;
        Click(&d, "IB_Confirm");
        ASSERT_TRUE(d.Result()) << c.what;
        EXPECT_EQ(d.Result()->text, c.edit) << c.what;
        EXPECT_EQ(FormatCode(d.Result()->code), c.code) << c.what;
    }
}

// Clear empties the edit and unticks every box, but it leaves the form open and hands no result
// back.
TEST_F(DialogTest, AssemblyKeyFormClearKeepsItOpenAndUnchecksTheBoxes) {
    TForm2 d(env_);
    d.Open();
    auto* edit = Find<QLineEdit>(&d, "Edt_Assembly");
    Click(&d, "CB_Alt");
    Key(edit, Qt::Key_B, Native(KEY_B));
    EXPECT_EQ(edit->text(), "Alt+B");
    EXPECT_TRUE(Find<QCheckBox>(&d, "CB_Alt")->isChecked());
    Click(&d, "IB_Cancel");
    EXPECT_FALSE(d.IsFinished());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(edit->text(), "");
    for (const char* box : {"CB_Ctrl", "CB_Shift", "CB_Alt", "CB_Win"})
        EXPECT_FALSE(Find<QCheckBox>(&d, box)->isChecked()) << box;
    EXPECT_FALSE(d.Result());
}

// Close ends a form without a result even after a key or a value was entered, for the key form and
// the delay form alike.
TEST_F(DialogTest, FormCloseHandsNothingOver) {
    TForm2 assembly(env_);
    assembly.Open();
    Key(Find(&assembly, "Edt_Assembly"), Qt::Key_A);
    Click(&assembly, "IB_Close");
    EXPECT_TRUE(assembly.IsFinished());
    EXPECT_FALSE(assembly.Confirmed());
    EXPECT_FALSE(assembly.isVisible());
    EXPECT_FALSE(assembly.Result());

    TForm5 delay(env_);
    delay.Open();
    Retype(Find<QLineEdit>(&delay, "Edt_EditTime"), "40");
    Click(&delay, "IB_Close");
    EXPECT_TRUE(delay.IsFinished());
    EXPECT_FALSE(delay.Result());
}

// Without a pointer: Tab goes from the edit to the confirm, clear and close buttons, and Enter on
// a button does what its click does.
TEST_F(DialogTest, TabReachesTheButtonsAndEnterPressesThem) {
    // The owner is made active first so that keyboard focus can exist; SpinUntil waits for that,
    // up to its limit of 1000.
    owner_->activateWindow();
    testing::SpinUntil([this] { return QApplication::activeWindow() == owner_.get(); }, 1000);
    TForm5 delay(env_);
    delay.Open();
    auto* edit = Find<QLineEdit>(&delay, "Edt_EditTime");
    Retype(edit, "40");
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QStringList seen;
    // Four Tabs visit confirm, clear and close, then wrap back to the edit.
    for (int i = 0; i < 4; ++i) {
        Key(QApplication::focusWidget(), Qt::Key_Tab);
        seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-");
    }
    EXPECT_EQ(seen, (QStringList{"IB_Confirm", "IB_Cancel", "IB_Close", "Edt_EditTime"}));
    Key(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "IB_Confirm");
    Key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(delay.IsFinished());
    EXPECT_TRUE(delay.Confirmed());
}

// ---- TForm3 ----

TEST_F(DialogTest, MacroNameFormTakesEightCharacters) {
    // The edit stops at eight characters, whether the text is typed or set.
    TForm3 d(env_);
    d.Open();
    auto* edit = Find<QLineEdit>(&d, "Edt_MacroName");
    Type(edit, "MacroNumber1");
    EXPECT_EQ(edit->text(), "MacroNum");
    // The emoji takes two UTF-16 units and would make nine, so it is dropped whole rather than
    // split.
    edit->setText(QStringLiteral("1234567") + QString::fromUcs4(U"\U0001F600"));
    EXPECT_EQ(edit->text(), "1234567");
    Retype(edit, "Recoil");
    // Return confirms in the dialogs whose edit takes text.
    Key(edit, Qt::Key_Return, Native(KEY_ENTER), Qt::NoModifier, "\r");
    ASSERT_TRUE(d.Result());
    EXPECT_EQ(*d.Result(), "Recoil");
}

// ---- TForm4 ----

TEST_F(DialogTest, OneKeyFormGivesTheKeyAndItsEventText) {
    struct Case {
        KeyEventKind kind;
        int qtKey;
        quint32 scan;
        const char* name;
        const char* eventText;
    };
    const Case cases[] = {
        {KeyEventKind::Press, Qt::Key_A, Native(KEY_Q), "Q", "Q CODE:8214"},
        {KeyEventKind::Release, Qt::Key_A, Native(KEY_Q), "Q", "Q CODE:0214"},
        {KeyEventKind::Press, Qt::Key_Escape, Native(KEY_ESC), "Esc", "Esc CODE:8229"},
        {KeyEventKind::Press, Qt::Key_Control, Native(KEY_RIGHTCTRL), "Right Ctrl",
         "Right Ctrl CODE:82E4"},
        {KeyEventKind::Release, Qt::Key_VolumeUp, 0, "Volume_Up", "Volume_Up CODE:02C5"},
        {KeyEventKind::Press, Qt::Key_Enter, Native(KEY_KPENTER), "Separator (numeric pad)",
         "Separator (numeric pad) CODE:8258"},
    };
    for (const auto& c : cases) {
        TForm4 d(env_, c.kind);
        d.Open();
        auto* edit = Find<QLineEdit>(&d, "Edt_EditKey");
        EXPECT_TRUE(edit->isReadOnly());
        // B is pressed first so that each case shows its key replacing an earlier one.
        Key(edit, Qt::Key_B, Native(KEY_B));
        Key(edit, c.qtKey, c.scan);
        EXPECT_EQ(edit->text(), c.name);
        EXPECT_FALSE(d.IsFinished()) << c.name;
        Click(&d, "IB_Confirm");
        ASSERT_TRUE(d.Result()) << c.name;
        EXPECT_EQ(d.Result()->name, c.name);
        EXPECT_EQ(d.Result()->eventText, c.eventText);
    }
}

// Clear empties only the edit: the name becomes empty, but the key's event text is still handed
// over on Confirm.
TEST_F(DialogTest, OneKeyFormClearEmptiesOnlyTheEdit) {
    TForm4 d(env_, KeyEventKind::Press);
    d.Open();
    auto* edit = Find<QLineEdit>(&d, "Edt_EditKey");
    Key(edit, Qt::Key_A, Native(KEY_A));
    Click(&d, "IB_Cancel");
    EXPECT_EQ(edit->text(), "");
    Click(&d, "IB_Confirm");
    ASSERT_TRUE(d.Result());
    EXPECT_EQ(d.Result()->name, "");
    EXPECT_EQ(d.Result()->eventText, "A CODE:8204");
}

// ---- TForm5, TForm6, TForm7 ----

// The value forms correct their edits as typed (and pasted), Clear puts the edits back to their
// empty value with the form still open, and Confirm hands over what the edits show.
TEST_F(DialogTest, ValueFormsCorrectAsTyped) {
    // Each Step acts on one edit and may check what it shows afterwards; answer reads the
    // confirmed result as strings, so the cast in text or move must match the form that make
    // builds.
    enum class Act { Shows, Retype, Erase, Paste, Clear };
    struct Step {
        Act act;
        const char* edit;
        const char* text;   // typed or pasted
        const char* shown;  // what the edit shows afterwards (nullptr: not checked)
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<InputDialog>(const DialogEnvironment&)> make;
        const char* objectName;  // nullptr: not checked
        std::vector<Step> steps;
        std::function<QStringList(const InputDialog&)> answer;
        QStringList expected;
    };
    const auto text = [](const InputDialog& d) {
        const std::optional<QString>& r = static_cast<const TForm5&>(d).Result();
        return r ? QStringList{*r} : QStringList{};
    };
    const auto move = [](const InputDialog& d) {
        const std::optional<PointerMoveAnswer>& r = static_cast<const TForm6&>(d).Result();
        return r ? QStringList{r->x, r->y} : QStringList{};
    };
    // Both edits of the pointer move form correct alike.
    std::vector<Step> moveSteps = {{Act::Shows, "Edt_EditX", nullptr, "0"},
                                   {Act::Shows, "Edt_EditY", nullptr, "0"}};
    // Both edits start at 0, accept a lone '-', clamp to -128..127 (-200 becomes -128, 300 becomes
    // 127), drop a '-' that is not leading ("12-" becomes 12), and return to 0 when erased.
    for (const char* edit : {"Edt_EditX", "Edt_EditY"}) {
        const std::pair<const char*, const char*> typed[] = {
            {"-", "-"}, {"-200", "-128"}, {"300", "127"}, {"12-", "12"}, {"-45", "-45"}};
        for (const auto& [text, shown] : typed)
            moveSteps.push_back({Act::Retype, edit, text, shown});
        moveSteps.push_back({Act::Erase, edit, nullptr, "0"});
    }
    // Clear, clicked from X, also resets Y from 99 to 0; after that -7 and 300 are entered, so the
    // answer is -7 and 127.
    moveSteps.insert(moveSteps.end(), {{Act::Retype, "Edt_EditX", "-", nullptr},
                                       {Act::Retype, "Edt_EditY", "99", nullptr},
                                       {Act::Clear, "Edt_EditX", nullptr, "0"},
                                       {Act::Shows, "Edt_EditY", nullptr, "0"},
                                       {Act::Retype, "Edt_EditX", "-7", nullptr},
                                       {Act::Retype, "Edt_EditY", "300", nullptr}});
    // Delay: clamped to 65535, its empty value is 1, non-digits are dropped ("2x5-0" becomes 250,
    // a pasted "12ab" becomes 12), and Clear gives 1. Repeat: clamped to 1..254.
    const Case cases[] = {
        {"delay",
         [](const auto& e) { return std::make_unique<TForm5>(e); },
         nullptr,
         {{Act::Shows, "Edt_EditTime", nullptr, "0"},
          {Act::Retype, "Edt_EditTime", "70000", "65535"},
          {Act::Erase, "Edt_EditTime", nullptr, "1"},
          {Act::Retype, "Edt_EditTime", "2x5-0", "250"},
          {Act::Paste, "Edt_EditTime", "12ab", "12"},
          {Act::Clear, "Edt_EditTime", nullptr, "1"},
          {Act::Retype, "Edt_EditTime", "480", nullptr}},
         text,
         {"480"}},
        {"pointer move",
         [](const auto& e) { return std::make_unique<TForm6>(e); },
         nullptr,
         moveSteps,
         move,
         {"-7", "127"}},
        {"repeat",
         [](const auto& e) { return std::make_unique<TForm7>(e); },
         "Form7",
         {{Act::Retype, "Edt_EditTime", "0", "1"},
          {Act::Retype, "Edt_EditTime", "999", "254"},
          {Act::Retype, "Edt_EditTime", "12", nullptr}},
         text,
         {"12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = c.make(env_);
        // The object name is checked before Open, so the form has it from construction.
        if (c.objectName) {
            EXPECT_EQ(d->objectName(), c.objectName);
        }
        d->Open();
        for (const Step& step : c.steps) {
            auto* edit = Find<QLineEdit>(d.get(), step.edit);
            switch (step.act) {
                case Act::Shows:
                    break;
                case Act::Retype:
                    Retype(edit, step.text);
                    break;
                case Act::Erase:
                    Erase(edit);
                    break;
                case Act::Paste:
                    edit->setText(QString::fromLatin1(step.text));
                    break;
                case Act::Clear:
                    Click(d.get(), "IB_Cancel");
                    EXPECT_FALSE(d->IsFinished());
                    break;
            }
            if (step.shown) {
                EXPECT_EQ(edit->text(), step.shown)
                    << step.edit << " " << (step.text ? step.text : "");
            }
        }
        Click(d.get(), "IB_Confirm");
        EXPECT_EQ(c.answer(*d), c.expected);
    }
}

// Run blocks until the form is answered. The zero timer is queued before Run, so it fires inside
// Run's loop and gives the answer from there.
TEST_F(DialogTest, FormRunWaitsForTheAnswer) {
    TForm5 d(env_);
    QTimer::singleShot(0, &d, [&d] {
        Retype(d.findChild<QLineEdit*>("Edt_EditTime"), "333");
        Click(d.findChild<QWidget*>("IB_Confirm"));
    });
    const std::optional<QString> answer = d.Run();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "333");

    TForm2 closed(env_);
    QTimer::singleShot(0, &closed, [&closed] { Click(closed.findChild<QWidget*>("IB_Close")); });
    // Close makes Run return nothing.
    EXPECT_FALSE(closed.Run());
}

// ---- Shape, place, pictures, layout and texts ----

TEST(DialogPlacement, CentredOverTheOwnerRoundingTowardZero) {
    const struct {
        QRect owner;
        QSize dialog;
        QPoint at;
    } cases[] = {
        {QRect(0, 0, 1030, 662), QSize(1000, 660), QPoint(15, 1)},
        {QRect(100, 50, 1030, 662), QSize(1000, 660), QPoint(115, 51)},
        {QRect(10, 20, 1031, 663), QSize(1000, 660), QPoint(25, 21)},
        // A dialog larger than the window: -5 / 2 is -2, not -3.
        {QRect(0, 0, 995, 650), QSize(1000, 660), QPoint(-2, -5)},
        {QRect(-300, -20, 997, 659), QSize(1000, 660), QPoint(-301, -20)},
    };
    for (const auto& c : cases) EXPECT_EQ(CentredOver(c.owner, c.dialog), c.at);
}

// As a layer the form is a child of the owner and placed in the owner's coordinates. As a window
// it is a frameless, stay-on-top top level placed from the owner's frame corner.
TEST_F(DialogTest, FormIsCentredAsLayerAndAsWindow) {
    {
        TForm2 d(env_);
        d.Open();
        EXPECT_EQ(d.parentWidget(), owner_.get());
        EXPECT_FALSE(d.isWindow());
        EXPECT_EQ(d.size(), QSize(1000, 660));
        EXPECT_EQ(d.pos(), QPoint(15, 1));
    }
    env_.layered = false;
    TForm5 d(env_);
    d.Open();
    EXPECT_TRUE(d.isWindow());
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(d.pos(), owner_->frameGeometry().topLeft() + QPoint(15, 1));
    Click(&d, "IB_Close");
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogTest, FormIsCutToThePictureShape) {
    TForm6 d(env_);
    d.Open();
    EXPECT_TRUE(Shows(&d, "Img_Msg", "Msg"));
    // The mask is cut from the Msg picture, so points on the panel are inside and the corners are
    // outside.
    const QRegion shape = d.mask();
    EXPECT_TRUE(shape.contains(QPoint(500, 330)));  // the panel
    EXPECT_FALSE(shape.contains(QPoint(5, 5)));     // the maroon key colour around it
    EXPECT_FALSE(shape.contains(QPoint(990, 650)));
}

// Each caption label lies over its picture with the same geometry. Entering it shows the prefix's
// picture 2 and leaving it shows picture 1 again; the enter and leave events go straight to the
// caption.
TEST_F(DialogTest, ButtonPicturesFollowThePointer) {
    TForm2 d(env_);
    d.Open();
    EXPECT_TRUE(Shows(&d, "Img_Assembly", "Msg"));
    struct Button {
        const char* caption;
        const char* image;
        const char* prefix;
    };
    for (const Button& b : {Button{"IB_Confirm", "Img_Confirm", "BtnS_0"},
                            Button{"IB_Cancel", "Img_Cancel", "BtnS_0"},
                            Button{"IB_Close", "Img_Close", "ExitS_0"}}) {
        const QByteArray normal = QByteArray(b.prefix) + "1", over = QByteArray(b.prefix) + "2";
        QWidget* caption = Find(&d, b.caption);
        EXPECT_EQ(caption->geometry(), Find(&d, b.image)->geometry()) << b.caption;
        EXPECT_TRUE(Shows(&d, b.image, normal.constData())) << b.image;
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(caption, &enter);
        EXPECT_TRUE(Shows(&d, b.image, over.constData())) << b.image;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(caption, &leave);
        EXPECT_TRUE(Shows(&d, b.image, normal.constData())) << b.image;
    }
    // After a click the button shows picture 3, not the normal picture 1.
    Click(&d, "IB_Cancel");
    EXPECT_TRUE(Shows(&d, "Img_Cancel", "BtnS_03"));
    Click(&d, "IB_Confirm");
    EXPECT_TRUE(Shows(&d, "Img_Confirm", "BtnS_03"));
}

struct LayoutCase {
    const char* what;
    std::function<std::unique_ptr<InputDialog>(const DialogEnvironment&)> make;
    const char* title;
    QPoint titleAt;
    const char* edit;
    QRect editAt;  // left, top, width (height not checked)
    const char* titleText;
    const char* confirmText;
};

// Every form uses layout section org1 under the default language, with titles at point size 15,
// edits at 13 and buttons at 11. The edit colour is checked as its #rrggbb name inside the style
// sheet.
TEST_F(DialogTest, FormsAreLaidOutFromTheSkin) {
    const LayoutCase cases[] = {
        {"assembly key",
         [](const auto& e) { return std::make_unique<TForm2>(e); },
         "lbl_Assembly",
         {290, 206},
         "Edt_Assembly",
         {300, 266, 400, 0},
         "Assembly Key",
         "Confirm"},
        {"macro name",
         [](const auto& e) { return std::make_unique<TForm3>(e); },
         "lbl_MacroName",
         {290, 206},
         "Edt_MacroName",
         {300, 296, 400, 0},
         "Macro Name",
         "OK"},
        {"one key",
         [](const auto& e) { return std::make_unique<TForm4>(e, KeyEventKind::Press); },
         "lbl_EditKey",
         {290, 206},
         "Edt_EditKey",
         {300, 296, 400, 0},
         "Input One Key",
         "OK"},
        {"delay",
         [](const auto& e) { return std::make_unique<TForm5>(e); },
         "lbl_EditTime",
         {290, 206},
         "Edt_EditTime",
         {300, 296, 400, 0},
         "Input Delay Time",
         "OK"},
        {"pointer move X",
         [](const auto& e) { return std::make_unique<TForm6>(e); },
         "lbl_EditX",
         {300, 270},
         "Edt_EditX",
         {470, 266, 220, 0},
         "Input X Value",
         "OK"},
        {"pointer move Y",
         [](const auto& e) { return std::make_unique<TForm6>(e); },
         "lbl_EditY",
         {300, 324},
         "Edt_EditY",
         {470, 320, 220, 0},
         "Input Y Value",
         "OK"},
        {"repeat",
         [](const auto& e) { return std::make_unique<TForm7>(e); },
         "lbl_EditTime",
         {290, 206},
         "Edt_EditTime",
         {300, 296, 400, 0},
         "Input Value",
         "OK"},
    };
    // Every form has its buttons in the same places.
    const QPoint confirmAt(383, 409), clearAt(505, 409), closeAt(702, 208);
    const QColor text(230, 234, 240), editText(30, 200, 255);
    for (const auto& c : cases) {
        const auto d = c.make(env_);
        d->Open();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(d->LayoutSection(), "org1");
        auto* title = Find<QLabel>(d.get(), c.title);
        EXPECT_EQ(title->pos(), c.titleAt);
        EXPECT_EQ(title->text(), c.titleText);
        EXPECT_EQ(title->font().pointSize(), 15);
        EXPECT_EQ(title->font().family(), env_.fontFamily);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), text);
        auto* edit = Find<QLineEdit>(d.get(), c.edit);
        EXPECT_EQ(edit->pos(), c.editAt.topLeft());
        EXPECT_EQ(edit->width(), c.editAt.width());
        EXPECT_EQ(edit->font().pointSize(), 13);
        EXPECT_EQ(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_TRUE(edit->styleSheet().contains(editText.name()));
        for (const char* name : {"Img_Confirm", "IB_Confirm"})
            EXPECT_EQ(Find(d.get(), name)->geometry(), QRect(confirmAt, QSize(110, 27))) << name;
        for (const char* name : {"Img_Cancel", "IB_Cancel"})
            EXPECT_EQ(Find(d.get(), name)->geometry(), QRect(clearAt, QSize(110, 27))) << name;
        for (const char* name : {"Img_Close", "IB_Close"})
            EXPECT_EQ(Find(d.get(), name)->geometry(), QRect(closeAt, QSize(18, 18))) << name;
        auto* confirm = Find<QLabel>(d.get(), "IB_Confirm");
        EXPECT_EQ(confirm->text(), c.confirmText);
        EXPECT_EQ(confirm->font().pointSize(), 11);
        EXPECT_EQ(confirm->palette().color(QPalette::WindowText), text);
        EXPECT_EQ(Find<QLabel>(d.get(), "IB_Cancel")->text(), "Clear");
    }
}

TEST_F(DialogTest, AssemblyKeyBoxesFromTheSkin) {
    TForm2 d(env_);
    d.Open();
    const struct {
        const char* name;
        const char* caption;
        QPoint at;
    } boxes[] = {{"CB_Ctrl", "Ctrl", {320, 326}},
                 {"CB_Shift", "Shift", {415, 326}},
                 {"CB_Alt", "Alt", {510, 326}},
                 {"CB_Win", "Win", {605, 326}}};
    // The boxes sit on one row at y 326, 95 apart from x 320.
    for (const auto& b : boxes) {
        auto* box = Find<QCheckBox>(&d, b.name);
        EXPECT_EQ(box->text(), b.caption);
        EXPECT_EQ(box->pos(), b.at) << b.name;
        EXPECT_EQ(box->font().pointSize(), 10) << b.name;
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(230, 234, 240));
    }
}

// The language is set before the forms are built, and their texts are checked without calling
// Open, so the constructors fill the texts in. Language index 2 gives section org2.
TEST_F(DialogTest, FormsSpeakTheCurrentLanguage) {
    ASSERT_TRUE(langs_.SetLangIndex(2));
    const QString expected = QString::fromStdString(langs_.LanguageText(2, "Str500"));
    ASSERT_FALSE(expected.isEmpty());
    TForm2 d(env_);
    EXPECT_EQ(d.LayoutSection(), "org2");
    EXPECT_EQ(Find<QLabel>(&d, "lbl_Assembly")->text(), expected);
    EXPECT_EQ(Find<QLabel>(&d, "IB_Confirm")->text(),
              QString::fromStdString(langs_.LanguageText(2, "Str501")));
    TForm6 xy(env_);
    EXPECT_EQ(Find<QLabel>(&xy, "IB_Cancel")->text(),
              QString::fromStdString(langs_.LanguageText(2, "Str512")));
}

TEST_F(DialogTest, TabStaysInsideTheForm) {
    owner_->activateWindow();
    QCoreApplication::processEvents();
    TForm6 d(env_);
    d.Open();
    auto* x = Find<QLineEdit>(&d, "Edt_EditX");
    auto* y = Find<QLineEdit>(&d, "Edt_EditY");
    // The offscreen platform may give no keyboard focus at all; the test is skipped then rather
    // than failed.
    if (QApplication::focusWidget() == nullptr) GTEST_SKIP() << "no keyboard focus here";
    // Opening puts the focus into the first edit.
    EXPECT_EQ(QApplication::focusWidget(), x);
    // Tab goes through the edits and the form's buttons and comes back to the first edit.
    Key(x, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), y);
    for (const char* button : {"IB_Confirm", "IB_Cancel", "IB_Close"}) {
        Key(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Find(&d, button));
    }
    Key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), x);
    // Backtab from the first edit wraps to Close, so focus stays inside the form in both
    // directions and never reaches the owner.
    Key(x, Qt::Key_Backtab, 0, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Find(&d, "IB_Close"));
    Key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), x);
}

}  // namespace
}  // namespace tkmv
