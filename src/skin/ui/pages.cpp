// Builds the pages of the main window and every named control on them.
//
// The skinned pages (gbPage1..gbPage6) are plain containers: a background picture, page picture,
// button pictures with caption labels lying on them, and the few native controls (edits, lists,
// combo boxes). Their positions are set by the skin layout; the defaults given here only keep the
// controls tidy until the layout is applied. Controls that no layout places (pop-up panels, the
// recording part of the fire page, the engineer page) get their final places here.
#include "skin/ui/pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "keys/menu_codes.h"
#include "skin/ui/control_names.h"

namespace tkmv {

namespace {

// Appends the number without padding: N("Key", 12) is "Key12", and N("gbPage", 1) is "gbPage1".
QString N(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

// Creates every control under the one parent given to it. Many names below are built as prefix
// plus number, so controls are looked up by object name later.
class Builder {
  public:
    explicit Builder(QWidget* parent) : parent_(parent) {}

    SkinLabel* Label(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new SkinLabel(parent_);
        // Init returns the widget with its own type, so callers can chain setters such as
        // setAlignment or setMaxLength onto the result.
        return Init(w, name, geometry, visible);
    }
    // A picture control: no caption, takes its picture's size.
    SkinLabel* Picture(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = Label(name, geometry, visible);
        // The picture is shown at its own size instead of being stretched to the label's geometry.
        w->setScaledContents(false);
        return w;
    }
    QLineEdit* Edit(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QLineEdit(parent_);
        w->setFrame(true);
        return Init(w, name, geometry, visible);
    }
    QComboBox* Combo(const QString& name, QRect geometry = {}, const QStringList& items = {},
                     bool visible = true) {
        auto* w = new QComboBox(parent_);
        w->addItems(items);
        return Init(w, name, geometry, visible);
    }
    QCheckBox* Check(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QCheckBox(parent_);
        return Init(w, name, geometry, visible);
    }
    QRadioButton* Radio(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QRadioButton(parent_);
        return Init(w, name, geometry, visible);
    }
    QListWidget* List(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QListWidget(parent_);
        w->setFrameShape(QFrame::Box);
        return Init(w, name, geometry, visible);
    }
    QPlainTextEdit* Memo(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QPlainTextEdit(parent_);
        return Init(w, name, geometry, visible);
    }
    QFrame* Box(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QFrame(parent_);
        return Init(w, name, geometry, visible);
    }
    // A colour swatch shape: a filled rectangle painted by the settings pages.
    QFrame* Swatch(const QString& name, QRect geometry = {}) {
        auto* w = new QFrame(parent_);
        // autoFillBackground makes the palette's Window colour fill the whole rect. The swatch is
        // mouse-transparent so it never takes a click itself, and it has no hidden option.
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(0x2a, 0x2f, 0x38));
        w->setPalette(p);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        return Init(w, name, geometry, true);
    }
    QPushButton* Push(const QString& name, QRect geometry = {}, const QString& text = {}) {
        auto* w = new QPushButton(text, parent_);
        return Init(w, name, geometry, true);
    }

  private:
    // A default QRect is invalid, so a control built without a geometry keeps Qt's default one
    // until the skin layout places it; visible=false only hides the control and does not stop it
    // being created.
    template <typename T>
    T* Init(T* w, const QString& name, QRect geometry, bool visible) {
        w->setObjectName(name);
        if (geometry.isValid()) w->setGeometry(geometry);
        if (!visible) w->hide();
        return w;
    }
    QWidget* parent_;
};

// Every page sits at the form's origin with the given size; the pages overlap, and only hiding and
// showing decides which one is seen.
QFrame* MakePage(QWidget* form, const QString& name, QSize size) {
    auto* page = new QFrame(form);
    page->setObjectName(name);
    page->setGeometry(QRect(QPoint(0, 0), size));
    page->setFrameShape(QFrame::NoFrame);
    return page;
}

// Hidden radios that record a choice of the page (exclusive among themselves only).
void RadioGroup(QWidget* parent, const QString& name, const char* prefix, int first, int last) {
    auto* group = new QFrame(parent);
    group->setObjectName(name);
    group->hide();
    Builder b(group);
    // Radios that share a parent are auto-exclusive, so each group gets its own hidden QFrame;
    // this stops rb_Rep1..4 from unchecking rb_DPI1..8 on the same page.
    for (int k = first; k <= last; ++k) b.Radio(N(prefix, k));
}

// Builds twelve key slots, each a picture with a clickable label created after it and so stacked
// above it, and eight combination-key rows of 380x20 until the layout moves them. Key1..Key12 are
// the names that SetKeyLabelTexts and KeyLabelTexts look up.
void BuildKeyPage(QWidget* page) {
    Builder b(page);
    b.Picture("Img_P1");
    for (int k = 1; k <= 12; ++k) {
        b.Picture(N("Img_Key", k));
        auto* key = b.Label(N("Key", k));
        key->setCursor(Qt::PointingHandCursor);
    }
    for (int i = 1; i <= 8; ++i) {
        b.Picture(N("Img_ComboKey", i));
        auto* option = b.Label(N("IB_ComboKey", i));
        option->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        option->resize(380, 20);
    }
}

void BuildAdvancedPage(QWidget* page) {
    Builder b(page);
    b.Picture("Img_P2");
    for (int k = 1; k <= 3; ++k) {
        // The edits cap input at 2 and 4 characters; their places come from the layout, and only
        // their sizes are set here.
        b.Edit(N("Edt_Repeat", k), QRect(0, 0, 36, 22))->setMaxLength(2);
        b.Edit(N("Edt_DelayTime", k), QRect(0, 0, 52, 22))->setMaxLength(4);
        // Builds names such as "Img_Fire1Continue" and "lbl_Fire1Continue" for k = 1.
        b.Picture(N("Img_Fire", k) + "Continue");
        b.Label(N("lbl_Fire", k) + "Continue");
    }
    for (int k = 1; k <= 4; ++k) {
        b.Picture(N("Img_Rep", k));
        b.Label(N("lbl_Rep", k), QRect(0, 0, 78, 20));
    }
    for (const char* bar : {"Spd", "DbSpd", "ScrSpd"}) {
        for (int i = 1; i <= 11; ++i) {
            // The chained arg() fills %1 first and then the remaining %2: bar "Spd" and i = 3 give
            // "Img_Spd3" and "lbl_Spd3".
            b.Picture(QString("Img_%1%2").arg(bar).arg(i));
            // The step labels let the mouse pass through, so a click on a step reaches the picture
            // beneath it.
            b.Label(QString("lbl_%1%2").arg(bar).arg(i), QRect(0, 0, 18, 14))
                ->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    b.Picture("Img_IsControl");
    b.Label("lbl_IsControl", QRect(0, 0, 110, 20));
    // cb_IsControl and cb_IsScreen are built hidden; only their pictures and labels are visible.
    b.Check("cb_IsControl", {}, false);
    b.Picture("Img_IsScreen");
    b.Label("lbl_IsScreen", QRect(0, 0, 110, 20));
    b.Check("cb_IsScreen", {}, false);
    for (int n = 1; n <= 8; ++n) {
        // Twelve step pictures for each of the eight CPI levels: n = 2, i = 12 gives
        // "Img_DPI2_12".
        for (int i = 1; i <= 12; ++i) b.Picture(QString("Img_DPI%1_%2").arg(n).arg(i));
        b.Picture(N("Img_DPI", n) + "Col");
        b.Swatch(N("cs_DPI", n) + "Col", QRect(0, 0, 30, 30));
        b.Label(N("lbl_DPI", n) + "Col", QRect(0, 0, 30, 30));
        b.Picture(N("Img_DPI", n));
        // The level label gets a fixed text such as "CPI3"; its Value label next to it starts
        // empty.
        b.Label(N("lbl_DPI", n), QRect(0, 0, 40, 16))->setText(QString("CPI%1").arg(n));
        b.Label(N("lbl_DPI", n) + "Value", QRect(0, 0, 40, 16));
    }
    for (int i = 1; i <= 12; ++i) b.Picture(N("Img_AIMDPI_", i));
    b.Label("lbl_AIMDPI", QRect(0, 0, 40, 16))->setText("AIM");
    b.Label("lbl_AIMDPIValue", QRect(0, 0, 40, 16));
    // rb_Rep1..4 and rb_DPI1..8 each sit in a separate hidden group, so a choice in one does not
    // clear the other.
    RadioGroup(page, "gbRepCtl", "rb_Rep", 1, 4);
    RadioGroup(page, "gbDPICtl", "rb_DPI", 1, 8);
}

// Builds ten fall steps whose labels let the mouse through to their pictures, six LED mode rows,
// and ten colour slots made of picture, swatch and label, plus the hidden rb_LED1..6 group.
void BuildLightPage(QWidget* page) {
    Builder b(page);
    b.Picture("Img_P3");
    for (int i = 1; i <= 10; ++i) {
        b.Picture(N("Img_Fall", i));
        b.Label(N("lbl_Fall", i), QRect(0, 0, 26, 14))
            ->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (int k = 1; k <= 6; ++k) {
        b.Picture(N("Img_LED", k));
        b.Label(N("lbl_LED", k), QRect(0, 0, 180, 20));
    }
    for (int k = 1; k <= 10; ++k) {
        b.Picture(N("Img_Col", k));
        b.Swatch(N("cs_Col", k), QRect(0, 0, 30, 30));
        b.Label(N("lbl_Col", k), QRect(0, 0, 30, 30));
    }
    RadioGroup(page, "gbLEDCtl", "rb_LED", 1, 6);
}

// A text button: a caption on a filled background (colours from the skin).
SkinLabel* TextButton(Builder& b, const QString& name, QSize size) {
    auto* label = b.Label(name, QRect(QPoint(0, 0), size));
    label->setAttribute(Qt::WA_TranslucentBackground, false);
    label->setAutoFillBackground(true);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Builds three lists, the New and Start buttons, and two hidden memos. It then builds two boxes
// with their own Builders, so the coordinates of the controls inside them are relative to the box.
void BuildMacroPage(QWidget* page) {
    Builder b(page);
    b.Picture("Img_P4");
    b.List("LB_PCMacroName");
    b.List("LB_MacroName");
    b.List("LB_macro");
    b.Picture("Img_New");
    b.Label("Btn_New");
    b.Picture("Img_Start");
    b.Label("Btn_Start");
    b.Picture("Img_SaveMacro", {}, false);
    b.Label("Btn_SaveMacro", {}, false);
    b.Memo("mmo_macro", QRect(0, 0, 100, 60), false);
    b.Memo("mmo_wrscript", QRect(0, 0, 100, 60), false);

    auto* delay = b.Box("Gb_Delay", QRect(0, 0, 190, 110));
    Builder d(delay);
    // Builds the LED_/IB_ row pairs LED_RecDelay/IB_RecDelay, LED_DelayTime/IB_DelayTime and
    // LED_NoDelay/IB_NoDelay inside Gb_Delay.
    for (const char* row : {"RecDelay", "DelayTime", "NoDelay"}) {
        d.Picture(QString("LED_") + row);
        d.Label(QString("IB_") + row, QRect(0, 0, 120, 18))
            ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    d.Edit("Edt_Delay", QRect(0, 0, 52, 22))->setMaxLength(5);

    b.Picture("Img_InsertBase", {}, false);
    // The insert box and its base picture start hidden; inside the box, the X/Y and repeat edits
    // and their labels are hidden again on their own.
    auto* insert = b.Box("Gb_Insert", QRect(0, 0, 227, 182), false);
    Builder in(insert);
    in.Combo("CB_Insert", QRect(0, 0, 170, 22));
    for (const char* row : {"InsertRecDelay", "InsertDelayTime", "InsertNoDelay"}) {
        in.Picture(QString("LED_") + row);
        in.Label(QString("IB_") + row, QRect(0, 0, 120, 18))
            ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    in.Edit("Edt_InsertDelay", QRect(0, 0, 42, 20))->setMaxLength(5);
    in.Label("lbl_Delay", QRect(0, 0, 72, 18))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    in.Label("lbl_s_A", QRect(0, 0, 30, 18))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    in.Edit("edt_XAxisValue", QRect(0, 0, 40, 20), false);
    in.Label("lbl_XAxisValue", QRect(0, 0, 40, 18), false);
    in.Edit("edt_YAxisValue", QRect(0, 0, 40, 20), false);
    in.Label("lbl_YAxisValue", QRect(0, 0, 30, 18), false);
    in.Edit("edt_Repeat", QRect(0, 0, 40, 20), false);
    in.Label("lbl_Repeat", QRect(0, 0, 62, 18), false);
    in.Picture("Img_InsertStart");
    in.Label("Btn_InsertStart");
    in.Picture("Img_OK");
    in.Label("Btn_OK");
    in.Picture("Img_Cancel");
    in.Label("Btn_Cancel");

    // The text buttons of the three lists lie on the page under their lists (the skin places them
    // from the lists' boxes); the pop-up panels that may hold them later exist, empty and hidden.
    for (const QString& name : MacroTextButtons()) TextButton(b, name, QSize(82, 22));
    b.Box("Pnl_PCMacro", {}, false);
    b.Box("Pnl_DevMacro", {}, false);
    b.Box("Pnl_DevContent", {}, false);
}

// Builds the update page: the path and status labels, two picture-plus-label buttons, and a link
// label with a hand cursor.
void BuildUpdatePage(QWidget* page) {
    Builder b(page);
    b.Picture("Img_P5");
    b.Label("lbl_BINPath", QRect(0, 0, 300, 20))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    b.Label("lbl_LoadBIN", QRect(0, 0, 380, 22))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    b.Picture("Img_LoadBIN");
    b.Label("Btn_LoadBIN");
    b.Picture("Img_Program");
    b.Label("Btn_Program");
    auto* link = b.Label("Btn_WebLink", QRect(0, 0, 36, 32));
    link->setCursor(Qt::PointingHandCursor);
}

// Seven weapon cards and five gun-mode pictures, the fire parameter edits named by
// FireParameterEdits, three colour slots, and the confirm and exit buttons.
void BuildFirePage(QWidget* page) {
    Builder b(page);
    b.Picture("Img_P6");
    for (int k = 1; k <= 7; ++k) {
        b.Picture(N("Img_Fire", k));
        // The weapon fills the top of its card; the caption sits in the bottom strip.
        auto* caption = b.Label(N("Btn_Fire", k));
        // Bottom alignment with a 3-pixel bottom margin keeps the caption in the card's bottom
        // strip whatever the card's height.
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        caption->setContentsMargins(0, 0, 0, 3);
    }
    for (int k = 1; k <= 5; ++k) b.Picture(N("Img_GunMode", k));
    b.Picture("Img_FireSelLeft");
    b.Label("lbl_FireSelLeft");
    for (const QString& edit : FireParameterEdits()) b.Edit(edit, QRect(0, 0, 90, 22));
    for (int k = 1; k <= 3; ++k) {
        b.Picture(N("Img_FireColor", k));
        b.Swatch(N("cs_FireColor", k), QRect(0, 0, 30, 30));
        b.Label(N("IB_FireColor", k), QRect(0, 0, 30, 30));
    }
    b.Picture("Img_FireConfirm");
    b.Label("Btn_FireConfirm");
    b.Picture("Img_FireExit");
    b.Label("Btn_FireExit");

    // The recording part, shown only when unlocked; no layout places it, so it sits in the free
    // column on the left of the page picture.
    b.Picture("Img_FireStart", QRect(24, 70, 110, 27), false);
    b.Label("Btn_FireStart", QRect(24, 70, 110, 27), false);
    b.List("LB_FireMacroName", QRect(24, 104, 130, 150), false);
    b.List("LB_FireMacro", QRect(24, 262, 130, 180), false);
    b.Picture("Img_FireDelay", QRect(10, 450, 207, 162), false);
    b.Picture("Img_FireInsert", QRect(10, 450, 207, 162), false);
    // Inside GB_FireDelay, pairs of controls share one place: Edt_FireDelay and
    // Edt_InsertFireDelay are both at (84, 88) at 52x22, and lbl_FireXAxisValue and lbl_FireRepeat
    // are both at (10, 116). The insert variants start hidden.
    auto* delay = b.Box("GB_FireDelay", QRect(10, 450, 207, 162), false);
    Builder d(delay);
    d.Picture("LED_FireRecDelay", QRect(14, 14, 15, 15));
    d.Label("IB_FireRecDelay", QRect(12, 12, 150, 18))
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d.Picture("LED_FireDelayTime", QRect(14, 38, 15, 15));
    d.Label("IB_FireDelayTime", QRect(12, 36, 150, 18))
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d.Picture("LED_FireNoDelay", QRect(14, 62, 15, 15));
    d.Label("IB_FireNoDelay", QRect(12, 60, 150, 18))
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d.Label("lbl_FireDelay", QRect(10, 90, 70, 18));
    d.Edit("Edt_FireDelay", QRect(84, 88, 52, 22));
    d.Label("lbl_Fires_A", QRect(140, 90, 30, 18));
    d.Combo("CB_InsertFire", QRect(10, 10, 180, 22), {}, false);
    d.Edit("Edt_InsertFireDelay", QRect(84, 88, 52, 22), false);
    d.Label("lbl_FireXAxisValue", QRect(10, 116, 50, 18), false);
    d.Edit("edt_FireXAxisValue", QRect(60, 114, 40, 22), false);
    d.Label("lbl_FireYAxisValue", QRect(104, 116, 50, 18), false);
    d.Edit("edt_FireYAxisValue", QRect(150, 114, 40, 22), false);
    d.Label("lbl_FireRepeat", QRect(10, 116, 80, 18), false);
    d.Edit("edt_FireRepeat", QRect(100, 114, 40, 22), false);
    // The OK and Cancel pictures and labels are built without a visibility flag; they are hidden
    // only as long as their hidden box is.
    d.Picture("Img_FireOK", QRect(100, 132, 44, 27));
    d.Label("Btn_FireOK", QRect(100, 132, 44, 27));
    d.Picture("Img_FireCancel", QRect(150, 132, 44, 27));
    d.Label("Btn_FireCancel", QRect(150, 132, 44, 27));

    // TextButton has no visibility argument, so these three are placed in the free left column and
    // then hidden by name right after.
    TextButton(b, "Btn_NewFireName", QSize(82, 22))->move(160, 104);
    TextButton(b, "Btn_FireDel", QSize(82, 22))->move(160, 262);
    TextButton(b, "Btn_FireInsert", QSize(82, 22))->move(160, 288);
    for (const char* name : {"Btn_NewFireName", "Btn_FireDel", "Btn_FireInsert"})
        FindControl<SkinLabel>(page, name)->hide();
    b.Box("Pnl_DevFireMacro", {}, false);
    b.Box("Pnl_DevFireContent", {}, false);
}

// The function menu panels of the key pages; children of the form so that they open over the key
// page and the engineer page alike.
void BuildMenus(QWidget* form) {
    // Each menu is a hidden framed box on the form with one 24-pixel row per entry and 1 pixel
    // above and below. Pnl_Main has eight entries, so it is 24*8+2 = 194 high and 190 wide.
    struct PanelDef {
        const char* name;
        QStringList entries;
        int width;
    };
    const PanelDef panels[] = {
        {"Pnl_Main",
         {"Key_Standard", "Key_Special", "Key_Media", "Key_WWW", "Key_MyPC", "Key_Assembly",
          "Key_Macro", "Key_FireMacro"},
         190},
        {"Pnl_MseKey", {"Key_Left", "Key_Right", "Key_Middle", "Key_B4", "Key_B5"}, 170},
        {"Pnl_Special",
         {"Key_CPIKey", "Key_Fire", "Key_ACPIKey", "Key_ProfileKey", "Key_AIM", "Key_LEDMode",
          "Key_LEDSwitch", "Key_BtnEFT", "Key_ReportRate", "Key_KeyOff", "Key_FireMacroKey",
          "Key_FireMacroOff", "Key_AdjustXY"},
         210},
        {"Pnl_Media",
         {"Key_PlayPause", "Key_Stop", "Key_PreviousTrack", "Key_NextTrack", "Key_VolumePlus",
          "Key_VolumeMinus", "Key_Mute"},
         170},
        {"Pnl_WWW",
         {"Key_WWWHome", "Key_WWWSearch", "Key_WWWBack", "Key_WWWForward", "Key_WWWStop",
          "Key_WWWRefresh", "Key_WWWFavorites"},
         170},
        {"Pnl_MyPC", {"Key_Computer", "Key_Calculator", "Key_EMail", "Key_Desktop"}, 170},
        {"Pnl_CPIKey", {"Key_CPI", "Key_CPII", "Key_CPID"}, 170},
        {"Pnl_FireKey", {"Key_Fire1", "Key_Fire2", "Key_Fire3"}, 170},
        {"Pnl_ACPI", {"Key_PowerDown", "Key_Sleep", "Key_WakeUp"}, 170},
        {"Pnl_Profile", {"Key_Profile1", "Key_Profile2", "Key_Profile3", "Key_Profile"}, 170},
        {"Pnl_AdjustXY", {"Key_AdjustXYFn", "Key_AdjustXYSwitch"}, 170},
    };
    // Submenu targets of the opening entries.
    const QHash<QString, int> tags = {
        {"Key_Standard", 1},    {"Key_Special", 2},     {"Key_Media", 3},      {"Key_WWW", 4},
        {"Key_MyPC", 5},        {"Key_Macro", 6},       {"Key_CPIKey", 7},     {"Key_Fire", 8},
        {"Key_ACPIKey", 9},     {"Key_ProfileKey", 10}, {"Key_FireMacro", 11}, {"Key_AdjustXY", 12},
        {"Key_TLFireMacro", 13}};
    // Entries that open a submenu get a ">>" marker label named ST_ plus the entry's name without
    // "Key_".
    const QHash<QString, QString> markers = {
        {"Key_Standard", "ST_Standard"}, {"Key_Special", "ST_Special"},
        {"Key_Media", "ST_Media"},       {"Key_WWW", "ST_WWW"},
        {"Key_MyPC", "ST_MyPC"},         {"Key_Macro", "ST_Macro"},
        {"Key_CPIKey", "ST_CPIKey"},     {"Key_Fire", "ST_Fire"},
        {"Key_ACPIKey", "ST_ACPIKey"},   {"Key_ProfileKey", "ST_ProfileKey"},
        {"Key_AdjustXY", "ST_AdjustXY"}};

    Builder b(form);
    for (const PanelDef& def : panels) {
        const int count = int(def.entries.size());
        auto* panel = b.Box(def.name, QRect(0, 0, def.width, 24 * count + 2), false);
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        Builder e(panel);
        int y = 1;
        for (const QString& entry : def.entries) {
            auto* label = e.Label(entry, QRect(2, y, def.width - 4, 24));
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Tag starts as the submenu number from tags, or 0 when the entry is absent there. Any
            // MenuEntries item with the same name then overwrites it, and when a name occurs more
            // than once the last match wins.
            label->setProperty("Tag", tags.value(entry, 0));
            for (const MenuEntry& m : MenuEntries()) {
                // m.name is read through data() and size() as Latin-1, so it needs no terminating
                // null.
                if (QString::fromLatin1(m.name.data(), int(m.name.size())) == entry)
                    label->setProperty("Tag", m.id);
            }
            if (markers.contains(entry)) {
                // The marker sits at the row's right end, at x = width - 24 (166 in Pnl_Main). It
                // lets the mouse through, so a click on ">>" reaches the entry label beneath it.
                auto* marker = e.Label(markers.value(entry), QRect(def.width - 24, y, 20, 24));
                marker->setText(">>");
                marker->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            y += 24;
        }
        if (QString(def.name) == "Pnl_Main") {
            // The engineer page's fire-macro entry takes the place of Key_FireMacro.
            auto* tl = e.Label("Key_TLFireMacro", QRect(2, 1 + 24 * 7, def.width - 4, 24), false);
            tl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            tl->setProperty("Tag", 13);
            auto* marker =
                e.Label("ST_TLFireMacro", QRect(def.width - 24, 1 + 24 * 7, 20, 24), false);
            marker->setText(">>");
            marker->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    // LB_Name and LB_Script are hidden lists on the form, outside every menu panel.
    b.List("LB_Name", QRect(0, 0, 170, 200), false);
    b.List("LB_Script", QRect(0, 0, 170, 200), false);
}

QGroupBox* Group(QWidget* parent, const QString& name, const QString& title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

// Adds caption + control rows to a grid in `columns` pairs per row.
template <typename F>
void Rows(QGridLayout* grid, const QStringList& names, int columns, F make, int firstRow = 0) {
    // Item i goes to row firstRow + i/columns and column pair (i%columns)*2: with four columns, i
    // = 5 lands in row 1 with the caption in column 2 and the control in column 3. The caption
    // drops one leading cb_, edt_ or btn_, so cb_SOSType gives "SOSType:" in lbl_SOSType. Caption
    // and control are created without a parent and take the grid's widget when they are added.
    for (int i = 0; i < names.size(); ++i) {
        const int row = firstRow + i / columns;
        const int col = (i % columns) * 2;
        QString caption = names[i];
        caption.remove(QRegularExpression("^(cb_|edt_|btn_)"));
        auto* label = new QLabel(caption + ":");
        label->setObjectName("lbl_" + caption);
        grid->addWidget(label, row, col);
        grid->addWidget(make(names[i]), row, col + 1);
    }
}

// The combo has no parent until a layout adds it; an empty list leaves it with no items.
QComboBox* NamedCombo(const QString& name, const QStringList& items = {}) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    return c;
}
QLineEdit* NamedEdit(const QString& name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // A maxLength of 0 or less leaves QLineEdit's default limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Unlike the skinned pages, this page is arranged by Qt layouts: a top row of buttons ending in a
// close label, the Pg_Parameter tab widget taking all spare height, and a hint line at the bottom.
void BuildEngineerPage(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(8, 8, 8, 8);

    auto* top = new QHBoxLayout;
    auto* logo = new SkinLabel(page);
    logo->setObjectName("Img_Logo4");
    logo->setMinimumSize(120, 28);
    top->addWidget(logo);
    const std::pair<const char*, const char*> buttons[] = {
        {"Btn_Main_6", "Office Mode"},
        {"Btn_Switch_6", "Gaming Mode"},
        {"Btn_Fixed_6", "Profile3"},
        {"Btn_Adv_6", "Advanced"},
        {"Btn_Breath_6", "Breathing Light"},
        {"Btn_Macro_6", "Macro"},
        {"Btn_Update_6", "Update"},
        {"Btn_Engineer_6", "Engineer Mode"},
        {"Btn_Load_6", "Load"},
        {"Btn_Save_6", "Save"},
        {"Btn_Default", "Default"},
        {"Btn_ImportBaseMacro", "Import Base Macro"},
        {"Btn_ImportGunMacro", "Import Fire Macro"},
        {"Btn_PatchCode", "Load Patch Code"}};
    for (const auto& [name, text] : buttons) {
        auto* button = new QPushButton(text, page);
        button->setObjectName(name);
        top->addWidget(button);
    }
    // The engineer navigation button is designed hidden; the engineer-only buttons show when
    // engineer mode is unlocked.
    for (const char* name : {"Btn_Engineer_6", "Btn_Default", "Btn_ImportBaseMacro",
                             "Btn_ImportGunMacro", "Btn_PatchCode"})
        page->findChild<QPushButton*>(name)->hide();
    // The stretch pushes the close label to the right end of the row.
    top->addStretch(1);
    auto* close = new SkinLabel(page);
    close->setObjectName("Btn_Close");
    close->setText("X");
    close->setFixedSize(18, 18);
    top->addWidget(close);
    outer->addLayout(top);

    auto* tabs = new QTabWidget(page);
    tabs->setObjectName("Pg_Parameter");
    outer->addWidget(tabs, 1);
    // The hint line: the hint of the control under the pointer (the window's ShowHint).
    auto* hint = new SkinLabel(page);
    hint->setObjectName("lbl_Content");
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setMinimumHeight(20);
    hint->setWordWrap(false);
    outer->addWidget(hint);

    // "Gun Confirm": button editors of the three profiles, combination slots, gun settings.
    auto* gun = new QWidget;
    gun->setObjectName("ts_Gun");
    auto* gunGrid = new QGridLayout(gun);
    for (int p = 1; p <= 3; ++p) {
        auto* g = Group(gun, N("gbProfile", p), QString("Profile %1").arg(p));
        auto* grid = new QGridLayout(g);
        for (int k = 1; k <= 12; ++k) {
            // The id is the profile number followed by a two-digit key number: p = 2, k = 7 gives
            // "207", so the controls are lbl_Key207 and btn_Key207, and key 12 gives "212".
            const QString id = QString("%1%2").arg(p).arg(k, 2, 10, QChar('0'));
            auto* label = new QLabel(QString("Key%1:").arg(k), g);
            label->setObjectName("lbl_Key" + id);
            auto* button = new QPushButton(g);
            button->setObjectName("btn_Key" + id);
            button->setMinimumWidth(110);
            grid->addWidget(label, k - 1, 0);
            grid->addWidget(button, k - 1, 1);
        }
        // Each profile group spans rows 0..1 in column p - 1, so profiles 1..3 fill columns 0..2.
        gunGrid->addWidget(g, 0, p - 1, 2, 1);
    }
    {
        auto* g = Group(gun, "gbComboKey", "Combo Key");
        auto* grid = new QGridLayout(g);
        for (int j = 1; j <= 9; ++j) {
            auto* button = new QPushButton(g);
            // Three-digit numbering gives btn_ComboKey001..btn_ComboKey009.
            button->setObjectName(QString("btn_ComboKey%1").arg(j, 3, 10, QChar('0')));
            grid->addWidget(new QLabel(QString("Combo%1:").arg(j), g), j - 1, 0);
            grid->addWidget(button, j - 1, 1);
        }
        const QStringList masks = {"0x00", "0x01", "0x02", "0x04", "0x08",
                                   "0x10", "0x20", "0x40", "0x80"};
        // The mask combos start in row 9, right below the nine combination rows 0..8.
        int row = 9;
        for (const char* name : {"cb_MidCom", "cb_BackCom", "cb_ForwardCom", "cb_CPICom",
                                 "cb_CPIICom", "cb_CPIDCom", "cb_GunCom"}) {
            // mid(3) drops "cb_", so cb_MidCom is captioned "MidCom:".
            grid->addWidget(new QLabel(QString(name).mid(3) + ":", g), row, 0);
            grid->addWidget(NamedCombo(name, masks), row, 1);
            ++row;
        }
        gunGrid->addWidget(g, 0, 3, 2, 1);
    }
    {
        auto* g = Group(gun, "gbSOS", "Gun");
        auto* grid = new QGridLayout(g);
        grid->addWidget(NamedCombo("cb_ChangeLEDModeFun"), 0, 0, 1, 2);
        grid->addWidget(NamedCombo("cb_ChangeFireFun"), 1, 0, 1, 2);
        auto* gunMode = new QCheckBox(g);
        gunMode->setObjectName("cb_IsGunFireMode");
        grid->addWidget(gunMode, 2, 0, 1, 2);
        // The five combos start at row 3, after the two function combos and the check box, and
        // fill rows 3..7, so the script list goes in row 8.
        Rows(
            grid, {"cb_SOSType", "cb_SOSNumber", "cb_SOSStartIndex", "cb_SOSColor", "cb_SOSLB"}, 1,
            [](const QString& n) { return NamedCombo(n); }, 3);
        auto* names = new QListWidget(g);
        names->setObjectName("LB_ScriptName");
        grid->addWidget(names, 8, 0, 1, 2);
        auto* add = new QPushButton("Add", g);
        add->setObjectName("btn_AddScript");
        auto* del = new QPushButton("Delete", g);
        del->setObjectName("btn_DelScript");
        grid->addWidget(add, 9, 0);
        grid->addWidget(del, 9, 1);
        grid->addWidget(new QLabel("OffSet:", g), 10, 0);
        grid->addWidget(NamedEdit("edt_OffSet", 2), 10, 1);
        gunGrid->addWidget(g, 0, 4, 2, 1);
    }
    {
        auto* g = Group(gun, "gbAdjustXY", "Adjust XY");
        auto* grid = new QGridLayout(g);
        // Ten rows, each with a caption and an X and a Y offset edit of up to four characters:
        // edt_XOffset1..10 and edt_YOffset1..10.
        for (int n = 1; n <= 10; ++n) {
            grid->addWidget(new QLabel(QString("%1:").arg(n), g), n - 1, 0);
            grid->addWidget(NamedEdit(N("edt_XOffset", n), 4), n - 1, 1);
            grid->addWidget(NamedEdit(N("edt_YOffset", n), 4), n - 1, 2);
        }
        gunGrid->addWidget(g, 0, 5, 2, 1);
    }
    tabs->addTab(gun, "Gun Confirm");

    // "Advanced": option registers, sensor and LED registers, direct XDATA access.
    auto* eng = new QWidget;
    eng->setObjectName("ts_Engineer");
    auto* engGrid = new QGridLayout(eng);
    struct OptionGroup {
        const char* name;
        const char* title;
        QStringList combos;
    };
    const OptionGroup options[] = {
        {"gbOption0", "Option 0 (0x70E0)", {"cb_ICType", "cb_SensorEnhance"}},
        {"gbOption4",
         "Option 4 (0x70E4)",
         {"cb_Package", "cb_KbdType", "cb_CPIIndication", "cb_CPISet", "cb_CPILevel"}},
        {"gbOption5",
         "Option 5 (0x70E5)",
         {"cb_CPIPrescaleSel", "cb_FireKeyFreq", "cb_FireKeyCount"}},
        {"gbOption6",
         "Option 6 (0x70E6)",
         {"cb_LEDCtrl0", "cb_LEDCtrl1", "cb_LEDModeFuse", "cb_ComboKeyTime", "cb_USBCDR",
          "cb_SensorSleep", "cb_LEDPower"}},
        {"gbOption7",
         "Option 7 (0x70E7)",
         {"cb_EFTrelyNAK", "cb_EFTrelug", "cb_KeepProfileInfo", "cb_ProfileLEDFlash"}},
    };
    int col = 0;
    // Each option group takes its own column of row 0, columns 0..4, with one combo per row.
    for (const OptionGroup& o : options) {
        auto* g = Group(eng, o.name, o.title);
        auto* grid = new QGridLayout(g);
        Rows(grid, o.combos, 1, [](const QString& n) { return NamedCombo(n); });
        engGrid->addWidget(g, 0, col++);
    }
    {
        auto* g = Group(eng, "gbXData", "XData");
        auto* grid = new QGridLayout(g);
        // The sensor register edits run four caption/edit pairs to a row, each edit limited to two
        // characters; the group spans columns 0..3 of row 1.
        Rows(grid, SensorRegisterEdits(), 4, [](const QString& n) { return NamedEdit(n, 2); });
        engGrid->addWidget(g, 1, 0, 1, 4);
        auto* led = Group(eng, "gbLEDInit", "LED Init");
        auto* ledGrid = new QGridLayout(led);
        Rows(ledGrid, {"edt_LEDInit0", "edt_LEDInit1"}, 1,
             [](const QString& n) { return NamedEdit(n, 2); });
        engGrid->addWidget(led, 1, 4);
        auto* x = Group(eng, "gbXDataRW", "XData Read/Write");
        auto* xGrid = new QGridLayout(x);
        auto* addr = NamedEdit("edt_XDataAddr", 4);
        addr->setText("7241");
        xGrid->addWidget(new QLabel("Addr:", x), 0, 0);
        xGrid->addWidget(addr, 0, 1);
        xGrid->addWidget(new QLabel("Value:", x), 1, 0);
        xGrid->addWidget(NamedEdit("edt_XDataValue", 2), 1, 1);
        for (const char* name : {"btn_XDataRead", "btn_XDataWrite", "btn_ChangeXData"}) {
            // mid(4) drops "btn_", so the button reads "XDataRead".
            auto* button = new QPushButton(QString(name).mid(4), x);
            button->setObjectName(name);
            xGrid->addWidget(button);
        }
        engGrid->addWidget(x, 2, 4);
        auto* patch = Group(eng, "gbPatchCode", "Patch Code");
        auto* patchGrid = new QHBoxLayout(patch);
        auto* sumCaption = new QLabel("Patch Code CheckSum: ", patch);
        sumCaption->setObjectName("lbl_PatCodeCk");
        auto* hex = new QLabel("0x", patch);
        hex->setObjectName("lbl_Hex140");
        auto* sum = NamedEdit("edt_PatCodeCk", 4);
        // The checksum edit is disabled and only displays a value.
        sum->setEnabled(false);
        patchGrid->addWidget(sumCaption);
        patchGrid->addWidget(hex);
        patchGrid->addWidget(sum);
        patchGrid->addStretch(1);
        engGrid->addWidget(patch, 2, 0, 1, 4);
    }
    tabs->addTab(eng, "Advanced");

    // "Operator": CPI, report rate, light and rapid fire in plain controls.
    auto* op = new QWidget;
    op->setObjectName("ts_Operator");
    auto* opGrid = new QGridLayout(op);
    // cpiValues is shared by cb_CPI1..8 and cb_AIM.
    const QStringList cpiValues = {"200",  "400",  "600",  "800",  "1000", "1200",
                                   "1600", "2000", "2400", "3200", "4800", "6400"};
    {
        auto* g = Group(op, "gbCPI", "CPI");
        auto* grid = new QGridLayout(g);
        grid->addWidget(new QLabel("CPISteps:", g), 0, 0);
        grid->addWidget(NamedCombo("cb_CPISteps", {"1", "2", "3", "4", "5", "6", "7", "8"}), 0, 1);
        grid->addWidget(new QLabel("CurrentCPI:", g), 0, 2);
        grid->addWidget(NamedCombo("cb_CurrentCPI"), 0, 3);
        for (int n = 1; n <= 8; ++n) {
            auto* label = new QLabel(QString("CPI%1:").arg(n), g);
            label->setObjectName(N("lbl_CPI", n));
            grid->addWidget(label, n, 0);
            grid->addWidget(NamedCombo(N("cb_CPI", n), cpiValues), n, 1);
            // Builds names such as edt_CPI1R, edt_CPI1G and edt_CPI1B, each up to three
            // characters.
            grid->addWidget(NamedEdit(N("edt_CPI", n) + "R", 3), n, 2);
            grid->addWidget(NamedEdit(N("edt_CPI", n) + "G", 3), n, 3);
            grid->addWidget(NamedEdit(N("edt_CPI", n) + "B", 3), n, 4);
        }
        grid->addWidget(new QLabel("AIM:", g), 9, 0);
        grid->addWidget(NamedCombo("cb_AIM", cpiValues), 9, 1);
        opGrid->addWidget(g, 0, 0, 2, 1);
        auto* cpiColour = Group(op, "gbCPIColor", "CPI Color");
        // The CPI colour group gets an empty column layout; no controls are added to it here.
        new QVBoxLayout(cpiColour);
        opGrid->addWidget(cpiColour, 2, 0);
    }
    {
        auto* g = Group(op, "gbLight", "Light");
        auto* grid = new QGridLayout(g);
        auto* typeLabel = new QLabel("LED Type:", g);
        typeLabel->setObjectName("lbl_LEDMode");
        grid->addWidget(typeLabel, 0, 0);
        grid->addWidget(NamedCombo("cb_LEDMode", {"RGB", "Sync", "NT"}), 0, 1);
        grid->addWidget(new QLabel("LEDNum:", g), 1, 0);
        grid->addWidget(NamedCombo("cb_LEDNum", {"1", "2", "3", "4", "5", "6", "7", "8"}), 1, 1);
        grid->addWidget(new QLabel("BreMode:", g), 2, 0);
        grid->addWidget(NamedCombo("cb_BreMode"), 2, 1);
        for (int m = 0; m <= 5; ++m) {
            auto* box = new QCheckBox(g);
            box->setObjectName(N("cb_Mode", m));
            // Mode boxes cb_Mode0..5 fill two columns on rows 3..5: m = 5 goes to row 5, column 1,
            // so the rows that follow start at 6.
            grid->addWidget(box, 3 + m / 2, m % 2);
        }
        int row = 6;
        for (const char* name :
             {"edt_Lower", "edt_Upper", "edt_LowerTime", "edt_UpperTime", "edt_StepTime"}) {
            grid->addWidget(new QLabel(QString(name).mid(4) + ":", g), row, 0);
            // mid(4) drops "edt_", so edt_Lower is captioned "Lower:".
            grid->addWidget(NamedEdit(name, 5), row++, 1);
        }
        grid->addWidget(new QLabel("BtnEFT:", g), row, 0);
        grid->addWidget(NamedCombo("cb_BtnEFT", {"Off", "On"}), row++, 1);
        grid->addWidget(new QLabel("Profile:", g), row, 0);
        grid->addWidget(NamedCombo("cb_Profile", {"Office", "Gaming", "Third"}), row++, 1);
        // The eleven items, "Color 1".."Color 10" and "Fixed Color", are shared by cb_ProfileColor
        // and cb_Profile1Color..cb_Profile3Color.
        QStringList colours;
        for (int i = 1; i <= 10; ++i) colours << QString("Color %1").arg(i);
        colours << "Fixed Color";
        grid->addWidget(new QLabel("ProfileColor:", g), row, 0);
        grid->addWidget(NamedCombo("cb_ProfileColor", colours), row++, 1);
        for (int p = 1; p <= 3; ++p) {
            grid->addWidget(new QLabel(QString("Profile%1Color:").arg(p), g), row, 0);
            grid->addWidget(NamedCombo(N("cb_Profile", p) + "Color", colours), row++, 1);
        }
        for (const char* name : {"cb_RTZ", "cb_AXY", "cb_CC"}) {
            grid->addWidget(new QLabel(QString(name).mid(3) + ":", g), row, 0);
            grid->addWidget(NamedCombo(name, {"Disable", "Enable"}), row++, 1);
        }
        // The light group spans rows 0..2 of column 1, and the LED colour group does the same in
        // column 2.
        opGrid->addWidget(g, 0, 1, 3, 1);
        auto* colour = Group(op, "gbLEDColor", "LED Color");
        auto* cGrid = new QGridLayout(colour);
        for (int k = 1; k <= 10; ++k) {
            cGrid->addWidget(new QLabel(QString("Col%1:").arg(k), colour), k - 1, 0);
            cGrid->addWidget(NamedEdit(N("edt_Col", k) + "R", 3), k - 1, 1);
            cGrid->addWidget(NamedEdit(N("edt_Col", k) + "G", 3), k - 1, 2);
            cGrid->addWidget(NamedEdit(N("edt_Col", k) + "B", 3), k - 1, 3);
        }
        opGrid->addWidget(colour, 0, 2, 3, 1);
    }
    {
        auto* g = Group(op, "gbFireMode", "Fire Key");
        auto* grid = new QGridLayout(g);
        QStringList counts;
        for (int i = 1; i <= 16; ++i) counts << QString::number(i);
        for (int k = 1; k <= 3; ++k) {
            grid->addWidget(new QLabel(QString("Fire%1:").arg(k), g), k - 1, 0);
            // cb_Fire1Count..3 offer the counts 1..16; edt_Fire1Time..3 take up to four
            // characters.
            grid->addWidget(NamedCombo(N("cb_Fire", k) + "Count", counts), k - 1, 1);
            grid->addWidget(NamedEdit(N("edt_Fire", k) + "Time", 4), k - 1, 2);
            auto* box = new QCheckBox(g);
            box->setObjectName(N("cb_Fire", k) + "Continue");
            grid->addWidget(box, k - 1, 3);
        }
        opGrid->addWidget(g, 0, 3);
        auto* r = Group(op, "gbReport", "Report Rate");
        auto* rGrid = new QGridLayout(r);
        rGrid->addWidget(new QLabel("RepRate:", r), 0, 0);
        rGrid->addWidget(NamedCombo("cb_RepRate", {"125Hz", "250Hz", "500Hz", "1000Hz"}), 0, 1);
        rGrid->addWidget(new QLabel("SensorRotation:", r), 1, 0);
        rGrid->addWidget(NamedCombo("cb_SensorRotation", {"270°", "180°", "90°", "0 °"}), 1, 1);
        opGrid->addWidget(r, 1, 3);
    }
    {
        // USB identity; beside the manufacturer and product numbers, read-only boxes with the ones
        // the mouse reported when it was found.
        auto* usb = Group(op, "gbUSBDesc", "VID/PID/USB Description");
        auto* grid = new QGridLayout(usb);
        const std::pair<const char*, const char*> rows[] = {{"edt_VID", "VID:"},
                                                            {"edt_PID", "PID:"},
                                                            {"edt_USBDesc", "USB Description:"},
                                                            {"edt_VendorID", "Vendor ID:"},
                                                            {"edt_ProductID", "Product ID:"}};
        const int limits[] = {4, 4, 16, 3, 3};
        int row = 0;
        for (const auto& [name, caption] : rows) {
            auto* label = new QLabel(caption, usb);
            label->setObjectName("lbl_" + QString(name).mid(4));
            grid->addWidget(label, row, 0);
            // limits runs parallel to rows by index: VID and PID take 4 characters, the
            // description 16, and vendor and product IDs 3; the description, in row 2, is given
            // the wider minimum width.
            auto* edit = NamedEdit(name, limits[row]);
            edit->setMinimumWidth(row == 2 ? 150 : 64);
            grid->addWidget(edit, row, 1);
            ++row;
        }
        for (const char* name : {"edt_VendorID_Rd", "edt_ProductID_Rd"}) {
            auto* read = NamedEdit(name, 3);
            read->setReadOnly(true);
            read->setFocusPolicy(Qt::NoFocus);
            read->setToolTip("Read from the mouse");
            read->setMaximumWidth(48);
            // row goes on from 5, so edt_VendorID_Rd lands in grid row 3 and edt_ProductID_Rd in
            // row 4, each in column 2 beside the edit it matches.
            grid->addWidget(read, row == 5 ? 3 : 4, 2);
            ++row;
        }
        opGrid->addWidget(usb, 2, 3);
    }
    tabs->addTab(op, "Operator");
    // Only the operator tab is shown until engineer mode is unlocked.
    tabs->setTabVisible(0, false);
    tabs->setTabVisible(1, false);
    // Index 2 is the Operator tab, the third one added.
    tabs->setCurrentIndex(2);
}

}  // namespace

void BuildMainWindowControls(QWidget* form) {
    // Returns at once for a null form or for one that already holds gbPage1, so a second call
    // builds nothing twice.
    if (!form || form->findChild<QWidget*>("gbPage1")) return;

    const QSize skinSize(1030, 662);
    // Index 0 is unused, so pages[k] is gbPage<k>. Pages 1..6 share the skin size, and page 7
    // takes the engineer page constants.
    QFrame* pages[8] = {};
    for (int k = 1; k <= 6; ++k) pages[k] = MakePage(form, N("gbPage", k), skinSize);
    pages[7] = MakePage(form, "gbPage7", QSize(kEngineerPageWidth, kEngineerPageHeight));

    for (int k = 1; k <= 6; ++k) {
        Builder b(pages[k]);
        // Each base picture is created first on its page, so it lies below every later control.
        b.Picture(N("Img_Base_", k));
    }
    BuildKeyPage(pages[1]);
    BuildAdvancedPage(pages[2]);
    BuildLightPage(pages[3]);
    BuildMacroPage(pages[4]);
    BuildUpdatePage(pages[5]);
    BuildFirePage(pages[6]);
    BuildEngineerPage(pages[7]);
    // Navigation pictures and labels named like "Btn_" + family + "_3" go on pages 1..5 only; the
    // fire page gets none, and the engineer page has its own _6 buttons.
    for (int n = 1; n <= 5; ++n) {
        Builder b(pages[n]);
        for (const QString& family : ButtonFamilies()) {
            b.Picture("Img_" + family + "_" + QString::number(n));
            b.Label("Btn_" + family + "_" + QString::number(n));
        }
        // The engineer navigation picture and label of each of these pages start hidden.
        FindControl<SkinLabel>(pages[n], N("Img_Engineer_", n))->hide();
        FindControl<SkinLabel>(pages[n], N("Btn_Engineer_", n))->hide();
        for (const QString& family : ButtonFamilies()) {
            if (auto* label =
                    FindControl<SkinLabel>(pages[n], "Btn_" + family + "_" + QString::number(n)))
                label->setCursor(Qt::PointingHandCursor);
        }
    }
    BuildMenus(form);

    // Page-state and language radios in a hidden group.
    auto* ctl = new QFrame(form);
    ctl->setObjectName("gbPageCtl");
    ctl->hide();
    Builder c(ctl);
    for (int k = 1; k <= 8; ++k) c.Radio(N("rb_", k));
    FindControl<QRadioButton>(ctl, "rb_1")->setChecked(true);
    // rb_Lang1..3 sit in a separate hidden group so the language choice does not clear the page
    // state; rb_Lang1 starts checked.
    auto* langs = new QFrame(form);
    langs->setObjectName("gbLangCtl");
    langs->hide();
    Builder l(langs);
    for (int k = 1; k <= 3; ++k) l.Radio(N("rb_Lang", k));
    FindControl<QRadioButton>(langs, "rb_Lang1")->setChecked(true);

    // Covers: transparent labels over the pages that swallow all pointer input while shown.
    for (int n = 1; n <= 5; ++n) {
        // Each cover is created after everything else on its page, raised, and sized to the whole
        // page, so it lies above every control; these five are not hidden here.
        auto* cover = new SkinLabel(pages[n]);
        cover->setObjectName(N("Disable_All_", n));
        cover->setCover(true);
        cover->setGeometry(QRect(QPoint(0, 0), skinSize));
        cover->raise();
    }
    // Page 4 gets a second full-page cover that starts hidden, raised above the first one.
    auto* macroCover = new SkinLabel(pages[4]);
    macroCover->setObjectName("Disable_All_4_1");
    macroCover->setCover(true);
    macroCover->setGeometry(QRect(QPoint(0, 0), skinSize));
    macroCover->hide();
    macroCover->raise();

    // Only page 1 stays visible, in line with rb_1.
    for (int k = 2; k <= 7; ++k) pages[k]->hide();
    pages[1]->show();
    // The edits are looked up by name across the whole form, and names that are not found are
    // skipped.
    for (const QString& name : RightAlignedEdits()) {
        if (auto* e = FindControl<QLineEdit>(form, name)) e->setAlignment(Qt::AlignRight);
    }
}

// texts[0] goes to Key1 and texts[11] to Key12; labels that are not found are skipped.
void SetKeyLabelTexts(QWidget* form, const std::array<QString, 12>& texts) {
    for (int k = 1; k <= 12; ++k) {
        if (auto* key = FindControl<SkinLabel>(form, N("Key", k))) key->setText(texts[k - 1]);
    }
}

// A key that is not found leaves its slot as an empty QString.
std::array<QString, 12> KeyLabelTexts(const QWidget* form) {
    std::array<QString, 12> texts;
    for (int k = 1; k <= 12; ++k) {
        if (auto* key = FindControl<SkinLabel>(form, N("Key", k))) texts[k - 1] = key->text();
    }
    return texts;
}

// Looks up gbPage<k> by name, with k in 1..7 as built above.
QWidget* Page(const QWidget* form, int k) {
    return FindControl<QWidget>(form, N("gbPage", k));
}

// Returns the number of the first checked radio among rb_1..rb_8, or 0 when none is checked; the
// radios are exclusive within gbPageCtl, so at most one is checked.
int CheckedPageState(const QWidget* form) {
    for (int k = 1; k <= 8; ++k) {
        auto* rb = FindControl<QRadioButton>(form, N("rb_", k));
        if (rb && rb->isChecked()) return k;
    }
    return 0;
}

}  // namespace tkmv
