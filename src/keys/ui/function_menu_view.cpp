/*
 * Drives the cascading function menu that opens over a key-page key label or an engineer key
 * editor. It has a main panel, level-2 panels and two lists beside it, and level-3 panels further
 * out. Bind records each entry with a role and connects its hover, leave and click signals.
 * Hovering an opener shows its submenu, and clicking an acting entry closes everything and hands
 * the stored KeyTarget and the entry id to a handler. open_ gates pointer handling, and while the
 * menu is open an application-wide event filter closes it on Escape or on a press outside it.
 */
#include "keys/ui/function_menu_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>

#include "keys/menu_codes.h"
#include "keys/ui/menu_placement.h"
#include "skin/ui/page_view.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// Tags of the entries that open a submenu or a list.
enum Tag : int {
    // Ids 1 to 13 mark openers in Bind. TargetOf sends 1 to 6 and 13 to level-2 panels and lists,
    // and 7 to 10 and 12 to level-3 panels.
    kMseKey = 1,
    kSpecial = 2,
    kMedia = 3,
    kWWW = 4,
    kMyPC = 5,
    kNameList = 6,
    kCPIKey = 7,
    kFireKey = 8,
    kACPI = 9,
    kProfile = 10,
    kFireMacro = 11,  // Key_FireMacro acts on click
    kAdjustXY = 12,
    kScriptList = 13,
};

menu_place::Box BoxOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

menu_place::Size SizeOf(const QSize& s) {
    return {s.width(), s.height()};
}

// The engineer page number in the last three characters of an editor's name; -1 for none.
int NumberOfEditor(const QWidget* editor) {
    bool ok = false;
    // Example: "btn_Key101" gives 101 and "btn_ComboKey001" gives 1; a name whose last three
    // characters are not a number gives -1.
    const int n = editor->objectName().right(3).toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

FunctionMenuView::FunctionMenuView(WindowServices& window, const Controls& controls,
                                   Handlers handlers)
    : window_(window), c_(controls), handlers_(std::move(handlers)) {
    const FunctionMenuControls& m = Menus();
    // Every panel entry is bound once, plus the engineer's fire-macro label, which is bound as
    // part of the main panel.
    for (const FunctionMenuPanel* panel : m.Panels()) {
        for (const FunctionMenuEntry& entry : panel->entries) Bind(*panel, entry);
    }
    Bind(m.main, m.tlFireMacro);
    if (m.nameList) {
        connect(m.nameList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            // The target is copied and the row read before Close, so the handler runs with the
            // menu already closed.
            if (!open_ || !item) return;
            const KeyTarget target = target_;
            const int row = Menus().nameList->row(item);
            Close();
            if (handlers_.macroChosen) handlers_.macroChosen(target, row);
        });
    }
    if (m.scriptList) {
        connect(m.scriptList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (!open_ || !item) return;
            const KeyTarget target = target_;
            const int row = Menus().scriptList->row(item);
            Close();
            if (handlers_.scriptChosen) handlers_.scriptChosen(target, row);
        });
    }
}

FunctionMenuView::~FunctionMenuView() {
    // The filter is installed on the whole application, so it must not outlive this object.
    if (filtering_) qApp->removeEventFilter(this);
}

const FunctionMenuControls& FunctionMenuView::Menus() const {
    return c_.menus;
}

QWidget* FunctionMenuView::Form() const {
    return window_.Window();
}

void FunctionMenuView::Bind(const FunctionMenuPanel& panel, const FunctionMenuEntry& entry) {
    if (!entry.label) return;
    Entry e{entry.label, entry.id, Role::Leaf, &panel};
    const QString name = entry.label->objectName();
    // The order of the tests matters. kFireMacro lies inside the opener range 1 to 13 but becomes
    // CloseAll, and Key_Assembly is CloseAll whatever its id. A special-panel entry becomes
    // SpecialLeaf only when it is not an opener.
    if (entry.id == kFireMacro || name == QLatin1String("Key_Assembly")) {
        e.role = Role::CloseAll;
    } else if (entry.id >= kMseKey && entry.id <= kScriptList) {
        e.role = Role::Opener;
    } else if (&panel == &Menus().special) {
        e.role = Role::SpecialLeaf;
    }
    // An entry lies on its opaque panel; without these it could not paint its highlight.
    entry.label->setAttribute(Qt::WA_TranslucentBackground, false);
    entry.label->setAttribute(Qt::WA_NoSystemBackground, false);
    // The handlers capture the index rather than a reference, because entries_ may reallocate when
    // later entries are pushed.
    const std::size_t index = entries_.size();
    entries_.push_back(e);
    connect(entry.label, &SkinLabel::entered, this, [this, index] { Entered(entries_[index]); });
    connect(entry.label, &SkinLabel::left, this, [this, index] { Left(entries_[index]); });
    connect(entry.label, &SkinLabel::clicked, this, [this, index] { Clicked(entries_[index]); });
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void FunctionMenuView::OpenAtKeyLabel(int slot) {
    const KeyPageControls& page = c_.keyPage;
    // Slots run from 1 to kSlotsPerProfile; any other slot, or a missing label, leaves the menu as
    // it is.
    if (slot < 1 || slot > kSlotsPerProfile) return;
    SkinLabel* label = page.keys[static_cast<std::size_t>(slot - 1)];
    if (!label) return;
    window_.SkinOf().SetPicture(page.keyPictures[static_cast<std::size_t>(slot - 1)], "KeyS_01");
    Close();
    target_ = KeyTarget{KeyTarget::Kind::KeyPage, window_.CurrentProfile(), slot};
    ShowMain(false);
    QFrame* main = Menus().main.frame;
    // This is the label's rectangle in the form's coordinates; AtKeyLabel places the main panel
    // against it within the form's size.
    const QRect r(label->mapTo(Form(), QPoint(0, 0)), label->size());
    const menu_place::Point p =
        menu_place::AtKeyLabel(BoxOf(r), SizeOf(main->size()), SizeOf(Form()->size()));
    main->move(p.x, p.y);
    Opened();
}

void FunctionMenuView::OpenAtEngineerEditor(QWidget* editor) {
    if (!editor) return;
    // Close runs before the target check, so a click on an editor without a valid number still
    // closes an open menu.
    const std::optional<KeyTarget> target = KeyTarget::FromEngineerNumber(NumberOfEditor(editor));
    Close();
    if (!target) return;
    target_ = *target;
    ShowMain(true);
    QFrame* main = Menus().main.frame;
    QWidget* page = c_.engineerPage;
    const QRect r(editor->mapTo(page, QPoint(0, 0)), editor->size());
    const menu_place::Point p =
        menu_place::AtEngineerEditor(BoxOf(r), SizeOf(main->size()), SizeOf(page->size()));
    // The position is worked out in the engineer page's coordinates and mapped into the form's,
    // the frame OpenAtKeyLabel also uses.
    main->move(page->mapTo(Form(), QPoint(p.x, p.y)));
    Opened();
}

void FunctionMenuView::ShowMain(bool engineer) {
    const FunctionMenuControls& m = Menus();
    // On the key page the main panel's own fire-macro entry shows. For an engineer editor, the
    // separate tlFireMacro label and its marker show instead.
    if (SkinLabel* fire = m.main.Entry(kFireMacro)) fire->setVisible(!engineer);
    m.tlFireMacro.label->setVisible(engineer);
    if (m.tlFireMacroMarker) m.tlFireMacroMarker->setVisible(engineer);
}

void FunctionMenuView::Opened() {
    // The entry of the function the button holds now is marked (bold, and "current" for a
    // screen reader).
    for (const Entry& e : entries_) {
        // Openers and entries with id 0 are never marked, and without a holds handler no entry is.
        const bool held = handlers_.holds && e.role != Role::Opener && e.id != 0 &&
                          handlers_.holds(target_, e.id);
        QFont font = e.label->font();
        if (font.bold() != held) {
            font.setBold(held);
            e.label->setFont(font);
        }
        e.label->setAccessibleDescription(held ? window_.Text("Tip042") : QString());
    }
    QFrame* main = Menus().main.frame;
    main->raise();
    main->show();
    open_ = true;
    // filtering_ keeps the filter installed once however often the menu reopens. It also lets
    // Close and the destructor remove the filter only when it is there.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

void FunctionMenuView::Close() {
    // target_ is kept; only the visible panels and lists, open_ and the filter are reset.
    for (const FunctionMenuPanel* panel : Menus().Panels()) HidePanel(panel->frame);
    HideLists(nullptr);
    open_ = false;
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
}

void FunctionMenuView::HidePanel(QWidget* w) {
    if (!w) return;
    w->hide();
    // A hidden entry gets no leave event: it would come back highlighted.
    for (const Entry& e : entries_) {
        if (e.panel->frame == w) Highlight(e.label, false);
    }
}

void FunctionMenuView::HideLevel2(QWidget* except) {
    const FunctionMenuControls& m = Menus();
    for (const FunctionMenuPanel* p : {&m.mseKey, &m.special, &m.media, &m.www, &m.myPC}) {
        if (p->frame != except) HidePanel(p->frame);
    }
}

void FunctionMenuView::HideLevel3(QWidget* except) {
    const FunctionMenuControls& m = Menus();
    for (const FunctionMenuPanel* p : {&m.cpiKey, &m.fireKey, &m.acpi, &m.profile, &m.adjustXY}) {
        if (p->frame != except) HidePanel(p->frame);
    }
}

void FunctionMenuView::HideLists(QWidget* except) {
    const FunctionMenuControls& m = Menus();
    for (QListWidget* list : {m.nameList, m.scriptList}) {
        if (list && list != except) list->hide();
    }
}

// ---------------------------------------------------------------------------------------------
// Pointer

void FunctionMenuView::Highlight(SkinLabel* label, bool on) {
    const SkinValues& v = window_.SkinOf().Values();
    if (on) {
        // The #name selector keeps these colours on this label alone.
        label->setStyleSheet(QStringLiteral("#%1 { background-color: %2; color: %3; }")
                                 .arg(label->objectName(), v.MenuHoverBack.name(QColor::HexRgb),
                                      v.MenuHoverFont.name(QColor::HexRgb)));
        return;
    }
    // An entry that was never highlighted has no sheet, so leaving it does not touch its palette.
    if (label->styleSheet().isEmpty()) return;
    label->setStyleSheet(QString());
    // Once the sheet is cleared, the text colours are set back to the skin's menu font colour.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, v.MenuFont);
    p.setColor(QPalette::Text, v.MenuFont);
    label->setPalette(p);
}

QWidget* FunctionMenuView::TargetOf(int tag, bool* level3) const {
    const FunctionMenuControls& m = Menus();
    *level3 = false;
    switch (tag) {
        case kMseKey:
            return m.mseKey.frame;
        case kSpecial:
            return m.special.frame;
        case kMedia:
            return m.media.frame;
        case kWWW:
            return m.www.frame;
        case kMyPC:
            return m.myPC.frame;
        case kNameList:
            return m.nameList;
        case kScriptList:
            return m.scriptList;
        default:
            break;
    }
    *level3 = true;
    switch (tag) {
        case kCPIKey:
            return m.cpiKey.frame;
        case kFireKey:
            return m.fireKey.frame;
        case kACPI:
            return m.acpi.frame;
        case kProfile:
            return m.profile.frame;
        case kAdjustXY:
            return m.adjustXY.frame;
        default:
            return nullptr;
    }
}

void FunctionMenuView::Entered(const Entry& e) {
    // Entries react only while the menu is open. Left has no such test, so a highlight can always
    // be cleared.
    if (!open_) return;
    Highlight(e.label, true);
    switch (e.role) {
        case Role::CloseAll:
            HideLevel2(nullptr);
            HideLevel3(nullptr);
            HideLists(nullptr);
            break;
        case Role::SpecialLeaf:
            // An entry on the special panel keeps its own level-2 panel open and closes only level
            // 3.
            HideLevel3(nullptr);
            break;
        case Role::Leaf:
            break;
        case Role::Opener: {
            bool level3 = false;
            QWidget* target = TargetOf(e.id, &level3);
            if (!target) break;
            if (level3) {
                OpenLevel3(e, target);
            } else {
                OpenLevel2(e, target);
            }
            break;
        }
    }
}

void FunctionMenuView::Left(const Entry& e) {
    Highlight(e.label, false);
}

void FunctionMenuView::OpenLevel2(const Entry& opener, QWidget* target) {
    // The other level-2 panels, every level-3 panel and the other list are hidden, so only one
    // branch shows at a time.
    HideLevel2(target);
    HideLevel3(nullptr);
    HideLists(target);
    // The lists open only when they hold something.
    if (auto* list = qobject_cast<QListWidget*>(target); list && list->count() == 0) {
        list->hide();
        return;
    }
    const FunctionMenuControls& m = Menus();
    const menu_place::Point p = menu_place::Level2(
        BoxOf(m.main.frame->geometry()), BoxOf(opener.label->geometry()), SizeOf(target->size()),
        m.special.frame->width(), m.fireKey.frame->width(), SizeOf(Form()->size()));
    target->move(p.x, p.y);
    target->raise();
    target->show();
}

void FunctionMenuView::OpenLevel3(const Entry& opener, QWidget* target) {
    // Level-2 panels stay open. The position is taken against the geometry of the main and special
    // panels.
    HideLevel3(target);
    HideLists(nullptr);
    const FunctionMenuControls& m = Menus();
    const menu_place::Point p = menu_place::Level3(
        BoxOf(m.main.frame->geometry()), BoxOf(m.special.frame->geometry()),
        BoxOf(opener.label->geometry()), SizeOf(target->size()), SizeOf(Form()->size()));
    target->move(p.x, p.y);
    target->raise();
    target->show();
}

void FunctionMenuView::Clicked(const Entry& e) {
    if (!open_) return;
    const bool userDefined = e.label->objectName() == QLatin1String("Key_Assembly");
    // An entry with id kFireMacro named Key_FireMacro calls fireMacro. One with that id under
    // another name is CloseAll and does nothing in the test below.
    if (e.id == kFireMacro && e.label->objectName() == QLatin1String("Key_FireMacro")) {
        const KeyTarget target = target_;
        Close();
        if (handlers_.fireMacro) handlers_.fireMacro(target);
        return;
    }
    // Openers act by hovering; Key_FireMacro and the lists act elsewhere.
    if (!userDefined &&
        (e.role == Role::Opener || e.role == Role::CloseAll || e.id < menu::Key_Left)) {
        return;
    }
    const KeyTarget target = target_;
    Close();
    // Key_Assembly goes to userDefined whatever its id; every other entry hands its id to chosen.
    if (userDefined) {
        if (handlers_.userDefined) handlers_.userDefined(target);
    } else if (handlers_.chosen) {
        handlers_.chosen(target, e.id);
    }
}

// ---------------------------------------------------------------------------------------------
// Escape and presses elsewhere

bool FunctionMenuView::InsideMenus(QWidget* w) const {
    const FunctionMenuControls& m = Menus();
    for (const FunctionMenuPanel* p : m.Panels()) {
        if (p->frame == w || p->frame->isAncestorOf(w)) return true;
    }
    for (QListWidget* list : {m.nameList, m.scriptList}) {
        if (list && (list == w || list->isAncestorOf(w))) return true;
    }
    return false;
}

bool FunctionMenuView::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    // The filter sees events for every object in the application. It only looks at key and mouse
    // presses on widgets of the form's window while the menu is open.
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
    if (!open_ || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != Form()) return false;
    if (type == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        Close();
        // Escape is consumed so it goes no further; other keys pass through untouched.
        return true;
    }
    // A press outside the menus closes them but is still delivered, so the click also reaches the
    // widget under it. A press inside leaves the work to the entries' own handlers.
    if (!InsideMenus(w)) Close();
    return false;
}

}  // namespace tkmv
