/*
 * Exposes the skin's labels to Qt accessibility and the keyboard. A factory gives each SkinLabel a
 * SkinLabelAccessible and windows, pop-up panels and boxes a SkinContainerAccessible. Both ask
 * DescribeSkinLabel, which combines the label's own role, the name rules in kRules and the pairing
 * of captions with sibling pictures. Value bars are read from their cell labels and moved by
 * pressing a cell through PressSkinLabel, which refuses hidden, disabled or covered labels. Event
 * filters record the last input kind and move focus into opening panels and back. ArrangeTabOrder
 * chains navigation buttons and page contents.
 */
#include "skin/ui/accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "skin/ui/shell_controls.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

namespace {

// ---------------------------------------------------------------------------------------------
// Labels whose kind the label itself cannot tell: the value bars (one slider for the whole bar,
// its cells and number labels are parts of it), colour pictures and the pictures that only
// decorate. %1 in a name or a control name is the pattern's first capture, %2 a cell number.

std::function<QString(std::string_view)>& NameTexts() {
    // This is empty until SetSkinNameTexts is called; SkinNameText then falls back to the English
    // text.
    static std::function<QString(std::string_view)> texts;
    return texts;
}

struct Rule {
    const char* pattern;
    SkinRole role;           // Auto: decided from the label as usual
    const char* key;         // the language text of that name
    const char* name;        // a name for a control without caption
    const char* valueLabel;  // the label showing a bar's value ("" for none)
    const char* cell;        // a bar's cell pictures
    const char* cellLabel;   // a bar's number labels under the cells ("" for none)
};

// Order matters because MatchRule takes the first matching pattern. The slider rule for a first
// cell such as Img_DPI2_1 must come before the catch-all that hides Img_DPI2_3 and the other
// cells.
constexpr Rule kRules[] = {
    {"^Disable_All_", SkinRole::Hidden, "", "", "", "", ""},
    {"^Img_Base_\\d+$|^Img_P\\d$|^Img_InsertBase$|^Img_FireSelLeft$", SkinRole::Hidden, "", "", "",
     "", ""},
    {"^Img_DPI(\\d)_1$", SkinRole::Slider, "Tip001", "CPI level %1", "lbl_DPI%1Value",
     "Img_DPI%1_%2", ""},
    {"^Img_AIMDPI_1$", SkinRole::Slider, "Tip002", "Aiming CPI", "lbl_AIMDPIValue", "Img_AIMDPI_%2",
     ""},
    {"^Img_Spd1$", SkinRole::Slider, "Tip003", "Pointer speed", "", "Img_Spd%2", "lbl_Spd%2"},
    {"^Img_DbSpd1$", SkinRole::Slider, "Tip004", "Double-click speed", "", "Img_DbSpd%2",
     "lbl_DbSpd%2"},
    {"^Img_ScrSpd1$", SkinRole::Slider, "Tip005", "Wheel scroll lines", "", "Img_ScrSpd%2",
     "lbl_ScrSpd%2"},
    {"^Img_Fall1$", SkinRole::Slider, "Tip006", "Light speed", "", "Img_Fall%2", "lbl_Fall%2"},
    {"^Img_DPI\\d_\\d+$|^Img_AIMDPI_\\d+$|^(Img|lbl)_(Spd|DbSpd|ScrSpd|Fall)\\d+$",
     SkinRole::Hidden, "", "", "", "", ""},
    {"^(?:Img|lbl)_DPI(\\d)Col$", SkinRole::Auto, "Tip007", "CPI level %1 colour", "", "", ""},
    {"^(?:Img|lbl)_Col(\\d+)$", SkinRole::Auto, "Tip008", "Colour %1", "", "", ""},
    {"^(?:Img|IB)_FireColor(\\d)$", SkinRole::Auto, "Tip009", "Stage %1 colour", "", "", ""},
    {"^Img_DPI(\\d)$", SkinRole::Auto, "Tip001", "CPI level %1", "", "", ""},
    {"^Img_Fire(\\d)$", SkinRole::Auto, "Tip010", "Weapon %1", "", "", ""},
    {"^Btn_Web(?:_\\d|Link)$", SkinRole::Auto, "Tip011", "Web site", "", "", ""},
    {"^Btn_Exit1_\\d$", SkinRole::Auto, "Tip012", "Close", "", "", ""},
    {"^(?:Img|lbl)_Rep1$", SkinRole::Auto, "Tip013", "Report rate 125 Hz", "", "", ""},
    {"^(?:Img|lbl)_Rep2$", SkinRole::Auto, "Tip014", "Report rate 250 Hz", "", "", ""},
    {"^(?:Img|lbl)_Rep3$", SkinRole::Auto, "Tip015", "Report rate 500 Hz", "", "", ""},
    {"^(?:Img|lbl)_Rep4$", SkinRole::Auto, "Tip016", "Report rate 1000 Hz", "", "", ""},
    {"^(?:Img|lbl)_IsControl$", SkinRole::Auto, "Tip017", "Pointer acceleration", "", "", ""},
    {"^(?:Img|lbl)_LED(\\d)$", SkinRole::Auto, "Tip018", "Light effect %1", "", "", ""},
    {"^(?:Img|lbl)_Fire(\\d)Continue$", SkinRole::Auto, "Tip019", "Rapid fire %1 continuous", "",
     "", ""},
    {"^lbl_FireSelLeft$", SkinRole::Auto, "Tip030", "Keep left button", "", "", ""},
    {"^Img_Logo4$", SkinRole::Auto, "Tip031", "Logo", "", "", ""},
};

// Names of the pages' native edits and lists, which show no caption of their own.
struct NativeName {
    const char* pattern;
    const char* key;
    const char* name;
};
constexpr NativeName kNativeNames[] = {
    {"^Edt_Repeat(\\d)$", "Tip020", "Rapid fire %1 repeat count"},
    {"^Edt_DelayTime(\\d)$", "Tip021", "Rapid fire %1 delay time"},
    {"^LB_PCMacroName$", "Tip022", "PC macros"},
    {"^LB_MacroName$", "Tip023", "Mouse macros"},
    {"^LB_macro$", "Tip024", "Macro content"},
    {"^Edt_Delay$", "Tip025", "Delay time"},
    {"^Edt_InsertDelay$", "Tip026", "Insert delay time"},
    {"^LB_FireMacroName$", "Tip027", "Fire macros"},
    {"^LB_FireMacro$", "Tip028", "Fire macro content"},
    {"^Edt_FireDelay$", "Tip029", "Fire macro delay time"},
    {"^Edt_FireCnt(\\d)$", "Tip032", "Stage %1 repeat count"},
    {"^Edt_FireX(\\d)$", "Tip033", "Stage %1 X step"},
    {"^Edt_FireX(\\d)Offset$", "Tip034", "Stage %1 X offset"},
    {"^Edt_FireY(\\d)$", "Tip035", "Stage %1 Y step"},
    {"^Edt_FireY(\\d)Offset$", "Tip036", "Stage %1 Y offset"},
    {"^Edt_FireTime(\\d)$", "Tip037", "Stage %1 interval (ms)"},
};

// Names the native controls in the current language (again after a language change).
void NameNativeControl(QWidget& w) {
    // Patterns are compiled on every call and the first match wins. %1 in the looked-up text
    // becomes the first capture, so Edt_Repeat3 fills in 3. A widget matching no pattern keeps its
    // current name.
    for (const NativeName& n : kNativeNames) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(n.pattern)).match(w.objectName());
        if (m.hasMatch()) {
            w.setAccessibleName(SkinNameText(n.key, n.name).replace(QLatin1String("%1"), m.captured(1)));
            return;
        }
    }
}

struct RuleMatch {
    const Rule* rule = nullptr;
    QString capture;
};

RuleMatch MatchRule(const QString& name) {
    // These are compiled once, in kRules order, so patterns[i] belongs to kRules[i].
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        for (const Rule& r : kRules) out.emplace_back(QString::fromLatin1(r.pattern));
        return out;
    }();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch m = patterns[i].match(name);
        // The capture is empty when the pattern has no group, as in ^Img_Spd1$.
        if (m.hasMatch()) return {&kRules[i], m.captured(1)};
    }
    return {};
}

QString Fill(const Rule& rule, const QString& capture) {
    QString s = SkinNameText(rule.key, rule.name);
    s.replace(QLatin1String("%1"), capture);
    return s;
}

// This fills control-name templates, which are never translated: "Img_DPI%1_%2" with capture 2 and
// cell 3 gives Img_DPI2_3. An empty template stays empty, and Sibling treats that as no label.
QString Fill(const char* format, const QString& capture, int cell = 0) {
    QString s = QString::fromLatin1(format);
    s.replace(QLatin1String("%1"), capture);
    s.replace(QLatin1String("%2"), QString::number(cell));
    return s;
}

// Only direct children of the same parent count, so same-named labels elsewhere in the window are
// never found.
SkinLabel* Sibling(const QWidget& w, const QString& name) {
    if (name.isEmpty() || !w.parentWidget()) return nullptr;
    return w.parentWidget()->findChild<SkinLabel*>(name, Qt::FindDirectChildrenOnly);
}

bool Connected(const SkinLabel& l) {
    return l.isClickable();
}

// The picture a caption lies on ("Btn_Main_1" on "Img_Main_1", "IB_RecDelay" beside
// "LED_RecDelay", "Key3" on "Img_Key3"), and the caption of a picture.
SkinLabel* PictureOf(const SkinLabel& caption) {
    const QString name = caption.objectName();
    const int cut = name.indexOf(QLatin1Char('_'));
    const QString rest = cut > 0 ? name.mid(cut + 1) : QString();
    if (name.startsWith(QLatin1String("Img_")) || name.startsWith(QLatin1String("LED_")))
        return nullptr;
    QStringList candidates;
    // For "Btn_Main_1" the tries are Img_Main_1, LED_Main_1, then Img_Btn_Main_1. A name without
    // '_', such as "Key3", tries only Img_Key3.
    if (cut > 0) candidates << QStringLiteral("Img_") + rest << QStringLiteral("LED_") + rest;
    candidates << QStringLiteral("Img_") + name;
    for (const QString& candidate : candidates) {
        if (SkinLabel* p = Sibling(caption, candidate)) return p;
    }
    return nullptr;
}

SkinLabel* CaptionOf(const SkinLabel& picture) {
    const QString name = picture.objectName();
    QString rest;
    if (name.startsWith(QLatin1String("Img_")) || name.startsWith(QLatin1String("LED_"))) {
        rest = name.mid(4);
    } else {
        return nullptr;
    }
    // For Img_Main_1 the tries are Btn_Main_1, lbl_Main_1, IB_Main_1, then Main_1, and the first
    // found wins.
    for (const QString& candidate : {QStringLiteral("Btn_") + rest, QStringLiteral("lbl_") + rest,
                                     QStringLiteral("IB_") + rest, rest}) {
        if (SkinLabel* c = Sibling(picture, candidate)) return c;
    }
    return nullptr;
}

QString PlainText(const SkinLabel& l) {
    QString t = l.text();
    // Rich text is reduced to its plain text, every '&' is removed so "&Save" reads "Save", and
    // runs of whitespace collapse to one space.
    if (Qt::mightBeRichText(t)) t = QTextDocumentFragment::fromHtml(t).toPlainText();
    t.remove(QLatin1Char('&'));
    return t.simplified();
}

struct Bar {
    std::vector<SkinLabel*> cells;
    int value = 0;  // 1..cells, 0 when none is shown
    QString valueText;
};

// A bar's value as its view set it on the first cell; otherwise read from the pictures: the
// cells up to the value have the first cell's picture.
Bar ReadBar(const SkinLabel& first, const RuleMatch& m) {
    Bar bar;
    // Cells are looked up by number from 1 to 32 and the search stops at the first gap, so a bar
    // with cells 1, 2 and 4 has two cells.
    for (int k = 1; k <= 32; ++k) {
        SkinLabel* cell = k == 1 ? const_cast<SkinLabel*>(&first)
                                 : Sibling(first, Fill(m.rule->cell, m.capture, k));
        if (!cell) break;
        bar.cells.push_back(cell);
    }
    if (first.hasBarValue()) {
        // The view said what the bar shows.
        bar.value = std::clamp(first.barCell(), 0, int(bar.cells.size()));
        bar.valueText = first.barText();
        if (bar.valueText.isEmpty() && bar.value > 0) bar.valueText = QString::number(bar.value);
        return bar;
    }
    const QString lit = first.pictureName();
    if (!lit.isEmpty()) {
        // This counts the leading cells that share the first cell's picture: pictures A, A, A, B,
        // B give value 3. An empty first picture leaves the value at 0.
        for (std::size_t k = 0; k < bar.cells.size() && bar.cells[k]->pictureName() == lit; ++k)
            bar.value = int(k) + 1;
    }
    // valueLabel names one label for the whole bar; an empty template finds none.
    if (SkinLabel* v = Sibling(first, Fill(m.rule->valueLabel, m.capture))) {
        bar.valueText = PlainText(*v);
    }
    if (bar.valueText.isEmpty() && bar.value > 0) {
        // Without a value label, the number label under the chosen cell is used, then the bare
        // number.
        if (SkinLabel* l = Sibling(first, Fill(m.rule->cellLabel, m.capture, bar.value)))
            bar.valueText = PlainText(*l);
        if (bar.valueText.isEmpty()) bar.valueText = QString::number(bar.value);
    }
    return bar;
}

bool StepBar(SkinLabel& first, int step) {
    const RuleMatch m = MatchRule(first.objectName());
    if (!m.rule || m.rule->role != SkinRole::Slider) return false;
    const Bar bar = ReadBar(first, m);
    if (bar.cells.empty()) return true;
    // The target is held to 1..cells, so value 0 with step +1 presses cell 1. A step past either
    // end returns true without a press. False comes only from a label that is not a bar, or from a
    // refused press.
    const int target = std::clamp(bar.value + step, 1, int(bar.cells.size()));
    if (target == bar.value) return true;
    return PressSkinLabel(*bar.cells[std::size_t(target - 1)]);
}

QAccessible::Role RoleOf(SkinRole r) {
    switch (r) {
        case SkinRole::Hidden:
        case SkinRole::Auto:
            // NoRole marks labels left out of the tree. In DescribeSkinLabel, Auto is resolved to
            // another role before this is called.
            return QAccessible::NoRole;
        case SkinRole::Text:
            return QAccessible::StaticText;
        case SkinRole::Button:
            return QAccessible::PushButton;
        case SkinRole::CheckBox:
            return QAccessible::CheckBox;
        case SkinRole::Radio:
            return QAccessible::RadioButton;
        case SkinRole::MenuItem:
            return QAccessible::MenuItem;
        case SkinRole::Slider:
            return QAccessible::Slider;
    }
    return QAccessible::NoRole;
}

bool InPanel(const QWidget& w) {
    const QWidget* p = w.parentWidget();
    // Only the direct parent is checked, so a label inside a box inside a panel does not count.
    return p && p->objectName().startsWith(QLatin1String("Pnl_"));
}

// ---------------------------------------------------------------------------------------------
// Accessible interfaces

class SkinLabelAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    // StaticText is only the starting role; role() asks DescribeSkinLabel again on every query, so
    // changing pictures are followed.
    explicit SkinLabelAccessible(SkinLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    SkinLabel* Label() const { return static_cast<SkinLabel*>(widget()); }

    QAccessible::Role role() const override {
        const SkinAccess a = DescribeSkinLabel(*Label());
        // A label described without a role still appears as a Graphic, and state() marks it
        // invisible.
        return a.role == QAccessible::NoRole ? QAccessible::Graphic : a.role;
    }
    QString text(QAccessible::Text t) const override {
        const SkinAccess a = DescribeSkinLabel(*Label());
        if (t == QAccessible::Name) return a.name;
        if (t == QAccessible::Value) return a.value;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const SkinAccess a = DescribeSkinLabel(*Label());
        if (a.role == QAccessible::NoRole) s.invisible = true;
        if (a.checkable) {
            s.checkable = true;
            s.checked = a.checked;
        }
        // An interactive label under a visible cover reads as disabled, matching PressSkinLabel,
        // which refuses to press it.
        if (a.interactive && IsCovered(*Label())) s.disabled = true;
        return s;
    }
    QStringList actionNames() const override {
        const SkinAccess a = DescribeSkinLabel(*Label());
        QStringList names;
        if (a.role == QAccessible::Slider) {
            names << increaseAction() << decreaseAction();
        } else if (a.interactive) {
            // A checkable PushButton (a navigation button checked by its SetS_ picture) offers
            // press; other checkable roles offer toggle.
            names << (a.checkable && a.role != QAccessible::PushButton ? toggleAction()
                                                                       : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction()) {
            PressSkinLabel(*Label());
        } else if (action == increaseAction()) {
            StepBar(*Label(), 1);
        } else if (action == decreaseAction()) {
            StepBar(*Label(), -1);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The value interface is offered only while the label resolves to a slider.
        if (t == QAccessible::ValueInterface && role() == QAccessible::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The bar's value: 1..cells.
    QVariant currentValue() const override { return CurrentBar().value; }
    // Values outside 1..cells are ignored; a valid value presses that cell, the same path as a
    // click.
    void setCurrentValue(const QVariant& value) override {
        const Bar bar = CurrentBar();
        const int k = value.toInt();
        if (k >= 1 && k <= int(bar.cells.size())) PressSkinLabel(*bar.cells[std::size_t(k - 1)]);
    }
    QVariant maximumValue() const override { return int(CurrentBar().cells.size()); }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    // This is empty for a slider without a matching Slider rule, which then reports value 0 and
    // maximum 0.
    Bar CurrentBar() const {
        const RuleMatch m = MatchRule(Label()->objectName());
        if (!m.rule || m.rule->role != SkinRole::Slider) return {};
        return ReadBar(*Label(), m);
    }
};

// The window, pages, pop-up panels and boxes: their children without the decorative pictures and
// covers. Hidden controls stay listed (as not showing), so that the tree a screen reader holds
// stays valid when pages and menus come and go.
class SkinContainerAccessible : public QAccessibleWidget {
  public:
    SkinContainerAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    // The list is rebuilt on every call, so indexes follow labels whose description changes;
    // children() order is kept.
    int childCount() const override { return int(Exposed().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> children = Exposed();
        if (index < 0 || index >= int(children.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(children[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        const std::vector<QWidget*> children = Exposed();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == child->object()) return int(i);
        }
        return -1;
    }

  private:
    std::vector<QWidget*> Exposed() const {
        std::vector<QWidget*> out;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow()) continue;
            if (auto* l = qobject_cast<SkinLabel*>(w)) {
                // Labels without a role (covers, hidden rules, silent captions) are left out.
                // Other widgets stay listed even while hidden.
                if (DescribeSkinLabel(*l).role == QAccessible::NoRole) continue;
            }
            out.push_back(w);
        }
        return out;
    }
};

// A plain container class of this program (a QWidget or QFrame subclass of its own).
bool IsPlainContainer(const QObject* o) {
    const QMetaObject* mo = o->metaObject();
    while (mo && QByteArray(mo->className()).startsWith("tkmv::")) mo = mo->superClass();
    return mo && (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject);
}

QAccessibleInterface* SkinFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Only for the object's own class, not for a base class Qt asks about next.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    if (auto* label = qobject_cast<SkinLabel*>(object)) return new SkinLabelAccessible(label);
    auto* w = static_cast<QWidget*>(object);
    const QString name = w->objectName();
    const bool frame = className == QLatin1String("QFrame");
    // Only a bare QFrame, or a program class built directly on QWidget or QFrame, becomes a
    // container here; other classes get no interface from this factory.
    if (!frame && !(className.startsWith(QLatin1String("tkmv::")) && IsPlainContainer(object)))
        return nullptr;
    if (w->isWindow()) {
        // A dialog, or any window with a parent, is a Dialog; only a parentless non-dialog window
        // is a Window.
        return new SkinContainerAccessible(w, object->inherits("QDialog") || w->parentWidget()
                                                  ? QAccessible::Dialog
                                                  : QAccessible::Window);
    }
    if (name.startsWith(QLatin1String("Pnl_")))
        return new SkinContainerAccessible(w, QAccessible::PopupMenu);
    // A box without a direct SkinLabel child gets no interface from this factory.
    if (!w->findChild<SkinLabel*>(QString(), Qt::FindDirectChildrenOnly)) return nullptr;
    const bool dialog = object->inherits("tkmv::InputDialog");
    return new SkinContainerAccessible(w, dialog ? QAccessible::Dialog : QAccessible::Grouping);
}

// ---------------------------------------------------------------------------------------------
// Keyboard: into the pop-up panels and back.

class PanelFocus : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only show and hide events of "Pnl_" widgets caused by the program itself are handled,
        // and every event is passed on.
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || e->spontaneous() ||
            !watched->isWidgetType() || !watched->objectName().startsWith(QLatin1String("Pnl_")))
            return false;
        auto* panel = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (e->type() == QEvent::Show) {
            // Opened from the keyboard (the focus is on a control of the skin): into the panel.
            if (qobject_cast<SkinLabel*>(focus) && !panel->isAncestorOf(focus)) {
                // A later opening of the same panel overwrites its opener; QPointer clears a
                // stored opener that is destroyed.
                openers_[panel] = focus;
                for (SkinLabel* entry :
                     panel->findChildren<SkinLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
                    // Focus goes to the first visible, focusable direct-child label, in children()
                    // order.
                    if (!entry->isHidden() && entry->focusPolicy() != Qt::NoFocus) {
                        entry->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
            }
            return false;
        }
        // Closed with the focus inside: back to the control that opened it (or, when that was in
        // a panel closed as well, the one that opened that panel).
        if (!focus || !panel->isAncestorOf(focus)) return false;
        QPointer<QWidget> target = openers_.value(panel);
        // This is deferred to the event loop so the hide completes first. target is a QPointer, so
        // a deleted opener reads as null.
        QTimer::singleShot(0, this, [this, target] {
            QWidget* t = target;
            // When the opener is hidden as well, the opener of its parent panel is tried, up to
            // eight levels. An entry of a submenu closed together with its menu hands focus to the
            // button that opened the menu.
            for (int depth = 0; t && !t->isVisible() && depth < 8; ++depth) {
                QWidget* panelOf = t->parentWidget();
                t = panelOf ? openers_.value(panelOf).data() : nullptr;
            }
            if (t && t->isVisible()) t->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }

  private:
    QHash<QWidget*, QPointer<QWidget>> openers_;
};

// Remembers whether the user last pressed a key or a pointer button.
class InputKind : public QObject {
  public:
    using QObject::QObject;
    // One flag is shared by the whole program and read through SkinKeyboardInUse.
    static bool& Keyboard() {
        static bool keyboard = false;
        return keyboard;
    }

  protected:
    // Installed on the application object, this filter sees every event; it records the kind and
    // passes the event on.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
                Keyboard() = true;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
                Keyboard() = false;
                break;
            default:
                break;
        }
        return false;
    }
};

QString GroupOf(const SkinLabel& l) {
    // Navigation buttons such as Btn_Main_1 form one group and panel entries another. Every other
    // label groups by its name without digits, so Img_Col3 and Img_Col12 both give Img_Col.
    static const QRegularExpression nav(QStringLiteral("^Btn_[A-Za-z0-9]+_\\d$"));
    const QString name = l.objectName();
    if (nav.match(name).hasMatch()) return QStringLiteral("nav");
    if (InPanel(l)) return QStringLiteral("menu");
    QString g = name;
    g.remove(QRegularExpression(QStringLiteral("\\d")));
    return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void SetSkinNameTexts(std::function<QString(std::string_view key)> texts) {
    NameTexts() = std::move(texts);
}

// An empty key, no lookup set, or an empty lookup result all give the English text.
QString SkinNameText(const char* key, const char* english) {
    if (key && *key && NameTexts()) {
        const QString text = NameTexts()(key);
        if (!text.isEmpty()) return text;
    }
    return QString::fromUtf8(english);
}

void InstallSkinAccessibility() {
    // The guards keep repeated calls from installing the factory or a filter twice. A filter is
    // created again when it was destroyed, or later when qApp did not yet exist.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&SkinFactory);
        installed = true;
    }
    static QPointer<InputKind> inputKind;
    if (!inputKind && qApp) {
        inputKind = new InputKind(qApp);
        qApp->installEventFilter(inputKind);
    }
    static QPointer<PanelFocus> panels;
    if (!panels && qApp) {
        panels = new PanelFocus(qApp);
        qApp->installEventFilter(panels);
    }
}

SkinAccess DescribeSkinLabel(const SkinLabel& label) {
    SkinAccess a;
    const RuleMatch m = MatchRule(label.objectName());
    SkinRole role = label.skinRole();
    // The label's own role wins; Auto takes the rule's role and stays Auto when no rule matches.
    if (role == SkinRole::Auto && m.rule) role = m.rule->role;
    // Covers and hidden labels get the default-constructed SkinAccess.
    if (label.isCover() || role == SkinRole::Hidden) return a;

    a.interactive = Connected(label);
    SkinLabel* picture = PictureOf(label);
    SkinLabel* caption = CaptionOf(label);
    // A label set to Slider without a Slider rule has no cells to read, so its own accessible name
    // and clickability describe it.
    if (role == SkinRole::Slider && !(m.rule && m.rule->role == SkinRole::Slider)) {
        // A slider its view describes itself.
        a.role = QAccessible::Slider;
        a.name = label.accessibleName();
        a.interactive = Connected(label);
        return a;
    }
    if (role == SkinRole::Slider) {
        const Bar bar = ReadBar(label, m);
        a.role = QAccessible::Slider;
        a.interactive = false;
        // The bar counts as interactive if any cell is clickable, since stepping presses a cell.
        for (SkinLabel* cell : bar.cells) a.interactive = a.interactive || Connected(*cell);
        a.value = bar.valueText;
        // Img_DPI2_1 with no accessible name of its own and value text "800" reads "CPI level 2:
        // 800" in English.
        a.name = label.accessibleName().isEmpty() ? Fill(*m.rule, m.capture)
                                                  : label.accessibleName();
        if (!a.value.isEmpty()) a.name += QStringLiteral(": ") + a.value;
        return a;
    }

    // The check state comes from the picture under a caption when there is one, else from the
    // label itself.
    const QString state = (picture ? picture : &label)->pictureName();
    if (role == SkinRole::Auto) {
        if (!a.interactive) {
            // The caption or the picture of a control: the control speaks for both.
            if ((picture && Connected(*picture)) || (caption && Connected(*caption))) return a;
            if (PlainText(label).isEmpty()) return a;
            role = SkinRole::Text;
        } else if (state.startsWith(QLatin1String("CbS_"))) {
            role = SkinRole::CheckBox;
        } else if (state.startsWith(QLatin1String("RdS_"))) {
            role = SkinRole::Radio;
        } else if (InPanel(label)) {
            role = SkinRole::MenuItem;
        } else {
            role = SkinRole::Button;
        }
    }
    a.role = RoleOf(role);
    if (role == SkinRole::CheckBox || role == SkinRole::Radio) {
        a.checkable = true;
        // A picture name ending in "_E" means checked; any other ending reads unchecked.
        a.checked = state.endsWith(QLatin1String("_E"));
    } else if (state.startsWith(QLatin1String("SetS_"))) {
        // A navigation button: checked while its page or profile or language is the current one.
        a.checkable = true;
        // Only the exact picture SetS_03 counts as checked; other SetS_ pictures read unchecked.
        a.checked = state == QLatin1String("SetS_03");
    }

    // The name falls back in order: accessible name, own text, caption text, rule name, then a
    // name built from the object name, the last only for interactive labels.
    a.name = label.accessibleName();
    if (a.name.isEmpty()) a.name = PlainText(label);
    if (a.name.isEmpty() && caption) a.name = PlainText(*caption);
    if (a.name.isEmpty() && m.rule && *m.rule->name) a.name = Fill(*m.rule, m.capture);
    if (a.name.isEmpty() && a.interactive) a.name = NameFromObjectName(label.objectName());
    return a;
}

bool IsCovered(const QWidget& widget) {
    const QWidget* w = &widget;
    // Each level checks only the siblings after the widget in children() order, which paint above
    // it. A cover added after a button over its area hides it; one added before does not.
    while (const QWidget* parent = w->parentWidget()) {
        const QObjectList& siblings = parent->children();
        const qsizetype at = siblings.indexOf(const_cast<QWidget*>(w));
        for (qsizetype i = at + 1; i < siblings.size(); ++i) {
            auto* cover = qobject_cast<SkinLabel*>(siblings[i]);
            if (cover && cover->isCover() && !cover->isHidden() &&
                cover->geometry().intersects(w->geometry()))
                return true;
        }
        // The walk stops at the window; at each level geometry is compared in the shared parent's
        // coordinates.
        if (w->isWindow()) break;
        w = parent;
    }
    return false;
}

bool SkinKeyboardInUse() {
    return InputKind::Keyboard();
}

bool PressSkinLabel(SkinLabel& label) {
    // Hidden, disabled or covered labels are refused, and false tells the caller nothing happened.
    if (!label.isVisible() || !label.isEnabled() || IsCovered(label)) return false;
    label.activate();
    return true;
}

bool SkinLabelTakesFocus(const SkinLabel& label) {
    const SkinAccess a = DescribeSkinLabel(label);
    return a.role != QAccessible::NoRole && a.interactive;
}

bool SkinLabelArrow(SkinLabel& label, int key) {
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    // Left and right step a slider; up and down still move between controls.
    if (DescribeSkinLabel(label).role == QAccessible::Slider &&
        (key == Qt::Key_Left || key == Qt::Key_Right))
        return StepBar(label, forward ? 1 : -1);
    const QString group = GroupOf(label);
    QWidget* w = &label;
    // This walks the focus chain for up to 10000 steps and stops on coming back to the label. Only
    // visible, enabled, focusable labels with the same parent and group qualify.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == &label) return false;
        auto* other = qobject_cast<SkinLabel*>(w);
        if (other && other->parentWidget() == label.parentWidget() && other->isVisible() &&
            other->isEnabled() && other->focusPolicy() != Qt::NoFocus && GroupOf(*other) == group) {
            other->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void PaintSkinFocusMark(SkinLabel& label) {
    QPainter p(&label);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1.5 keeps the 3-pixel pen inside the widget.
    const QRectF r = QRectF(label.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // A dark ring under a ring in the caption colour: visible on light and dark skin pictures.
    p.setPen(QPen(QColor(0, 0, 0, 170), 3));
    p.drawRoundedRect(r, 4, 4);
    QColor mark = label.palette().color(label.foregroundRole());
    // A dark caption colour (lightness under 96) would vanish against the dark ring, so a light
    // blue is drawn instead.
    if (mark.lightness() < 96) mark = QColor(0x1E, 0xC8, 0xFF);
    p.setPen(QPen(mark, 1.5, Qt::DashLine));
    p.drawRoundedRect(r, 4, 4);
}

void ArrangeTabOrder(const ShellControls& shell) {
    static constexpr NavFamily kNavOrder[] = {
        NavFamily::Main,     NavFamily::Switch, NavFamily::Fixed,    NavFamily::Adv,
        NavFamily::Breath,   NavFamily::Macro,  NavFamily::Update,   NavFamily::Engineer,
        NavFamily::Save,     NavFamily::Load,   NavFamily::Confirm1, NavFamily::Confirm2,
        NavFamily::Confirm3, NavFamily::Lang1,  NavFamily::Lang2,    NavFamily::Lang3,
        NavFamily::Web,      NavFamily::Exit1,  NavFamily::Exit2};
    std::vector<QWidget*> order;
    // Pages 1 to 5 are added in turn, each as its navigation buttons in kNavOrder order followed
    // by that page's controls.
    for (int n = 1; n <= 5; ++n) {
        std::vector<QWidget*> nav;
        for (NavFamily f : kNavOrder) {
            if (SkinLabel* b = shell.Nav(f, n).button) nav.push_back(b);
        }
        order.insert(order.end(), nav.begin(), nav.end());
        // The page's controls as built; the boxes (plain frames) are entered, other widgets
        // (lists, edits, combo boxes) keep their inner parts to themselves.
        std::vector<QWidget*> content;
        auto walk = [&](auto&& self, QWidget* parent) -> void {
            for (QObject* o : parent->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || w->isWindow()) continue;
                if (std::find(nav.begin(), nav.end(), w) != nav.end()) continue;
                // Only exact QFrame instances are walked into; subclasses are added whole.
                if (w->metaObject() == &QFrame::staticMetaObject) {
                    self(self, w);
                } else {
                    // Native widgets get their language names here as they are ordered.
                    if (!qobject_cast<SkinLabel*>(w)) NameNativeControl(*w);
                    content.push_back(w);
                }
            }
        };
        walk(walk, shell.Page(n));
        order.insert(order.end(), content.begin(), content.end());
    }
    // Qt links only widgets that take the focus; a label's own policy is set when it is shown.
    std::vector<Qt::FocusPolicy> policies;
    for (QWidget* w : order) {
        policies.push_back(w->focusPolicy());
        // Focus policies are lifted only for the linking and restored below, so the chain exists
        // without making more widgets focusable.
        if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::TabFocus);
    }
    // Consecutive pairs are linked: order A, B, C links A to B, then B to C.
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->setFocusPolicy(policies[i]);
}

void NotifySkinNamesChanged(QWidget* root) {
    if (!root) return;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Native controls are renamed whether or not accessibility is active.
        if (!qobject_cast<SkinLabel*>(w)) NameNativeControl(*w);
    }
    // Skin labels compute their names on demand, so they only need a NameChanged event, sent only
    // while an accessibility client is active.
    if (!QAccessible::isActive()) return;
    for (SkinLabel* l : root->findChildren<SkinLabel*>()) {
        QAccessibleEvent e(l, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
    }
}

QString NameFromObjectName(const QString& objectName) {
    QString s = objectName;
    const int cut = s.indexOf(QLatin1Char('_'));
    // A prefix of one to four characters before the first '_' is dropped: "Btn_SaveAs2" becomes
    // "SaveAs2", then "Save As 2" after the case split below.
    if (cut > 0 && cut <= 4) s = s.mid(cut + 1);
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    s.replace(QRegularExpression(QStringLiteral("([a-z])([A-Z0-9])")), QStringLiteral("\\1 \\2"));
    return s.simplified();
}

}  // namespace tkmv
