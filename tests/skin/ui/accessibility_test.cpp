// The skinned window as a screen reader and a keyboard user meet it: roles, names, states and
// actions of the skin's label controls, the decorations left out, the Tab order, the arrow keys
// and the function menu without a pointer. On the virtual mouse with the built-in default image.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyleHints>
#include <vector>

#include "app/ui/window_fixture.h"
#include "keys/ui/input_dialogs.h"
#include "skin/language.h"
#include "skin/ui/accessibility.h"
#include "skin/ui/language_ui.h"
#include "support/fake_pointer_backend.h"

namespace tkmv::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::Not;

QAccessibleInterface* Acc(QWidget* w) {
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

QString Name(QWidget* w) {
    QAccessibleInterface* a = Acc(w);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
}

void DoAction(QWidget* w, const QString& action) {
    QAccessibleInterface* a = Acc(w);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(action))
        << w->objectName().toStdString() << " has no action " << action.toStdString();
    a->actionInterface()->doAction(action);
}

// Whether the container's accessible children include the widget.
bool Listed(QWidget* w) {
    QAccessibleInterface* parent = Acc(w->parentWidget());
    if (!parent) return false;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* c = parent->child(i);
        if (c && c->object() == w) return true;
    }
    return false;
}

class AccessibilityTest : public WindowTest {
  protected:
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        f.activateWindow();
        SpinUntil([&f] { return QApplication::activeWindow() == &f; }, 1000);
        return f;
    }
    void FocusOn(const char* name) {
        QWidget* w = W(name);
        ASSERT_NE(w, nullptr) << name;
        w->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w) << name << " takes no focus";
    }
    static void Key(int key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }
    static QString Focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<nothing>");
    }
};

TEST_F(AccessibilityTest, ControlsReportTheirRoleAndTheShownTextAsName) {
    Read();
    struct Case {
        const char* control;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"Btn_Main_1", QAccessible::PushButton},  {"Btn_Adv_1", QAccessible::PushButton},
        {"Btn_Lang2_1", QAccessible::PushButton}, {"Key1", QAccessible::PushButton},
        {"Key12", QAccessible::PushButton},       {"IB_ComboKey1", QAccessible::CheckBox},
        {"IB_ComboKey3", QAccessible::CheckBox},
    };
    for (const Case& c : cases) {
        auto* w = W<SkinLabel>(c.control);
        ASSERT_NE(w, nullptr) << c.control;
        QAccessibleInterface* a = Acc(w);
        ASSERT_NE(a, nullptr) << c.control;
        EXPECT_EQ(a->role(), c.role) << c.control;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << c.control;
        EXPECT_EQ(a->text(QAccessible::Name), w->text().simplified()) << c.control;
        EXPECT_TRUE(a->state().focusable) << c.control;
        EXPECT_TRUE(Listed(w)) << c.control;
    }
    EXPECT_EQ(Name(W("Btn_Main_1")), "Office Mode");
    // The macro lists are lists (of list items) with a name.
    for (const char* list : {"LB_PCMacroName", "LB_MacroName", "LB_macro"}) {
        EXPECT_EQ(Acc(W(list))->role(), QAccessible::List) << list;
        EXPECT_FALSE(Name(W(list)).isEmpty()) << list;
    }
    // The record button is a push button; the lists' menu entries are menu items.
    EXPECT_EQ(Acc(W("Btn_New"))->role(), QAccessible::PushButton);
    EXPECT_EQ(Acc(W("Btn_NewMacro"))->role(), QAccessible::MenuItem);
    EXPECT_EQ(Acc(W("IB_RecDelay"))->role(), QAccessible::RadioButton);
    EXPECT_EQ(Name(W("Btn_Adv_1")), "Advanced");

    // The function menu entries are menu items in a pop-up menu.
    const FunctionMenuControls& menus = form_->Controls().functionMenus;
    ASSERT_FALSE(menus.main.entries.empty());
    EXPECT_EQ(Acc(menus.main.entries.front().label)->role(), QAccessible::MenuItem);
    EXPECT_EQ(Acc(menus.main.frame)->role(), QAccessible::PopupMenu);
}

TEST_F(AccessibilityTest, DecorationsCoversAndThePicturesUnderCaptionsAreHidden) {
    Read();
    for (const char* name : {"Img_Base_1", "Img_P1", "Img_Main_1", "Img_Key1", "Img_ComboKey1",
                             "Disable_All_1", "Img_Lang1_1"}) {
        QWidget* w = W(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(Listed(w)) << name;
        EXPECT_TRUE(Acc(w)->state().invisible) << name;
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << name;
    }
    // The pages are listed; the hidden ones as invisible.
    EXPECT_TRUE(Listed(W("gbPage1")));
    EXPECT_TRUE(Listed(W("gbPage2")));
    EXPECT_FALSE(Acc(W("gbPage1"))->state().invisible);
    EXPECT_TRUE(Acc(W("gbPage2"))->state().invisible);
}

TEST_F(AccessibilityTest, StatesFollowThePicturesAndTheCover) {
    TForm1& f = Read();
    auto checked = [this](const char* name) { return bool(Acc(W(name))->state().checked); };
    EXPECT_TRUE(checked("Btn_Main_1")) << "the shown profile";
    EXPECT_FALSE(checked("Btn_Adv_1"));
    EXPECT_TRUE(checked("IB_ComboKey2")) << "hold middle is on in the default image";
    EXPECT_FALSE(checked("IB_ComboKey3"));
    EXPECT_TRUE(Acc(W("IB_ComboKey3"))->state().checkable);

    // Under the page cover a control is unavailable and its action does what a click does there:
    // nothing.
    f.ShowDisableAll();
    EXPECT_TRUE(Acc(W("Key1"))->state().disabled);
    DoAction(W("Key1"), QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(Visible("Pnl_Main"));
    f.HideDisableAll();
    EXPECT_FALSE(Acc(W("Key1"))->state().disabled);
}

TEST_F(AccessibilityTest, ActionsDoWhatAClickDoes) {
    TForm1& f = Read();
    DoAction(W("Btn_Adv_1"), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(CheckedPageState(&f), 4);
    EXPECT_TRUE(Visible("gbPage2"));
    EXPECT_TRUE(Acc(W("Btn_Adv_2"))->state().checked);

    DoAction(W("Btn_Main_2"), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(Visible("gbPage1"));
    const std::size_t before = Trace().size();
    DoAction(W("IB_ComboKey3"), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(Acc(W("IB_ComboKey3"))->state().checked);
    EXPECT_THAT(SetFeatures(Trace(), before), Not(IsEmpty())) << "the option is sent";

    DoAction(W("Key3"), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Visible("Pnl_Main"));
}

TEST_F(AccessibilityTest, NamesFollowTheLanguage) {
    Read();
    const QString office = Name(W("Btn_Main_1"));
    DoAction(W("Btn_Lang2_1"), QAccessibleActionInterface::pressAction());
    EXPECT_NE(Name(W("Btn_Main_1")), office);
    EXPECT_EQ(Name(W("Btn_Main_1")), W<SkinLabel>("Btn_Main_1")->text().simplified());
    EXPECT_TRUE(Acc(W("Btn_Lang2_1"))->state().checked);
    DoAction(W("Btn_Lang1_1"), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Name(W("Btn_Main_1")), office);
}

TEST_F(AccessibilityTest, TabGoesThroughTheNavigationBarThenThePage) {
    Read();
    FocusOn("Btn_Main_1");
    std::vector<QString> seen;
    for (int i = 0; i < 40 && (seen.empty() || seen.back() != "Key2"); ++i) {
        Key(Qt::Key_Tab);
        seen.push_back(Focused());
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "Btn_Switch_1");
    EXPECT_EQ(seen[1], "Btn_Fixed_1");
    EXPECT_EQ(seen[2], "Btn_Adv_1");
    const auto key1 = std::find(seen.begin(), seen.end(), QStringLiteral("Key1"));
    ASSERT_NE(key1, seen.end()) << "the key labels follow the bar";
    for (auto it = seen.begin(); it != key1; ++it) {
        EXPECT_TRUE(it->startsWith("Btn_") && it->endsWith("_1")) << it->toStdString();
    }
    EXPECT_EQ(seen.back(), "Key2");
}

TEST_F(AccessibilityTest, KeysActivateAndArrowsMoveWithinAGroup) {
    TForm1& f = Read();
    FocusOn("Btn_Main_1");
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), "Btn_Switch_1");
    Key(Qt::Key_Left);
    EXPECT_EQ(Focused(), "Btn_Main_1");
    // The focused control shows a mark.
    const QImage unfocused = W("Key1")->grab().toImage();
    FocusOn("Key1");
    const QImage focused = W("Key1")->grab().toImage();
    EXPECT_NE(focused, unfocused);
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), "Key2") << "the key labels are a group";
    EXPECT_NE(W("Key1")->grab().toImage(), focused) << "the mark goes with the focus";

    FocusOn("Btn_Adv_1");
    Key(Qt::Key_Return);
    EXPECT_EQ(CheckedPageState(&f), 4);
    FocusOn("Btn_Main_2");
    Key(Qt::Key_Space);
    EXPECT_EQ(CheckedPageState(&f), 1);
}

TEST_F(AccessibilityTest, TheFunctionMenuWorksWithoutAPointer) {
    Read();
    FocusOn("Key1");
    Key(Qt::Key_Return);
    ASSERT_TRUE(Visible("Pnl_Main"));
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), W("Pnl_Main")) << Focused().toStdString();
    Key(Qt::Key_Down);
    EXPECT_NE(QApplication::focusWidget(), first);
    EXPECT_EQ(QApplication::focusWidget()->parentWidget(), W("Pnl_Main"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Visible("Pnl_Main"));
    SpinUntil([] { return Focused() == "Key1"; }, 500);
    EXPECT_EQ(Focused(), "Key1") << "back to the key that opened the menu";
}

// What a screen reader says a control is called: its name, or the label it is labelled by (on
// Linux Qt gives a combo box its current text as name and its caption as a label relation).
QString Caption(QWidget* w) {
    QAccessibleInterface* a = Acc(w);
    if (!a) return {};
    QString name = a->text(QAccessible::Name).trimmed();
    if (qobject_cast<QComboBox*>(w) && w->accessibleName().isEmpty()) {
        name.clear();
        for (const auto& [label, relation] : a->relations(QAccessible::Label)) {
            name = label->text(QAccessible::Name).trimmed();
            if (!name.isEmpty()) break;
        }
    }
    if (name.endsWith(':')) name.chop(1);
    return name;
}

// The engineer page's native controls are named from the caption beside them (or, where none is,
// from a name of their own): no focusable control is nameless, on any of its tabs.
TEST_F(AccessibilityTest, EngineerPageControlsAllHaveNames) {
    Read();
    QWidget* tabs = W("Pg_Parameter");
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> nameless;
    for (QWidget* w : tabs->parentWidget()->findChildren<QWidget*>()) {
        // The combo boxes' pop-up lists are windows of their own.
        if (w->focusPolicy() == Qt::NoFocus || w->window() != tabs->window()) continue;
        if (Caption(w).isEmpty())
            nameless.push_back(w->objectName().toStdString() + " (" + w->metaObject()->className() +
                               ")");
    }
    EXPECT_THAT(nameless, IsEmpty());
    struct Case {
        const char* control;
        const char* name;
    };
    const Case cases[] = {
        {"cb_RepRate", "USB Report"},       {"cb_CPI3", "CPI 3"},
        {"edt_StepTime", "Step Delay"},     {"edt_CPI3G", "CPI 3 green"},
        {"edt_Col10B", "Color 10 blue"},    {"edt_Fire2Time", "Fire Key 2 time"},
        {"edt_YOffset4", "Adjust XY 4: Y"}, {"edt_USBDesc", "USB Description"},
    };
    for (const Case& c : cases) EXPECT_EQ(Caption(W(c.control)), c.name) << c.control;
}

// The pages' value bars with the views that draw them: each is one slider, named with the value
// the page shows, that takes the focus and whose arrow keys do what a click on the neighbouring
// cell does. The pointer bars run on a fake desktop.
class BarAccessibilityTest : public AccessibilityTest {
  protected:
    void SetUp() override {
        AccessibilityTest::SetUp();
        desktop_ = std::make_shared<FakePointerBackend::State>();
        desktop_->held = {0.2, true, 400, 3};  // levels 7, on, 9, 3
        pointerSettings_ = [this] { return std::make_unique<FakePointerBackend>(desktop_); };
        doubleClick_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }
    void TearDown() override {
        AccessibilityTest::TearDown();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClick_);
    }
    std::shared_ptr<FakePointerBackend::State> desktop_;
    int doubleClick_ = 0;
};

TEST_F(BarAccessibilityTest, BarsTellTheShownValueAndStepLikeAClickOnTheNextCell) {
    struct Case {
        bool lightPage;
        const char* first;    // the bar's first cell, the slider
        const char* cell;     // its cells, %1 the number
        const char* name;     // the slider's name before the value
        const char* caption;  // the label showing the value ("" when the cells are labelled)
    };
    const Case cases[] = {
        {false, "Img_DPI1_1", "Img_DPI1_%1", "CPI level 1", "lbl_DPI1Value"},
        {false, "Img_DPI3_1", "Img_DPI3_%1", "CPI level 3", "lbl_DPI3Value"},
        {false, "Img_AIMDPI_1", "Img_AIMDPI_%1", "Aiming CPI", "lbl_AIMDPIValue"},
        {false, "Img_Spd1", "Img_Spd%1", "Pointer speed", ""},
        {false, "Img_DbSpd1", "Img_DbSpd%1", "Double-click speed", ""},
        {false, "Img_ScrSpd1", "Img_ScrSpd%1", "Wheel scroll lines", ""},
        {true, "Img_Fall1", "Img_Fall%1", "Light speed", ""},
    };
    TForm1& f = Read();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        if (c.lightPage) {
            f.Btn_Breath_0Click();
        } else {
            f.Btn_Adv_0Click();
        }
        QCoreApplication::processEvents();
        auto* first = W<SkinLabel>(c.first);
        ASSERT_NE(first, nullptr);
        QAccessibleInterface* bar = Acc(first);
        ASSERT_EQ(bar->role(), QAccessible::Slider);
        ASSERT_NE(bar->valueInterface(), nullptr);
        const int cells = bar->valueInterface()->maximumValue().toInt();
        const int at = bar->valueInterface()->currentValue().toInt();
        ASSERT_GE(at, 1) << "the bar shows a value";
        ASSERT_GE(cells, 2);
        const QString before = Name(first);
        EXPECT_TRUE(before.startsWith(QString(c.name) + ": ")) << before.toStdString();
        if (*c.caption) {
            EXPECT_EQ(before, QString("%1: %2").arg(c.name, W<SkinLabel>(c.caption)->text()));
        }

        // Right (or Left at the top) with the focus on the bar, then the click it stands for.
        FocusOn(c.first);
        const bool up = at < cells;
        const std::size_t mark = Trace().size();
        Key(up ? Qt::Key_Right : Qt::Key_Left);
        const std::vector<std::string> byKey = SetFeatures(Trace(), mark);
        const QString stepped = Name(first);
        EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), up ? at + 1 : at - 1);
        EXPECT_NE(stepped, before);
        EXPECT_EQ(Focused(), c.first) << "the focus stays on the bar";
        Key(up ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), at);

        const std::size_t clickMark = Trace().size();
        Click(W(QString(c.cell).arg(up ? at + 1 : at - 1).toLatin1()));
        EXPECT_EQ(SetFeatures(Trace(), clickMark), byKey);
        EXPECT_EQ(Name(first), stepped);
    }
}

// The key-taking dialogs without a pointer: in the key edit every key is taken (Tab and Escape
// too); Ctrl+Enter confirms, Ctrl+Esc and Ctrl+W close, Ctrl+Tab leaves the edit for the boxes
// and buttons, where Tab, Enter and Escape work as in the other dialogs.
class KeyDialogKeyboardTest : public AccessibilityTest {
  protected:
    DialogEnvironment Env() {
        langs_ = Languages::LoadBuiltIn();
        DialogEnvironment env;
        env.owner = form_.get();
        env.skin = &form_->SkinOf();
        env.languages = &langs_;
        env.fontFamily = LanguageFontFamily(QString::fromStdString(langs_.FontName()));
        env.layered = true;
        return env;
    }
    static void Chord(int key, Qt::KeyboardModifiers mods) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QCoreApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }
    static void CtrlDown() { Chord(Qt::Key_Control, Qt::ControlModifier); }
    Languages langs_;
};

TEST_F(KeyDialogKeyboardTest, KeysAreTakenAndCtrlChordsFinishOrLeave) {
    struct Way {
        const char* what;
        std::function<void()> finish;  // from the edit, after the last taken key
        bool confirmed;
    };
    const Way ways[] = {
        {"Ctrl+Enter", [] { Chord(Qt::Key_Return, Qt::ControlModifier); }, true},
        {"Ctrl+Esc", [] { Chord(Qt::Key_Escape, Qt::ControlModifier); }, false},
        {"Ctrl+W", [] { Chord(Qt::Key_W, Qt::ControlModifier); }, false},
        {"Ctrl+Tab on to the confirm button, Enter",
         [] {
             Chord(Qt::Key_Tab, Qt::ControlModifier);
             EXPECT_NE(Focused(), "Edt_EditKey");
             for (int i = 0; i < 8 && Focused() != "IB_Confirm"; ++i) Key(Qt::Key_Tab);
             ASSERT_EQ(Focused(), "IB_Confirm");
             Key(Qt::Key_Return);
         },
         true},
        {"Ctrl+Tab, Escape",
         [] {
             Chord(Qt::Key_Tab, Qt::ControlModifier);
             Key(Qt::Key_Escape);
         },
         false},
    };
    Read();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        TForm4 d(Env(), KeyEventKind::Press);
        d.Open();
        ASSERT_EQ(Focused(), "Edt_EditKey");
        auto* edit = W<QLineEdit>("Edt_EditKey");
        EXPECT_TRUE(edit->toolTip().contains("Ctrl+Enter"));
        EXPECT_EQ(Acc(edit)->text(QAccessible::Description), edit->toolTip());
        Key(Qt::Key_Tab);
        EXPECT_EQ(edit->text(), "Tab");
        Key(Qt::Key_Escape);
        EXPECT_EQ(edit->text(), "Esc") << "Tab and Escape are keys to take";
        EXPECT_FALSE(d.IsFinished());
        EXPECT_EQ(Focused(), "Edt_EditKey");
        CtrlDown();  // the chord's Ctrl is not the key taken
        way.finish();
        ASSERT_TRUE(d.IsFinished());
        EXPECT_EQ(d.Confirmed(), way.confirmed);
        if (way.confirmed) {
            ASSERT_TRUE(d.Result());
            EXPECT_EQ(d.Result()->name, "Esc");
        }
    }

    // The assembly key dialog: Tab is a key, Ctrl+Tab leads to the boxes, Escape there closes.
    TForm2 a(Env());
    a.Open();
    ASSERT_EQ(Focused(), "Edt_Assembly");
    Key(Qt::Key_Tab);
    EXPECT_FALSE(a.IsFinished());
    EXPECT_EQ(Focused(), "Edt_Assembly");
    const QString taken = W<QLineEdit>("Edt_Assembly")->text();
    EXPECT_FALSE(taken.isEmpty());
    CtrlDown();
    Chord(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Focused(), "CB_Ctrl");
    EXPECT_EQ(W<QLineEdit>("Edt_Assembly")->text(), taken);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(a.IsFinished());
    EXPECT_FALSE(a.Confirmed());

    TForm2 b(Env());
    b.Open();
    Key(Qt::Key_Tab);
    CtrlDown();
    Chord(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(b.Result());
    EXPECT_EQ(b.Result()->text, taken);
}

// A bar built as the pages build them: cells Img_Spd1..Img_Spd11 with number labels, lit up to
// the value by the first cell's picture.
TEST(SkinAccessibilityBars, ABarIsOneSliderNamedWithItsValue) {
    EnsureApplication();
    InstallSkinAccessibility();
    QWidget page;
    std::vector<SkinLabel*> cells;
    std::vector<int> clicks;
    for (int k = 1; k <= 11; ++k) {
        auto* cell = new SkinLabel(&page);
        cell->setObjectName(QStringLiteral("Img_Spd%1").arg(k));
        cell->setGeometry(20 * k, 0, 18, 18);
        cell->setPictureName(k <= 4 ? "SpdS_E" : "SpdS_D");
        QObject::connect(cell, &SkinLabel::clicked, [&clicks, k] { clicks.push_back(k); });
        cells.push_back(cell);
        auto* label = new SkinLabel(&page);
        label->setObjectName(QStringLiteral("lbl_Spd%1").arg(k));
        label->setText(QString::number(k * 2));
    }
    auto* dpiCell = new SkinLabel(&page);
    dpiCell->setObjectName("Img_DPI3_1");
    auto* dpiValue = new SkinLabel(&page);
    dpiValue->setObjectName("lbl_DPI3Value");
    dpiValue->setText("2400");
    page.show();

    QAccessibleInterface* bar = Acc(cells[0]);
    ASSERT_EQ(bar->role(), QAccessible::Slider);
    EXPECT_EQ(bar->text(QAccessible::Name), "Pointer speed: 8");
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 4);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 11);
    bar->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    bar->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    bar->valueInterface()->setCurrentValue(9);
    EXPECT_EQ(clicks, (std::vector<int>{5, 3, 9}));
    EXPECT_TRUE(Acc(cells[5])->state().invisible) << "a cell is a part of the bar";
    EXPECT_TRUE(Acc(page.findChild<QWidget*>("lbl_Spd3"))->state().invisible);
    EXPECT_EQ(Name(dpiCell), "CPI level 3: 2400");
}

}  // namespace
}  // namespace tkmv::testing
