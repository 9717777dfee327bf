// What the window draws and tells, page by page and in each language: every control a screen
// reader finds showing has a name of words (not its object name), no two navigation buttons look
// selected or focused, nothing lies outside the window, the engineer page fits a 1366-pixel screen
// with its captions whole, and the window takes the size of the page it shows.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>

#include "app/ui/window_fixture.h"
#include "macros/library_editor.h"
#include "skin/ui/shell_controls.h"
#include "skin/ui/accessibility.h"
#include "skin/ui/skin_label.h"

namespace tkmv::testing {
namespace {

using ::testing::IsEmpty;

bool IsControlRole(QAccessible::Role r) {
    switch (r) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::Slider:
        case QAccessible::MenuItem:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::SpinBox:
        case QAccessible::PageTab:
            return true;
        default:
            return false;
    }
}

// The showing controls of the accessibility tree below `root` whose name is empty or made of
// their object name.
void CollectBadNames(QAccessibleInterface* a, std::vector<std::string>& bad, int depth = 0) {
    if (!a || depth > 14) return;
    if (auto* w = qobject_cast<QWidget*>(a->object()); w && !w->isVisible()) return;
    if (a->state().invisible) return;
    if (IsControlRole(a->role())) {
        const QString name = a->text(QAccessible::Name).trimmed();
        const QString objectName = a->object() ? a->object()->objectName() : QString();
        // A caption it shows (from the language texts) may happen to read like its name.
        QString shown;
        if (auto* l = qobject_cast<QLabel*>(a->object())) shown = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(a->object())) shown = b->text();
        shown = shown.remove(QLatin1Char('&')).simplified();
        const bool fromObjectName = name == objectName || name == NameFromObjectName(objectName);
        if (name.isEmpty() || (fromObjectName && name != shown))
            bad.push_back(objectName.toStdString() + " \"" + name.toStdString() + "\"");
    }
    for (int i = 0; i < a->childCount(); ++i) CollectBadNames(a->child(i), bad, depth + 1);
}

class WindowLookTest : public WindowTest {
  protected:
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        QObject::connect(&f, &TForm1::modalShown, &f, [](QWidget* dialog) {
            if (dialog->objectName() != "dlgPass") return;
            QPointer<QWidget> d(dialog);
            QTimer::singleShot(0, dialog, [d] {
                if (!d) return;
                d->findChild<QLineEdit*>("edt_Password")->setText("KorvanxTBQWL");
                Click(d->findChild<QWidget*>("IB_Confirm"));
            });
        });
        return f;
    }
    void Unlock() {
        for (int i = 0; i < 5; ++i) emit W<SkinLabel>("Img_Base_1")->doubleClicked();
    }
    void OpenRecoilPage() {
        Click(W("Btn_Switch_1"));
        Click(W("Key12"));
        Click(W("Key_FireMacro"));
    }

    // The pages a user reaches, each opened by what a user clicks.
    struct PageCase {
        const char* what;
        std::function<void(WindowLookTest&)> open;
    };
    static std::vector<PageCase> Pages() {
        return {
            {"office mode", [](WindowLookTest& t) { Click(t.W("Btn_Main_1")); }},
            {"game mode", [](WindowLookTest& t) { Click(t.W("Btn_Switch_1")); }},
            {"advanced", [](WindowLookTest& t) { Click(t.W("Btn_Adv_1")); }},
            {"light", [](WindowLookTest& t) { Click(t.W("Btn_Breath_1")); }},
            {"macro", [](WindowLookTest& t) { Click(t.W("Btn_Macro_1")); }},
            {"support", [](WindowLookTest& t) { Click(t.W("Btn_Update_1")); }},
            {"recoil", [](WindowLookTest& t) { t.OpenRecoilPage(); }},
            {"engineer", [](WindowLookTest& t) {
                 Click(t.W("Btn_Main_1"));
                 Click(t.W("Btn_Engineer_1"));
             }},
        };
    }
    void SelectLanguage(int n) {
        Click(W("Btn_Main_1"));
        Click(W(qPrintable(QStringLiteral("Btn_Lang%1_1").arg(n))));
    }
};

TEST_F(WindowLookTest, EveryShowingControlHasANameOfWordsOnEveryPageInEachLanguage) {
    TForm1& f = Read();
    Unlock();
    for (int lang = 1; lang <= 3; ++lang) {
        for (const PageCase& page : Pages()) {
            SelectLanguage(lang);
            page.open(*this);
            QCoreApplication::processEvents();
            auto* tabs = W<QTabWidget>("Pg_Parameter");
            const int tabCount = page.what == std::string("engineer") ? tabs->count() : 1;
            for (int tab = 0; tab < tabCount; ++tab) {
                if (tabCount > 1) tabs->setCurrentIndex(tab);
                std::vector<std::string> bad;
                CollectBadNames(QAccessible::queryAccessibleInterface(&f), bad);
                EXPECT_THAT(bad, IsEmpty())
                    << "language " << lang << ", " << page.what << " page, tab " << tab;
            }
        }
    }
}

// The navigation buttons that stand for the page (or profile) shown: after any sequence of clicks
// exactly one of them looks selected, and none carries the keyboard focus mark.
TEST_F(WindowLookTest, OneNavigationButtonLooksSelectedAndNoneFocusedAfterClicks) {
    TForm1& f = Read();
    Unlock();
    const QStringList families = {"Main",  "Switch", "Fixed", "Adv",  "Breath",
                                  "Macro", "Update", "Engineer", "Save", "Load"};
    const auto lookSelected = [&](int copy) {
        QStringList selected;
        for (const QString& family : families) {
            auto* picture = W<SkinLabel>(qPrintable(QStringLiteral("Img_%1_%2").arg(family).arg(copy)));
            if (picture && picture->pictureName() == QLatin1String("SetS_03")) selected << family;
        }
        return selected;
    };
    const auto focusMarks = [&] {
        QStringList marked;
        for (SkinLabel* l : f.findChildren<SkinLabel*>())
            if (l->isVisible() && l->focusRingShown()) marked << l->objectName();
        return marked;
    };
    struct Case {
        const char* click;
        const char* selected;
        int copy;  // the page's copy of the navigation bar
    };
    const Case cases[] = {
        {"Btn_Adv_1", "Adv", 2},       {"Btn_Breath_2", "Breath", 3}, {"Btn_Save_3", "Breath", 3},
        {"Btn_Macro_3", "Macro", 4},   {"Btn_Load_4", "Macro", 4},    {"Btn_Update_4", "Update", 5},
        {"Btn_Switch_5", "Switch", 1}, {"Btn_Fixed_1", "Fixed", 1},   {"Btn_Main_1", "Main", 1},
    };
    // The window got the focus when it was shown (on its first navigation button).
    f.activateWindow();
    for (const Case& c : cases) {
        Click(W(c.click));
        QCoreApplication::processEvents();
        EXPECT_EQ(lookSelected(c.copy), QStringList{c.selected}) << "after " << c.click;
        EXPECT_THAT(focusMarks(), IsEmpty()) << "after " << c.click;
    }
    // The keyboard brings the mark back, on the control it moves to; the pointer takes it away.
    W("Btn_Adv_1")->setFocus(Qt::OtherFocusReason);
    EXPECT_THAT(focusMarks(), IsEmpty());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(W("Btn_Adv_1"), &tab);
    ASSERT_NE(QApplication::focusWidget(), W("Btn_Adv_1"));
    EXPECT_EQ(focusMarks(), QStringList{QApplication::focusWidget()->objectName()});
    Click(W("Btn_Fixed_1"));
    EXPECT_THAT(focusMarks(), IsEmpty());
}

// A report-rate change restarts the mouse, whose read shows the key page of its profile: the
// navigation marks that page, not the advanced page the change was made on.
TEST_F(WindowLookTest, AfterAReportRateRestartTheHighlightMatchesThePageShown) {
    TForm1& f = Read();
    Click(W("Btn_Adv_1"));
    Click(W("lbl_Rep3"));
    ASSERT_EQ(firmware_->RestartCount(), 1);
    ASSERT_FALSE(f.NoDeviceMark());
    int shown = 0;
    for (int k = 1; k <= 7; ++k)
        if (Visible(qPrintable(QStringLiteral("gbPage%1").arg(k)))) shown = k;
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(W<SkinLabel>("Img_Main_1")->pictureName(), "SetS_03");
    EXPECT_EQ(W<SkinLabel>("Img_Adv_1")->pictureName(), "SetS_01");
}

// Every showing control of the user pages lies inside the window, and none lies on a navigation
// button of another family; the engineer button, once unlocked, has a place of its own.
TEST_F(WindowLookTest, ControlsLieInsideTheWindowAndOffTheNavigation) {
    TForm1& f = Read();
    Unlock();
    for (const PageCase& page : Pages()) {
        if (page.what == std::string("engineer")) continue;
        page.open(*this);
        QCoreApplication::processEvents();
        const QRect window = f.rect();
        std::vector<std::string> outside, onNavigation;
        std::vector<QWidget*> nav;
        for (SkinLabel* l : f.findChildren<SkinLabel*>()) {
            if (l->isVisible() &&
                QRegularExpression("^Btn_[A-Za-z]+\\d?_\\d$").match(l->objectName()).hasMatch())
                nav.push_back(l);
        }
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || w->window() != &f) continue;
            const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
            if (auto* l = qobject_cast<SkinLabel*>(w); l && l->isCover()) continue;
            if (!window.contains(r)) outside.push_back(w->objectName().toStdString());
            for (QWidget* n : nav) {
                if (n == w || n->isAncestorOf(w) || w->isAncestorOf(n)) continue;
                const QRect nr(n->mapTo(&f, QPoint(0, 0)), n->size());
                const QString name = w->objectName();
                // Only the navigation button's own picture lies under it.
                if (name == QString(n->objectName()).replace("Btn_", "Img_")) continue;
                if (name.startsWith("Img_Base_") || name.startsWith("Img_P") ||
                    name.startsWith("gbPage"))
                    continue;
                if (nr.intersects(r))
                    onNavigation.push_back(name.toStdString() + " on " +
                                           n->objectName().toStdString());
            }
        }
        EXPECT_THAT(outside, IsEmpty()) << page.what;
        EXPECT_THAT(onNavigation, IsEmpty()) << page.what;
        // The way out is in sight and takes the click: the navigation and the close button.
        std::vector<std::string> unreachable;
        int ways = 0;
        for (QWidget* n : nav) {
            if (!QRegularExpression("^Btn_(Main|Adv|Exit1)_\\d$").match(n->objectName()).hasMatch())
                continue;
            ++ways;
            if (f.childAt(n->mapTo(&f, n->rect().center())) != n)
                unreachable.push_back(n->objectName().toStdString());
        }
        EXPECT_EQ(ways, 3) << page.what;
        EXPECT_THAT(unreachable, IsEmpty()) << page.what;
        // The virtual mouse badge lies on no page picture.
        if (QWidget* badge = W("lbl_VirtualMouse")) {
            for (const char* picture : {"Img_P1", "Img_P6"}) {
                QWidget* p = W(picture);
                if (!p || !p->isVisible()) continue;
                EXPECT_FALSE(QRect(p->mapTo(&f, QPoint()), p->size()).intersects(badge->geometry()))
                    << page.what << " " << picture;
            }
        }
    }
}

// The captions of the shown controls below `page` that do not show whole: buttons squeezed below
// the room their style asks for, labels narrower than their text, combo boxes an item of which
// is wider than the closed box's text field or than the open list.
std::vector<std::string> ClippedCaptions(QWidget* page) {
    std::vector<std::string> clipped;
    const auto report = [&clipped](QWidget* w, const QString& text, int need, int room) {
        clipped.push_back(w->objectName().toStdString() + " \"" + text.toStdString() + "\" " +
                          std::to_string(need) + " > " + std::to_string(room));
    };
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty() && w->width() < w->sizeHint().width())
                report(w, b->text(), w->sizeHint().width(), w->width());
            continue;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            const QFontMetrics metrics(combo->font());
            for (int i = 0; i < combo->count(); ++i) {
                const int need = metrics.horizontalAdvance(combo->itemText(i));
                if (need > room) report(w, combo->itemText(i), need, room);
            }
            combo->showPopup();
            QAbstractItemView* list = combo->view();
            const int listRoom = list->viewport()->width();
            const int listNeed = list->sizeHintForColumn(0);
            if (listNeed > listRoom) report(w, QStringLiteral("(open list)"), listNeed, listRoom);
            combo->hidePopup();
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty()) {
            const QFontMetrics metrics(w->font());
            const int need = metrics.horizontalAdvance(l->text());
            if (need > w->width()) report(w, l->text(), need, w->width());
            // Squeezed in height, a caption loses its underscores and descenders.
            if (metrics.height() > w->height())
                report(w, l->text() + " (height)", metrics.height(), w->height());
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->height() < edit->minimumSizeHint().height())
            report(w, edit->text() + " (height)", edit->minimumSizeHint().height(), edit->height());
    }
    return clipped;
}

// The engineer page fits a 1366 x 768 screen, every caption of its buttons, labels, boxes and
// tabs and every item of its combo boxes shows whole, in each language (each with its font) and
// with either caption set, the wider window stays on its screen, and the page leaves no band
// behind when the window returns to a user page.
TEST_F(WindowLookTest, TheEngineerPageFitsWithWholeCaptionsAndLeavesNoBand) {
    const QLocale before;
    for (const QLocale& locale :
         {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China),
          QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        form_.reset();
        Read();
        Unlock();
        for (int language = 1; language <= 3; ++language) {
            SCOPED_TRACE(locale.name().toStdString() + ", language " + std::to_string(language));
            SelectLanguage(language);
            Click(W("Btn_Engineer_1"));
            ASSERT_TRUE(form_->EngineerShown());
            EXPECT_LE(form_->width(), 1366);
            EXPECT_LE(form_->height(), 768 - 40);
            QWidget* page = W("gbPage7");
            EXPECT_LE(page->minimumSizeHint().width(), form_->width());
            auto* tabs = W<QTabWidget>("Pg_Parameter");
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (!tabs->isTabVisible(tab)) continue;
                tabs->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                EXPECT_THAT(ClippedCaptions(page), IsEmpty()) << "tab " << tab;
            }
        }
    }
    QLocale::setDefault(before);
    SelectLanguage(1);
    TForm1& f = *form_;
    Click(W("Btn_Main_1"));
    const QSize userSize = f.size();
    // Opened where the wider page would reach past the screen's right edge, the window moves
    // back onto the screen.
    const QRect room = f.screen()->availableGeometry();
    f.move(room.right() - userSize.width() - 10, room.top() + 10);
    Click(W("Btn_Engineer_1"));
    ASSERT_TRUE(f.EngineerShown());
    EXPECT_EQ(f.frameGeometry().left(),
              std::max(room.left(), room.right() + 1 - f.frameGeometry().width()));
    EXPECT_GE(f.frameGeometry().top(), room.top());
    // The captions the design gives the advanced tab, not control names.
    struct Caption {
        const char* control;
        const char* text;
    };
    const Caption captions[] = {{"lbl_ICType", "IC Type:"},
                                {"lbl_LEDPower", "Usb Msc Mode:"},
                                {"btn_XDataRead", "Read"},
                                {"btn_ChangeXData", "Changed XData"}};
    for (const Caption& c : captions) {
        QWidget* w = W(c.control);
        ASSERT_NE(w, nullptr) << c.control;
        const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                      : qobject_cast<QAbstractButton*>(w)->text();
        EXPECT_EQ(text, c.text) << c.control;
    }
    // The CPI colour group holds the levels' colours.
    EXPECT_EQ(W("edt_CPI1R")->parentWidget(), W("gbCPIColor"));

    // The factory restore's read returns to the key page at the user pages' size.
    Click(W("Btn_Main_6"));
    EXPECT_EQ(f.size(), userSize);
    Click(W("Btn_Engineer_1"));
    ASSERT_TRUE(f.EngineerShown());
    W<QAbstractButton>("Btn_Default")->click();
    ASSERT_EQ(firmware_->RestartCount(), 1);
    ASSERT_FALSE(f.NoDeviceMark());
    EXPECT_FALSE(f.EngineerShown());
    EXPECT_TRUE(Visible("gbPage1"));
    EXPECT_EQ(f.size(), userSize);
}

}  // namespace
}  // namespace tkmv::testing

namespace tkmv::testing {
namespace {

// Controls whose meaning is not written on them say it in a tooltip, in the current language:
// the CPI bar cells their value, the level names whether they add or remove a level, the key
// labels of rapid-fire keys their shots and interval, the recoil page's fire mode pictures what
// a gun key does.
TEST_F(WindowLookTest, ControlsWhoseMeaningIsNotWrittenOnThemSayItInATooltip) {
    TForm1& f = Read();
    Click(W("Btn_Adv_1"));
    const int levels = f.Image().CPISteps() + 1;  // stored as the count less one
    ASSERT_GE(levels, 2);
    ASSERT_LT(levels, 8);
    struct Tip {
        QString control;
        QString tip;
    };
    const std::vector<Tip> tips = {
        {"Img_DPI1_1", "200 CPI"},
        {"Img_DPI1_4", "800 CPI"},
        {"Img_DPI2_12", "6400 CPI"},
        {QStringLiteral("lbl_DPI%1").arg(levels), "Click to remove this CPI level"},
        {QStringLiteral("lbl_DPI%1").arg(levels + 1), "Click to add this CPI level"},
        {"lbl_DPI1", ""},
        {QStringLiteral("lbl_DPI%1").arg(levels + 2), ""},
        {"Img_GunMode1", "Press: while the gun key is held, the left button is held down"},
        {"Img_GunMode3",
         "Pull down: each step moves the aim by the X and Y steps against the recoil"},
        {"Img_GunMode5",
         "Stages: 5.56mm Fire runs two stages and 7.62mm Fire three, one after the other"},
    };
    for (const Tip& t : tips) {
        QWidget* w = W(qPrintable(t.control));
        ASSERT_NE(w, nullptr) << t.control.toStdString();
        EXPECT_EQ(w->toolTip(), t.tip) << t.control.toStdString();
    }

    Click(W("Btn_Main_2"));
    int fireKeys = 0;
    for (int k = 1; k <= 12; ++k) {
        auto* key = W<SkinLabel>(qPrintable(QStringLiteral("Key%1").arg(k)));
        if (key->text().startsWith("Fire Key")) {
            ++fireKeys;
            EXPECT_TRUE(QRegularExpression("^Fire Key\\d: \\d+ shots, \\d+ ms$")
                            .match(key->toolTip())
                            .hasMatch())
                << key->toolTip().toStdString();
        } else {
            EXPECT_EQ(key->toolTip(), "") << key->text().toStdString();
        }
    }
    EXPECT_GE(fireKeys, 1);
    Click(W("Btn_Lang2_1"));
    for (int k = 1; k <= 12; ++k) {
        auto* key = W<SkinLabel>(qPrintable(QStringLiteral("Key%1").arg(k)));
        if (key->toolTip().isEmpty()) continue;
        EXPECT_TRUE(key->toolTip().contains(QString::fromUtf8("發"))) << key->toolTip().toStdString();
    }
    EXPECT_EQ(W("Img_GunMode5")->toolTip(),
              QString::fromUtf8("階段：TOMPSON槍鍵 依序執行兩個階段，UZI槍鍵 執行三個階段"));
    Click(W("Btn_Lang3_1"));
    for (int m = 1; m <= 5; ++m) {
        QWidget* mode = W(qPrintable(QStringLiteral("Img_GunMode%1").arg(m)));
        EXPECT_FALSE(mode->toolTip().isEmpty()) << m;
        EXPECT_FALSE(mode->toolTip().contains('%')) << mode->toolTip().toStdString();
    }
}

}  // namespace
}  // namespace tkmv::testing

namespace tkmv::testing {
namespace {

// A control that cannot be used now looks so (disabled, its picture faded) and says why: New
// Macro with a full library, the pointer bars where the desktop has no such setting.
TEST_F(WindowLookTest, DisabledControlsLookSoAndSayWhy) {
    {
        MacroLibraryEditor full;
        ASSERT_EQ(full.Load(), "");
        for (int i = 0; i < 100; ++i) {
            const std::u16string name = u"M" + QString::number(i).toStdU16String();
            ASSERT_TRUE(full.New(name).ok()) << i;
        }
    }
    Read();
    Click(W("Btn_Macro_1"));
    for (const char* name : {"Btn_New", "Img_New", "Btn_NewMacro"}) {
        QWidget* w = W(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isEnabled()) << name;
        EXPECT_TRUE(w->toolTip().contains("100")) << name << ": " << w->toolTip().toStdString();
    }
    Click(W("Btn_Adv_2"));
    for (const char* name : {"Img_Spd1", "Img_DbSpd5", "Img_ScrSpd11", "Img_IsControl"}) {
        QWidget* w = W(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isEnabled()) << name;
        EXPECT_FALSE(w->toolTip().isEmpty()) << name;
    }
    // Faded, not tinted: the middle of a disabled bar cell is darker than the lit picture and
    // holds none of the window's see-through red.
    QWidget* cell = W("Img_Spd1");
    const QImage shown = cell->grab().toImage();
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_FALSE(middle.red() > 100 && middle.green() < 40 && middle.blue() < 40)
        << middle.name().toStdString();
}

}  // namespace
}  // namespace tkmv::testing

namespace tkmv::testing {
namespace {

// The function menu marks the function the button holds now, and only that one.
TEST_F(WindowLookTest, TheFunctionMenuMarksTheHeldFunction) {
    Read();
    for (const char* key : {"Key1", "Key3"}) {
        Click(W(key));
        QStringList marked;
        for (SkinLabel* l : form_->findChildren<SkinLabel*>()) {
            const QWidget* panel = l->parentWidget();
            if (panel && panel->objectName().startsWith("Pnl_") && l->font().bold())
                marked << l->text();
        }
        ASSERT_EQ(marked.size(), 1) << key;
        // The entries read " * Left Key".
        EXPECT_TRUE(marked.front().endsWith(W<SkinLabel>(key)->text())) << key;
        form_->HideAllMenus();
    }
}

}  // namespace
}  // namespace tkmv::testing
