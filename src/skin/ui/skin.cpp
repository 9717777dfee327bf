/*
 * Skins the main window: it loads pictures into named SkinLabel controls, places and styles
 * controls from one section of an org<n> INI resource, and swaps button pictures on hover and
 * press. Skin owns a picture cache keyed by lower-cased name. The pages in kPagePictures hold
 * their page picture only while shown, and TrimPictures drops unused pictures that belong to
 * another skin or are large. LayoutApplier reads a section group by group and places captions from
 * the pictures' current sizes. Messages from every step queue in pending_ and are reported once,
 * without duplicates, when the outermost BeginBatch/EndBatch pair closes.
 */
#include "skin/ui/skin.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "skin/ini.h"
#include "skin/png.h"
#include "skin/ui/control_names.h"
#include "skin/ui/layout_math.h"
#include "skin/ui/shell_controls.h"

namespace tkmv {

namespace {

// The heights of the text buttons ("BtnS") and of the navigation buttons ("SetS").
constexpr int kTextButtonHeight = 27;
constexpr int kNavButtonHeight = 30;

// Appends the number with no separator, so N("Img_Key", 3) gives "Img_Key3"; prefixes that need an
// underscore carry it themselves.
QString N(const QString& prefix, int n) {
    return prefix + QString::number(n);
}

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

// Gives the #rrggbb form with alpha dropped, so a translucent colour is written as opaque.
QString ColourCss(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Style rules of a widget are kept per property so that keys of different groups (text colour,
// background, border) add up instead of replacing each other.
void SetStyle(QWidget* w, const char* property, const QString& value) {
    if (!w) return;
    // The rules so far live in a dynamic property as a map from property to value, so setting a
    // property again replaces only its own value.
    QVariantMap style = w->property("tkmvSkinStyle").toMap();
    style.insert(QString::fromLatin1(property), value);
    w->setProperty("tkmvSkinStyle", style);
    // QVariantMap iterates in key order, so with all three groups the sheet always reads
    // "background-color: …; border: …; color: …; " whatever order they were set in.
    QString rules;
    for (auto it = style.cbegin(); it != style.cend(); ++it)
        rules += it.key() + ": " + it.value().toString() + "; ";
    // Scope the rules to the widget itself so that children (menu entries of a panel) keep theirs.
    w->setStyleSheet(QString("#%1 { %2}").arg(w->objectName(), rules));
}

void SetTextColour(QWidget* w, const QColor& colour) {
    if (!w) return;
    // A widget with style rules of the skin takes its text colour there too: the style sheet
    // wins over the palette (and turns autoFillBackground off once it has polished the widget).
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QListWidget*>(w) || w->autoFillBackground() ||
        !w->property("tkmvSkinStyle").toMap().isEmpty()) {
        SetStyle(w, "color", ColourCss(colour));
        return;
    }
    // Otherwise the palette carries the colour for all three text roles: WindowText for labels,
    // Text for inputs and ButtonText for buttons.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

void SetBackground(QWidget* w, const QColor& colour) {
    if (!w) return;
    SetStyle(w, "background-color", ColourCss(colour));
}

// A null widget is ignored inside SetStyle.
void SetBorder(QWidget* w, const QColor& colour) {
    SetStyle(w, "border", "1px solid " + ColourCss(colour));
}

void SetFontSize(QWidget* w, int points) {
    // A size of 0 or less leaves the font as it is.
    if (!w || points <= 0) return;
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}

}  // namespace

// Reads one layout section and applies it to the form; every problem goes to `errors`.
class LayoutApplier {
  public:
    // errors is held by reference and must outlive Apply; the reader is bound to the one section
    // named.
    LayoutApplier(Skin& skin, QWidget* form, const IniFile& ini, const std::string& section,
                  QStringList& errors)
        : skin_(skin), form_(form), r_(ini, section), errors_(errors) {}

    // GroupB stores the button spacing before its page families use it, and GroupD stores
    // DPI_Orientation before its Steps calls read it.
    void Apply() {
        GroupA();
        GroupB();
        GroupC();
        GroupG();
        GroupD();
        GroupE();
        GroupF();
        GroupI();
        GroupJ();
        // The reader's own problems are appended after all groups, each named by its resource or,
        // when it has none, by the section.
        for (const SkinError& e : r_.Errors()) {
            errors_ << QString("Skin layout \"%1\": %2")
                           .arg(ToQ(e.resource.empty() ? r_.Section() : e.resource),
                                ToQ(e.message));
        }
    }

  private:
    // ---- lookups --------------------------------------------------------------------------
    QWidget* W(const QString& name) {
        // Every failed lookup adds a message, so a name looked up twice adds it twice; when errors
        // is Skin's pending_, EndBatch keeps one copy.
        auto* w = FindControl<QWidget>(form_, name);
        if (!w) errors_ << QString("The window has no control \"%1\"").arg(name);
        return w;
    }
    int I(const QString& key) { return r_.Int(key.toStdString()); }
    // XY("P1") reads P1_X and P1_Y.
    QPoint XY(const QString& name) { return QPoint(I(name + "_X"), I(name + "_Y")); }
    // The prefix names a colour entry of the reader, and layout::ColourOf turns it into a QColor.
    QColor C(const QString& prefix) { return layout::ColourOf(r_.Colour(prefix.toStdString())); }
    bool Enabled(const QString& name) { return r_.Enabled(name.toStdString()); }

    // ---- placement patterns ----------------------------------------------------------------
    void Plain(const QString& name, QPoint xy) {
        // Moves only and leaves the size as it is; a missing control is reported by W.
        if (auto* w = W(name)) w->move(xy);
    }
    // The caption's rectangle comes from layout::ButtonLabel over the picture's current size, so
    // it fits whatever picture the control holds now. If either control is missing, neither moves.
    void Button(const QString& label, const QString& picture, QPoint xy) {
        QWidget* pic = W(picture);
        QWidget* lab = W(label);
        if (!pic || !lab) return;
        pic->move(xy);
        lab->setGeometry(layout::ButtonLabel(xy, pic->size()));
    }
    // Works like Button, but the caption also takes the BtnSpaceF and BtnSpaceB spacing that
    // GroupB stores before placing any page family.
    void PageButton(const QString& label, const QString& picture, QPoint xy) {
        QWidget* pic = W(picture);
        QWidget* lab = W(label);
        if (!pic || !lab) return;
        pic->move(xy);
        lab->setGeometry(layout::PageButtonLabel(xy, pic->size(), skin_.Values().BtnSpaceF,
                                                 skin_.Values().BtnSpaceB));
    }
    // The caption's position comes from the picture's point alone, not from its size.
    void Option(const QString& label, const QString& picture, QPoint xy) {
        Plain(picture, xy);
        Plain(label, layout::OptionLabel(xy));
    }
    // Like Button, with the caption placed by layout::CheckLabel.
    void Check(const QString& label, const QString& picture, QPoint xy) {
        QWidget* pic = W(picture);
        QWidget* lab = W(label);
        if (!pic || !lab) return;
        pic->move(xy);
        lab->setGeometry(layout::CheckLabel(xy, pic->size()));
    }
    // Example: a 20×20 frame at (100, 50) leaves the label at (100, 50) 20×20 and the shape at
    // (103, 53) 14×14.
    void Swatch(const QString& frame, const QString& shape, const QString& label, QPoint xy) {
        QWidget* f = W(frame);
        if (!f) return;
        f->move(xy);
        // The frame's middle is see-through: the colour shape lies under it, inset by the frame.
        for (QWidget* w : {W(shape), W(label)}) {
            // Shape and label both start with the frame's full rectangle; the label keeps it and
            // the shape is inset below.
            if (w) w->setGeometry(QRect(xy, f->size()));
        }
        // The shape is looked up again here, so a missing shape is reported a second time.
        if (QWidget* s = W(shape)) {
            s->stackUnder(f);
            s->setGeometry(QRect(xy, f->size()).adjusted(3, 3, -3, -3));
        }
        // Raised last so the text stays above both the frame and the shape.
        if (QWidget* l = W(label)) l->raise();
    }
    void ComboOption(const QString& label, const QString& picture, QPoint xy) {
        Plain(picture, xy);
        Plain(label, layout::ComboOptionLabel(xy));
    }
    // Box("LB_macro", "MacroContent") reads MacroContent_X, _Y, _W and _H as position and size.
    void Box(const QString& name, const QString& key) {
        if (QWidget* w = W(name)) {
            w->setGeometry(I(key + "_X"), I(key + "_Y"), I(key + "_W"), I(key + "_H"));
        }
    }

    // A family of buttons on pages 1..5 with the enable rule.
    void Family(const QString& key, const QString& family, bool pageButton) {
        // A disabled key hides all five copies and reads no coordinates. An enabled key shows them
        // and puts every copy, one per page, at the same point.
        const bool on = Enabled(key);
        QPoint xy;
        if (on) xy = XY(key);
        for (int n = 1; n <= 5; ++n) {
            const QString label = "Btn_" + family + "_" + QString::number(n);
            const QString picture = "Img_" + family + "_" + QString::number(n);
            // Visibility is set for each half on its own, so a copy whose caption or picture is
            // missing still has the other half shown or hidden.
            for (QWidget* w : {W(label), W(picture)}) {
                if (w) w->setVisible(on);
            }
            if (!on) continue;
            if (pageButton)
                PageButton(label, picture, xy);
            else
                Button(label, picture, xy);
        }
    }
    // Only the captions (Btn_…) take font and colour; the pictures are left as they are.
    void FamilyStyle(const QStringList& families, int size, const QColor& colour) {
        for (const QString& family : families) {
            for (int n = 1; n <= 5; ++n) {
                QWidget* w = W("Btn_" + family + "_" + QString::number(n));
                SetFontSize(w, size);
                SetTextColour(w, colour);
            }
        }
    }

    // ---- groups ------------------------------------------------------------------------------
    void GroupA() {
        // The four text-button families share Size_A and Color_A; Exit1 is placed below but not
        // styled.
        FamilyStyle({"Confirm1", "Confirm2", "Confirm3", "Exit2"}, I("Size_A"), C("Color_A"));
        Family("Btn_A2", "Confirm1", false);
        Family("Btn_A3", "Confirm2", false);
        Family("Btn_A5", "Confirm3", false);
        Family("Btn_A4", "Exit1", false);
        Family("Btn_A6", "Exit2", false);
    }

    // Below the last restore button (midway to the text exit button), else below the last
    // navigation button, in the column of the navigation buttons.
    QPoint EngineerPlace() {
        // x follows the load button's column when Btn_B7 is enabled, else 10.
        const bool column = Enabled("Btn_B7");
        const int x = column ? I("Btn_B7_X") : 10;
        if (Enabled("Btn_A5") && Enabled("Btn_A6")) {
            // With Btn_A5_Y = 500 and Btn_A6_Y = 560, (500 + 560 + 27) / 2 = 543; minus half a
            // navigation button (15) gives y = 528.
            return {x, (I("Btn_A5_Y") + I("Btn_A6_Y") + kTextButtonHeight) / 2 -
                           kNavButtonHeight / 2};
        }
        // Only A5 enabled: 8 px below its text button, so A5_Y = 500 gives y = 535.
        if (Enabled("Btn_A5")) return {x, I("Btn_A5_Y") + kTextButtonHeight + 8};
        // No A5: 8 px below the 30 px load button.
        if (column) return {x, I("Btn_B7_Y") + kNavButtonHeight + 8};
        // Neither reference is enabled, so the fixed corner (10, 10) is used.
        return {10, 10};
    }

    void GroupB() {
        FamilyStyle({"Main", "Switch", "Fixed", "Adv", "Breath", "Macro", "Update", "Engineer",
                     "Save", "Load", "Lang1", "Lang2", "Lang3"},
                    I("Size_B"), C("Color_B"));
        // Stored before the Family calls below because PageButton reads these values for every
        // page family.
        skin_.Values().BtnSpaceF = I("Btn_Space_F");
        skin_.Values().BtnSpaceB = I("Btn_Space_B");
        Family("Btn_B1", "Main", true);
        Family("Btn_B2", "Switch", true);
        Family("Btn_B3", "Fixed", true);
        Family("Btn_B4", "Adv", true);
        Family("Btn_B5", "Breath", true);
        Family("Btn_B11", "Macro", true);
        Family("Btn_B12", "Update", true);
        // The engineer family keeps its (hidden) visibility; once shown it sits in the navigation
        // column, in the gap between the last restore button and the text exit button.
        const QPoint engineer = EngineerPlace();
        // Placed through PageButton directly, with no enable key and no change of visibility.
        for (int n = 1; n <= 5; ++n) {
            PageButton(N("Btn_Engineer_", n), N("Img_Engineer_", n), engineer);
        }
        Family("Btn_B6", "Save", true);
        Family("Btn_B7", "Load", true);
        Family("Btn_B8", "Lang1", true);
        Family("Btn_B9", "Lang2", true);
        Family("Btn_B10", "Lang3", true);
    }

    void GroupC() {
        const int size = I("Size_C");
        const QColor colour = C("Color_C");
        // The twelve key captions share Size_C and Color_C; the eight combination captions take
        // one point less.
        for (int k = 1; k <= 12; ++k) {
            SetFontSize(W(N("Key", k)), size);
            SetTextColour(W(N("Key", k)), colour);
        }
        for (int i = 1; i <= 8; ++i) {
            SetFontSize(W(N("IB_ComboKey", i)), size - 1);
            SetTextColour(W(N("IB_ComboKey", i)), colour);
        }
        Plain("Img_P1", XY("P1"));
        for (int e = 1; e <= 12; ++e) {
            // layout::KeyLabelOfSkinEntry maps skin entry Key<e> to caption Key<k>. The enable
            // flag and coordinates are read under the entry's name but applied to the mapped
            // caption.
            const int k = layout::KeyLabelOfSkinEntry(e);
            const QString key = N("Key", e);
            const bool on = Enabled(key);
            for (QWidget* w : {W(N("Key", k)), W(N("Img_Key", k))}) {
                if (w) w->setVisible(on);
            }
            if (on) Button(N("Key", k), N("Img_Key", k), XY(key));
        }
        // Combination options 1..7 follow their own enable keys; the eighth is handled below.
        for (int i = 1; i <= 7; ++i) {
            const QString key = N("ComboKey", i);
            const bool on = Enabled(key);
            for (QWidget* w : {W(N("IB_ComboKey", i)), W(N("Img_ComboKey", i))}) {
                if (w) w->setVisible(on);
            }
            if (on) ComboOption(N("IB_ComboKey", i), N("Img_ComboKey", i), XY(key));
        }
        // The gun combination option: kept flag; shown only on the profile-2 page with the gun
        // display option on.
        const bool gun = Enabled("ComboKey8");
        // The flag is kept in the values whether or not the option ends up shown.
        skin_.Values().ComboKey8Enabled = gun;
        bool show = false;
        if (gun) {
            ComboOption("IB_ComboKey8", "Img_ComboKey8", XY("ComboKey8"));
            auto* rb2 = FindControl<QRadioButton>(form_, "rb_2");
            // Needs the gun display option on and an rb_2 that exists and is checked. A disabled
            // key reads no coordinates and leaves show false.
            show = skin_.Options().GunDisplayEnable && rb2 && rb2->isChecked();
        }
        // Applied after placement, so the disabled case and the enabled-but-not-shown case both
        // hide the pair.
        for (QWidget* w : {W("IB_ComboKey8"), W("Img_ComboKey8")}) {
            if (w) w->setVisible(show);
        }
    }

    void GroupG() {
        static const QStringList mainEntries = {"Key_Standard", "Key_Special",   "Key_Media",
                                                "Key_WWW",      "Key_MyPC",      "Key_Assembly",
                                                "Key_Macro",    "Key_FireMacro", "Key_TLFireMacro"};
        static const QStringList mainMarkers = {"ST_Standard",   "ST_Special", "ST_Media",
                                                "ST_WWW",        "ST_MyPC",    "ST_Macro",
                                                "ST_TLFireMacro"};
        static const QStringList specialEntries = {
            "Key_CPIKey",       "Key_Fire",         "Key_ACPIKey", "Key_ProfileKey", "Key_AIM",
            "Key_LEDMode",      "Key_LEDSwitch",    "Key_BtnEFT",  "Key_ReportRate", "Key_KeyOff",
            "Key_FireMacroKey", "Key_FireMacroOff", "Key_AdjustXY"};
        static const QStringList specialMarkers = {"ST_CPIKey", "ST_Fire", "ST_ACPIKey",
                                                   "ST_ProfileKey", "ST_AdjustXY"};
        static const QStringList subPanels = {"Pnl_CPIKey",  "Pnl_FireKey", "Pnl_ACPI",
                                              "Pnl_Profile", "Pnl_MseKey",  "Pnl_Media",
                                              "Pnl_MyPC",    "Pnl_WWW",     "Pnl_AdjustXY"};
        // Styling covers the two main panels and every sub-panel; markers are known only for the
        // main and special panels.
        QStringList panels = QStringList{"Pnl_Main", "Pnl_Special"} + subPanels;

        const int size = I("Size_G");
        SkinValues& v = skin_.Values();
        // The menu colours are kept in the skin values; the border colour is used only here.
        v.MenuFont = C("Color_G");
        v.MenuBack = C("Color_G_Back");
        const QColor border = C("Color_G_Border");
        v.MenuHoverFont = C("Color_G_SF");
        v.MenuHoverBack = C("Color_G_SP");
        for (const QString& panel : panels) {
            QWidget* p = W(panel);
            if (!p) continue;
            SetBackground(p, v.MenuBack);
            SetBorder(p, border);
            // findChildren searches at any depth, so every SkinLabel inside the panel is styled as
            // a menu entry.
            for (auto* entry : p->findChildren<SkinLabel*>()) {
                SetFontSize(entry, size);
                SetTextColour(entry, v.MenuFont);
            }
        }
        // The two list boxes take the same menu look.
        for (const char* list : {"LB_Name", "LB_Script"}) {
            QWidget* l = W(list);
            SetFontSize(l, size);
            SetTextColour(l, v.MenuFont);
            SetBackground(l, v.MenuBack);
            SetBorder(l, border);
        }
        // The panel becomes w wide, each entry w - 4 and each marker moves to x = w - 24, with
        // heights and y kept. With M_L_W = 160, entries are 156 wide and markers sit at x = 136.
        auto width = [&](const QString& panel, int w, const QStringList& entries,
                         const QStringList& markers) {
            if (QWidget* p = W(panel)) p->resize(w, p->height());
            for (const QString& e : entries) {
                if (QWidget* x = W(e)) x->resize(w - 4, x->height());
            }
            for (const QString& m : markers) {
                if (QWidget* x = W(m)) x->move(w - 24, x->y());
            }
        };
        width("Pnl_Main", I("M_L_W"), mainEntries, mainMarkers);
        width("Pnl_Special", I("SP_L_W"), specialEntries, specialMarkers);
        const int o = I("O_L_W");
        // Sub-panels share O_L_W; their entries are whatever SkinLabels they contain, and they
        // have no markers.
        for (const QString& panel : subPanels) {
            QStringList entries;
            if (QWidget* p = W(panel)) {
                for (auto* e : p->findChildren<SkinLabel*>()) entries << e->objectName();
            }
            width(panel, o, entries, {});
        }
    }

    void GroupD() {
        SkinValues& v = skin_.Values();
        const int s = I("Size_D");
        // Both CPI colours are kept in the values; the back and border colours are used only for
        // the edits here.
        v.CpiSelected = C("Color_D_Selected");
        v.CpiNotSelected = C("Color_D_notSelected");
        const QColor back = C("Color_D_Back");
        const QColor border = C("Color_D_Border");
        QStringList edits;
        // Builds Edt_Repeat1, Edt_DelayTime1, Edt_Repeat2 … Edt_DelayTime3, in that order.
        for (int k = 1; k <= 3; ++k) edits << N("Edt_Repeat", k) << N("Edt_DelayTime", k);
        for (const QString& e : edits) {
            QWidget* w = W(e);
            SetFontSize(w, s);
            SetTextColour(w, v.CpiNotSelected);
            SetBackground(w, back);
            SetBorder(w, border);
        }
        for (const char* bar : {"lbl_Spd", "lbl_DbSpd", "lbl_ScrSpd"}) {
            // Eleven number captions per bar, e.g. lbl_Spd1..lbl_Spd11.
            for (int i = 1; i <= 11; ++i) {
                QWidget* w = W(N(bar, i));
                SetFontSize(w, s);
                SetTextColour(w, v.CpiNotSelected);
            }
        }
        for (int n = 1; n <= 8; ++n) {
            // The value caption lbl_DPI<n>Value takes the plain size and the level's own caption
            // one point more.
            SetFontSize(W(N("lbl_DPI", n) + "Value"), s);
            SetTextColour(W(N("lbl_DPI", n) + "Value"), v.CpiNotSelected);
            SetFontSize(W(N("lbl_DPI", n)), s + 1);
            // Levels start active; the CPI view recolours them when it shows the image.
            SetTextColour(W(N("lbl_DPI", n)), v.CpiSelected);
        }
        SetFontSize(W("lbl_AIMDPIValue"), s);
        SetTextColour(W("lbl_AIMDPIValue"), v.CpiNotSelected);
        SetFontSize(W("lbl_AIMDPI"), s + 1);
        SetTextColour(W("lbl_AIMDPI"), v.CpiSelected);
        SetTextColour(W("lbl_IsControl"), v.CpiNotSelected);
        SetTextColour(W("lbl_IsScreen"), v.CpiNotSelected);

        // Placement starts with the page picture, then the fire-key edits and check boxes 1..3.
        Plain("Img_P2", XY("P2"));
        for (int k = 1; k <= 3; ++k) {
            Plain(N("Edt_Repeat", k), XY(QString("FK%1Cnt").arg(k)));
            Plain(N("Edt_DelayTime", k), XY(QString("FK%1Delay").arg(k)));
            Check(QString("lbl_Fire%1Continue").arg(k), QString("Img_Fire%1Continue").arg(k),
                  XY(QString("FK%1Continue").arg(k)));
        }
        // Four repeat options, Rep1..Rep4, each a picture with its caption.
        for (int k = 1; k <= 4; ++k) Option(N("lbl_Rep", k), N("Img_Rep", k), XY(N("Rep", k)));
        SpeedBar("Spd");
        const QPoint control = XY("IsControl");
        Plain("Img_IsControl", control);
        // Check captions sit slightly left of their boxes: 8 px for IsControl and 2 px for
        // IsScreen.
        Plain("lbl_IsControl", control + QPoint(-8, 0));
        SpeedBar("DbSpd");
        SpeedBar("ScrSpd");
        const QPoint screen = XY("IsScreen");
        Plain("Img_IsScreen", screen);
        Plain("lbl_IsScreen", screen + QPoint(-2, 0));
        // Read here, before the Steps calls in the loop below, which lay out their cells by this
        // orientation.
        v.DPI_Orientation = I("DPI_Orientation");
        for (int n = 1; n <= 8; ++n) {
            const QString level = N("DPI", n);
            // Each level's swatch, check picture, caption, value caption and step cells come from
            // DPI<n>_* keys.
            Swatch(N("Img_DPI", n) + "Col", N("cs_DPI", n) + "Col", N("lbl_DPI", n) + "Col",
                   XY(level + "_Color"));
            Plain(N("Img_DPI", n), XY(level + "_Check"));
            Plain(N("lbl_DPI", n), XY(level));
            Plain(N("lbl_DPI", n) + "Value", XY(level + "_Value"));
            // Steps("DPI3_Steps", "Img_DPI3_") places Img_DPI3_1..Img_DPI3_12.
            Steps(level + "_Steps", QString("Img_DPI%1_").arg(n));
        }
        Plain("lbl_AIMDPI", XY("AIMDPI"));
        Plain("lbl_AIMDPIValue", XY("AIMDPI_Value"));
        Steps("AIMDPI_Steps", "Img_AIMDPI_");
    }

    // All eleven cells and captions are derived from one start point and the first cell's width,
    // which is 0 when Img_<key>1 is missing.
    void SpeedBar(const QString& key) {
        const QPoint xy = XY(key);
        QWidget* first = W("Img_" + key + "1");
        const int w = first ? first->width() : 0;
        for (int i = 1; i <= 11; ++i) {
            Plain(N("Img_" + key, i), layout::SpeedCell(xy, w, i));
            Plain(N("lbl_" + key, i), layout::SpeedLabel(xy, w, i));
        }
    }

    // Twelve cells come from one start point, the gap <key>_D and the first cell's size. A cell
    // for which layout::CpiCell gives no point keeps its position.
    void Steps(const QString& key, const QString& cellPrefix) {
        const QPoint xy = XY(key);
        const int gap = I(key + "_D");
        QWidget* first = W(cellPrefix + "1");
        const QSize cell = first ? first->size() : QSize();
        for (int i = 1; i <= 12; ++i) {
            if (auto p = layout::CpiCell(skin_.Values().DPI_Orientation, xy, gap, cell, i))
                Plain(N(cellPrefix, i), *p);
        }
    }

    void GroupE() {
        const int s = I("Size_E");
        const QColor colour = C("Color_E");
        for (int i = 1; i <= 10; ++i) {
            SetFontSize(W(N("lbl_Fall", i)), s);
            SetTextColour(W(N("lbl_Fall", i)), colour);
        }
        Plain("Img_P3", XY("P3"));
        // Ten falling-time cells are laid out by layout::GapCell from StepTime, StepTime_D and the
        // first cell's width.
        const QPoint xy = XY("StepTime");
        const int gap = I("StepTime_D");
        QWidget* first = W("Img_Fall1");
        const int w = first ? first->width() : 0;
        for (int i = 1; i <= 10; ++i) {
            // A cell at (200, 300) puts its number at (204, 320).
            const QPoint cell = layout::GapCell(xy, gap, w, i);
            Plain(N("Img_Fall", i), cell);
            // The number labels lie under their cells, as on the speed bars.
            Plain(N("lbl_Fall", i), cell + QPoint(4, 20));
        }
        // Six LED mode options and ten colour swatches, each from its own key.
        for (int k = 1; k <= 6; ++k) Option(N("lbl_LED", k), N("Img_LED", k), XY(N("LEDMode", k)));
        for (int k = 1; k <= 10; ++k) {
            Swatch(N("Img_Col", k), N("cs_Col", k), N("lbl_Col", k), XY(N("LEDColor", k)));
        }
    }

    void GroupF() {
        SkinValues& v = skin_.Values();
        const int s = I("Size_F");
        v.MacroText = C("Color_F");
        const QColor listBack = C("Color_F_LBack");
        const QColor border = C("Color_F_LBorder");
        v.MacroButtonFont = C("Color_F_Font");
        v.MacroButtonBack = C("Color_F_Back");

        // Every control here takes Size_F; the text buttons from MacroTextButtons are added to the
        // same list.
        QStringList sized = {
            "Btn_New",          "Btn_Start", "LB_PCMacroName",    "LB_MacroName",
            "Edt_Delay",        "CB_Insert", "IB_InsertRecDelay", "IB_InsertDelayTime",
            "IB_InsertNoDelay", "lbl_Delay", "lbl_s_A",           "Edt_InsertDelay",
            "Btn_InsertStart",  "Btn_OK",    "Btn_Cancel"};
        sized << MacroTextButtons();
        for (const QString& name : sized) SetFontSize(W(name), s);
        // These take the page text colour Color_F; the lists, edits and text buttons take
        // Color_F_Font below.
        for (const char* name : {"Btn_New", "Btn_Start", "CB_Insert", "IB_InsertRecDelay",
                                 "IB_InsertDelayTime", "IB_InsertNoDelay", "lbl_Delay", "lbl_s_A",
                                 "Btn_InsertStart", "Btn_OK", "Btn_Cancel"}) {
            SetTextColour(W(name), v.MacroText);
        }
        // The delay box's own options and the axis labels follow the macro page text.
        for (const char* name : {"IB_RecDelay", "IB_DelayTime", "IB_NoDelay", "lbl_XAxisValue",
                                 "lbl_YAxisValue", "lbl_Repeat"}) {
            SetFontSize(W(name), s);
            SetTextColour(W(name), v.MacroText);
        }
        // List boxes and both insert combo boxes get the list background.
        for (const char* name : {"LB_PCMacroName", "LB_MacroName", "LB_macro", "LB_FireMacroName",
                                 "LB_FireMacro", "CB_Insert", "CB_InsertFire"}) {
            SetBackground(W(name), listBack);
        }
        // Edits get the border and the button background colour.
        for (const char* name :
             {"Edt_Delay", "Edt_InsertDelay", "edt_Repeat", "edt_XAxisValue", "edt_YAxisValue"}) {
            SetBorder(W(name), border);
            SetBackground(W(name), v.MacroButtonBack);
        }
        QStringList fontColoured = {"LB_PCMacroName",   "LB_MacroName", "LB_macro",
                                    "LB_FireMacroName", "LB_FireMacro", "Edt_Delay",
                                    "Edt_InsertDelay"};
        fontColoured << MacroTextButtons();
        // This runs after the backgrounds, so widgets that already carry skin rules take the
        // colour into their style sheet rather than the palette.
        for (const QString& name : fontColoured) SetTextColour(W(name), v.MacroButtonFont);
        // Text buttons: filled in the button colours, outlined like the page's edits.
        for (const QString& name : MacroTextButtons()) {
            SetBackground(W(name), v.MacroButtonBack);
            SetBorder(W(name), border);
        }
        for (const char* name : {"edt_Repeat", "edt_XAxisValue", "edt_YAxisValue"})
            SetTextColour(W(name), v.MacroButtonFont);

        Plain("Img_P4", XY("P4"));
        // The three list boxes get full rectangles from their keys.
        Box("LB_PCMacroName", "PCMacroName");
        Box("LB_MacroName", "MseMacroName");
        Box("LB_macro", "MacroContent");
        // The macro lists' item height is only stored here.
        v.ListItemHeight = I("MacroNameHeight");
        PlaceTextButtons();
        Button("Btn_New", "Img_New", XY("BtnNew"));
        Button("Btn_Start", "Img_Start", XY("BtnStart"));
        // The delay box and its rows; Rows places the LED_* pictures and IB_* captions from
        // RecDelay_X, RecDelay_Y and RecDelay_H.
        Plain("Gb_Delay", XY("DelayTime"));
        Rows("RecDelay", {"RecDelay", "DelayTime", "NoDelay"});
        Plain("Edt_Delay", XY("DelayEdit"));
        const QPoint insert = XY("Insert");
        Plain("Gb_Insert", insert);
        // The insert box's base picture is inset 10 px into it.
        Plain("Img_InsertBase", insert + QPoint(10, 10));
        Plain("CB_Insert", XY("InsertList"));
        Rows("InsertRecDelay", {"InsertRecDelay", "InsertDelayTime", "InsertNoDelay"});
        const QPoint delay = XY("InsertDelayEdit");
        Plain("Edt_InsertDelay", delay);
        // The delay caption sits 74 px left of its edit and the unit label 44 px right of it, both
        // 2 px lower.
        Plain("lbl_Delay", delay + QPoint(-74, 2));
        Plain("lbl_s_A", delay + QPoint(44, 2));
        // Axis and repeat edits and their captions are all offset from one anchor point.
        const QPoint axis = XY("InsertAxisEdit");
        Plain("edt_XAxisValue", axis + QPoint(-80, 0));
        Plain("lbl_XAxisValue", axis + QPoint(-120, 2));
        Plain("edt_YAxisValue", axis);
        Plain("lbl_YAxisValue", axis + QPoint(-32, 2));
        Plain("edt_Repeat", axis);
        Plain("lbl_Repeat", axis + QPoint(-64, 2));
        Button("Btn_InsertStart", "Img_InsertStart", XY("InsertBtnStart"));
        Button("Btn_OK", "Img_OK", XY("InsertBtnOK"));
        Button("Btn_Cancel", "Img_Cancel", XY("InsertBtnCancel"));
    }

    // Three option rows H apart: LED_<row> at (X, Y + iH), its label IB_<row> at (X - 2, Y + iH).
    void Rows(const QString& key, const QStringList& rows) {
        // With RecDelay at (30, 40) and RecDelay_H = 20, LED_DelayTime goes to (30, 60) and
        // IB_DelayTime to (28, 60).
        const QPoint xy = XY(key);
        const int h = I(key + "_H");
        for (int i = 0; i < rows.size(); ++i) {
            const QPoint p = xy + QPoint(0, i * h);
            Plain("LED_" + rows[i], p);
            Plain("IB_" + rows[i], p + QPoint(-2, 0));
        }
    }

    // The pop-up menus of the macro lists: their entries 24 px apart inside a 2 px frame, as
    // the function menus (the macro page fits a menu's width to its texts when it opens).
    void PlaceTextButtons() {
        // Only direct SkinLabel children, in the order findChildren returns them.
        const SkinValues& v = skin_.Values();
        for (const char* name : {"Pnl_PCMacro", "Pnl_DevMacro", "Pnl_DevContent"}) {
            auto* panel = qobject_cast<QFrame*>(W(name));
            if (!panel) continue;
            const QList<SkinLabel*> entries =
                panel->findChildren<SkinLabel*>(QString(), Qt::FindDirectChildrenOnly);
            // Each entry is 116×22 at x = 2, with y stepping by 24. Three entries sit at 2, 26 and
            // 50, and the panel ends 120×74.
            const int width = 120;
            int y = 2;
            for (SkinLabel* e : entries) {
                e->setGeometry(2, y, width - 4, 22);
                y += 24;
            }
            // A panel with no entries becomes 120×2.
            panel->resize(width, y);
            panel->setFrameShape(QFrame::Box);
            SetBackground(panel, v.MacroButtonBack);
            panel->setAutoFillBackground(true);
        }
    }

    // The update page's four buttons share Size_I; the load caption is two points larger.
    void GroupI() {
        const int s = I("Size_I");
        const QColor colour = C("Color_I");
        for (const char* name : {"Btn_LoadBIN", "Btn_Program", "Btn_History", "Btn_Desktop"}) {
            SetFontSize(W(name), s);
            SetTextColour(W(name), colour);
        }
        SetFontSize(W("lbl_LoadBIN"), s + 2);
        SetTextColour(W("lbl_LoadBIN"), colour);
        SetTextColour(W("lbl_BINPath"), colour);
        Plain("Img_P5", XY("P5"));
        Plain("lbl_BINPath", XY("lbl_BINPath"));
        Plain("lbl_LoadBIN", XY("lbl_LoadBin"));
        Button("Btn_LoadBIN", "Img_LoadBIN", XY("Btn_LoadBin"));
        Button("Btn_Program", "Img_Program", XY("Btn_Program"));
        Plain("Btn_WebLink", XY("Btn_WebLink"));
        Button("Btn_History", "Img_History", XY("Btn_History"));
        Button("Btn_Desktop", "Img_Desktop", XY("Btn_Desktop"));
    }

    void GroupJ() {
        const int s = I("Size_J");
        const QColor colour = C("Color_J");
        const QColor font = C("Color_J_Font");
        const QColor back = C("Color_J_Back");
        const QColor border = C("Color_J_Border");
        // The parameter edits come from FireParameterEdits and take both the page size and the
        // edit colours.
        const QStringList params = FireParameterEdits();
        QStringList sized = params;
        sized << "Btn_FireStart"
              << "Edt_FireDelay"
              << "CB_InsertFire"
              << "lbl_FireDelay"
              << "Edt_InsertFireDelay"
              << "lbl_FireXAxisValue"
              << "edt_FireXAxisValue"
              << "lbl_FireYAxisValue"
              << "edt_FireYAxisValue"
              << "lbl_FireRepeat"
              << "edt_FireRepeat"
              << "Btn_NewFireName"
              << "Btn_FireDel"
              << "Btn_FireInsert";
        for (const QString& name : sized) SetFontSize(W(name), s);
        // Confirm and exit of the fire page are two points above the page size.
        SetFontSize(W("Btn_FireConfirm"), s + 2);
        SetFontSize(W("Btn_FireExit"), s + 2);
        for (const char* name :
             {"Btn_FireConfirm", "Btn_FireExit", "Btn_FireStart", "Edt_FireDelay", "CB_InsertFire",
              "lbl_FireDelay", "lbl_FireXAxisValue", "lbl_FireYAxisValue", "lbl_FireRepeat",
              "Btn_NewFireName", "Btn_FireDel", "Btn_FireInsert"}) {
            SetTextColour(W(name), colour);
        }
        for (const QString& name : params) {
            SetTextColour(W(name), font);
            SetBackground(W(name), back);
            SetBorder(W(name), border);
        }
        for (const char* name : {"Btn_NewFireName", "Btn_FireDel", "Btn_FireInsert"})
            SetBackground(W(name), back);
        for (const char* name : {"Edt_FireDelay", "Edt_InsertFireDelay", "edt_FireRepeat",
                                 "edt_FireXAxisValue", "edt_FireYAxisValue"}) {
            SetBackground(W(name), back);
            SetBorder(W(name), border);
        }
        // Labels and preset captions of the page follow the page text colour.
        for (int k = 1; k <= 7; ++k) {
            SetFontSize(W(N("Btn_Fire", k)), s);
            SetTextColour(W(N("Btn_Fire", k)), colour);
        }
        SetFontSize(W("lbl_FireSelLeft"), s);
        SetTextColour(W("lbl_FireSelLeft"), colour);

        Plain("Img_P6", XY("P6"));
        // Seven presets, Fire1..Fire7, each a picture button with its caption.
        for (int k = 1; k <= 7; ++k) Button(N("Btn_Fire", k), N("Img_Fire", k), XY(N("Fire", k)));
        for (int k = 1; k <= 5; ++k) Plain(N("Img_GunMode", k), XY(N("GunMode", k)));
        Check("lbl_FireSelLeft", "Img_FireSelLeft", XY("IsHasLK"));
        // For each fire step 1..3: count, X and Y with their offsets, time, and a colour swatch.
        for (int k = 1; k <= 3; ++k) {
            Plain(N("Edt_FireCnt", k), XY(N("FireCnt", k)));
            Plain(N("Edt_FireX", k), XY(N("FireX", k)));
            Plain(N("Edt_FireX", k) + "Offset", XY(N("FireX", k) + "_Offset"));
            Plain(N("Edt_FireY", k), XY(N("FireY", k)));
            Plain(N("Edt_FireY", k) + "Offset", XY(N("FireY", k) + "_Offset"));
            Plain(N("Edt_FireTime", k), XY(N("FireTime", k)));
            Swatch(N("Img_FireColor", k), N("cs_FireColor", k), N("IB_FireColor", k),
                   XY(N("FireColor", k)));
        }
        Button("Btn_FireConfirm", "Img_FireConfirm", XY("FireConfirm"));
        // The exit button's coordinates come from the FireCancel key.
        Button("Btn_FireExit", "Img_FireExit", XY("FireCancel"));
    }

    // The skin whose values the groups read and write.
    Skin& skin_;
    QWidget* form_;
    // Reader of the one section; Apply collects its errors at the end.
    IniSectionReader r_;
    // Destination for messages; Skin passes its pending_ list.
    QStringList& errors_;
};

namespace {

// Pictures above this many bytes decoded are kept only while a control shows them.
constexpr qsizetype kKeptPictureBytes = 256 * 1024;

// Counts 4 bytes per pixel, strictly above 256 KiB: 256×256 (262144 bytes) is kept, 257×256 is
// large.
bool LargePicture(const QPixmap& p) {
    return qsizetype(p.width()) * p.height() * 4 > kKeptPictureBytes;
}

// The page picture controls and the page (gbPage<n>) each lies on; the picture is
// "L<skin>_Back<back>".
struct PagePicture {
    // The number of the gbPage frame the picture lies on.
    int page;
    // Name of the SkinLabel showing the page picture.
    const char* control;
    // The <back> number in L<skin>_Back<back>.
    int back;
};
// Page 5 has no entry, and page 6 takes Back5; Img_P5 gets its picture once in LoadSkinPictures.
constexpr PagePicture kPagePictures[] = {
    {1, "Img_P1", 1}, {2, "Img_P2", 2}, {3, "Img_P3", 3}, {4, "Img_P4", 4}, {6, "Img_P6", 5}};

}  // namespace

// Parented to the form, so the skin goes with it. Pointer handlers are connected now, so only
// controls already on the form get them.
Skin::Skin(QWidget* form) : QObject(form), form_(form) {
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    InstallPointerHandlers();
    // The page frames of kPagePictures send their Show and Hide events to eventFilter.
    for (const PagePicture& pp : kPagePictures) {
        if (QWidget* page = Page(form_, pp.page)) page->installEventFilter(this);
    }
}

// The options take effect on the web buttons at once.
void Skin::SetOrgOptions(const OrgOptions& options) {
    options_ = options;
    PlaceWebButtons();
}

void Skin::PlaceWebButtons() {
    // All five copies move to WebX, WebY, and each caption covers its picture exactly.
    for (int n = 1; n <= 5; ++n) {
        auto* pic = FindControl<SkinLabel>(form_, N("Img_Web_", n));
        auto* label = FindControl<SkinLabel>(form_, N("Btn_Web_", n));
        if (!pic || !label) continue;
        pic->move(options_.WebX, options_.WebY);
        label->setGeometry(QRect(QPoint(options_.WebX, options_.WebY), pic->size()));
        // Options place the button outside the window to do without it: then it is not there
        // at all (not for the keyboard nor for a screen reader either).
        QWidget* page = pic->parentWidget();
        // Visibility is whether the picture overlaps its page; a picture with no parent stays
        // visible. With WebX = -100 and a 40 px wide picture it lies fully left of the page, so
        // both are hidden.
        const bool inside = !page || page->rect().intersects(pic->geometry());
        pic->setVisible(inside);
        label->setVisible(inside);
    }
}

// A failed load is reported and gives a null pixmap, which callers treat as no picture.
QPixmap Skin::Decode(const QString& name) {
    auto decoded = LoadPicture(name.toStdString());
    if (!decoded) {
        ReportError(QString("Skin picture \"%1\" cannot be loaded: %2")
                        .arg(name, ToQ(decoded.error().message)));
        return {};
    }
    // The decoded buffer is wrapped without a copy; convertToFormat makes the owned image the
    // pixmap is built from.
    const RgbaPicture& p = decoded.value();
    // One conversion into the painting format; the decoder's buffer goes right after.
    QImage converted =
        QImage(p.rgba.data(), p.width, p.height, p.width * 4, QImage::Format_RGBA8888)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Key-colour transparency applies only to pictures whose names end in _BackGround, in any
    // letter case.
    if (keyColourTransparent && name.endsWith(QLatin1String("_BackGround"), Qt::CaseInsensitive)) {
        // Opaque maroon is the same value premultiplied or not.
        const QRgb key = qRgb(128, 0, 0);
        for (int y = 0; y < converted.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(converted.scanLine(y));
            for (int x = 0; x < converted.width(); ++x) {
                // Only exact opaque maroon becomes fully transparent; every other shade is kept.
                if (line[x] == key) line[x] = 0;
            }
        }
    }
    return QPixmap::fromImage(std::move(converted));
}

// Names match case-insensitively, so "L1_Back2" and "l1_back2" share one entry.
QPixmap Skin::Picture(const QString& name) {
    const QString key = name.toLower();
    auto it = cache_.constFind(key);
    if (it != cache_.constEnd()) return *it;
    QPixmap pixmap = Decode(name);
    // Only successful decodes are cached, so a missing picture is decoded and reported again on
    // each request; EndBatch shows its message once.
    if (!pixmap.isNull()) cache_.insert(key, pixmap);
    return pixmap;
}

// Serves from the cache when it can but never adds to it, so the pixmap is released once the
// caller drops it.
QPixmap Skin::PictureUncached(const QString& name) {
    auto it = cache_.constFind(name.toLower());
    if (it != cache_.constEnd()) return *it;
    return Decode(name);
}

void Skin::TrimPictures() {
    // Keys are lower case, so the current skin's prefix is "l<lang>_".
    const QString current = QString("l%1_").arg(langIndex_);
    for (auto it = cache_.begin(); it != cache_.end();) {
        const QString& key = it.key();
        // With langIndex_ = 1, "l2_back1" counts as another skin, while "l1_back1" and "bts_01" do
        // not.
        const bool otherSkin = key.size() > 3 && key[0] == 'l' && key[1].isDigit() &&
                               key[2] == '_' && !key.startsWith(current);
        // Detached: the cache holds the only reference, no control shows the picture.
        if (it->isDetached() && (otherSkin || LargePicture(*it))) {
            // Unused pictures of other skins and large ones go; small pictures of the current skin
            // stay cached even when unused.
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void Skin::SyncPagePictures() {
    // A call that arrives through eventFilter while the loop runs returns at once, so there is
    // never a nested pass.
    if (syncing_) return;
    syncing_ = true;
    for (int i = 0; i < int(std::size(kPagePictures)); ++i) {
        const PagePicture& pp = kPagePictures[i];
        // Page and label are looked up once; if the page is not found yet, the lookup is tried
        // again next time.
        if (!pagePictures_[i].page) {
            pagePictures_[i].page = Page(form_, pp.page);
            pagePictures_[i].label = FindControl<SkinLabel>(form_, pp.control);
        }
        QWidget* page = pagePictures_[i].page;
        SkinLabel* label = pagePictures_[i].label;
        if (!page || !label) continue;
        // A hidden page drops its picture, so the cache may hold the last reference and
        // TrimPictures below can free it.
        if (page->isHidden()) {
            if (!label->pixmap().isNull()) label->setPixmap(QPixmap());
        } else {
            // With langIndex_ = 2, page 6 gets L2_Back5.
            SetPicture(pp.control, QString("L%1_Back%2").arg(langIndex_).arg(pp.back));
        }
    }
    TrimPictures();
    syncing_ = false;
}

// Only program-driven showing and hiding counts, not spontaneous events from the window system.
// The event is never consumed.
bool Skin::eventFilter(QObject* watched, QEvent* e) {
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && !e->spontaneous()) {
        // A page came up or went away: only the shown pages hold their page picture.
        SyncPagePictures();
    }
    return QObject::eventFilter(watched, e);
}

// A missing control is reported here; a picture that fails has already been reported by Decode.
bool Skin::SetPicture(const QString& controlName, const QString& pictureName) {
    auto* label = FindControl<SkinLabel>(form_, controlName);
    if (!label) {
        ReportError(QString("The window has no picture control \"%1\"").arg(controlName));
        return false;
    }
    return SetPicture(label, pictureName);
}

bool Skin::SetPicture(SkinLabel* label, const QString& pictureName) {
    if (!label) return false;
    QPixmap pixmap = Picture(pictureName);
    // On failure the label keeps its current picture and size.
    if (pixmap.isNull()) return false;
    label->setPixmap(pixmap);
    label->setPictureName(pictureName);
    // The label takes the picture's size, which the layout then uses to place its caption.
    label->resize(pixmap.size());
    return true;
}

// SetFamilyPicture("Img_Main_", "SetS_03") sets Img_Main_1..Img_Main_5.
void Skin::SetFamilyPicture(const QString& prefix, const QString& pictureName) {
    for (int n = 1; n <= 5; ++n) SetPicture(N(prefix, n), pictureName);
}

void Skin::LoadSkinBackground() {
    BeginBatch();
    if (SetPicture("Img_Base_1", "L1_BackGround")) {
        // SetPicture sized the label to the picture, so its size becomes the form's skin size.
        const QSize size = FindControl<SkinLabel>(form_, "Img_Base_1")->size();
        values_.SkinFormWidth = size.width();
        values_.SkinFormHeight = size.height();
    } else {
        // Without a background the window still needs a size to be usable.
        values_.SkinFormWidth = 1030;
        values_.SkinFormHeight = 662;
    }
    const QSize size(values_.SkinFormWidth, values_.SkinFormHeight);
    // The five page covers and the macro cover are sized to the whole skin.
    for (int n = 1; n <= 5; ++n) {
        if (auto* cover = FindControl<QWidget>(form_, N("Disable_All_", n))) cover->resize(size);
    }
    if (auto* cover = FindControl<QWidget>(form_, "Disable_All_4_1")) cover->resize(size);
    EndBatch();
}

void Skin::LoadSkinPictures() {
    BeginBatch();
    // All six background copies show the same picture.
    for (int n = 1; n <= 6; ++n) SetPicture(N("Img_Base_", n), BackgroundName());
    for (const char* f : {"Img_Confirm1_", "Img_Confirm2_", "Img_Confirm3_", "Img_Exit2_"})
        SetFamilyPicture(f, "BtnS_01");
    SetFamilyPicture("Img_Exit1_", "ExitS_01");
    SetFamilyPicture("Img_Main_", "SetS_03");
    SetFamilyPicture("Img_Lang1_", "SetS_03");
    for (const char* f :
         {"Img_Switch_", "Img_Fixed_", "Img_Adv_", "Img_Breath_", "Img_Macro_", "Img_Update_",
          "Img_Engineer_", "Img_Save_", "Img_Load_", "Img_Lang2_", "Img_Lang3_"})
        SetFamilyPicture(f, "SetS_01");
    for (int k = 1; k <= 12; ++k) SetPicture(N("Img_Key", k), "KeyS_01");
    SetPicture("Img_LoadBIN", "KeyS_01");
    SetPicture("Img_Program", "KeyS_01");
    SetPicture("Img_History", "KeyS_01");
    SetPicture("Img_Desktop", "KeyS_01");
    SetFamilyPicture("Img_Web_", "WebS_01");
    for (int i = 1; i <= 8; ++i) SetPicture(N("Img_ComboKey", i), "CbS_D");
    for (int k = 1; k <= 3; ++k) SetPicture(QString("Img_Fire%1Continue").arg(k), "CbS_D");
    for (const char* c : {"Img_Spd1", "Img_DbSpd1", "Img_ScrSpd1"}) SetPicture(c, "Bar1_E");
    for (int n = 1; n <= 8; ++n) SetPicture(QString("Img_DPI%1_1").arg(n), "Bar2_E");
    SetPicture("Img_AIMDPI_1", "Bar2_E");
    for (int n = 1; n <= 8; ++n) SetPicture(N("Img_DPI", n) + "Col", "Col_F");
    for (int k = 1; k <= 10; ++k) SetPicture(N("Img_Col", k), "Col_F");
    SetPicture("Img_Fall1", "Bar1_E");
    SetPicture("LED_DelayTime", "RdS_D");
    SetPicture("LED_NoDelay", "RdS_D");
    SetPicture("LED_RecDelay", "RdS_E");
    SetPicture("Img_New", "MacroS_01");
    SetPicture("Img_Start", "MacroS_01");
    SetPicture("Img_InsertStart", "MacroS_01");
    SetPicture("Img_OK", "MacroBtnS_01");
    SetPicture("Img_Cancel", "MacroBtnS_01");
    SetPicture("Img_P5", "Update");
    SetPicture("Img_Fire1", "Gun1_02");
    for (int k = 2; k <= 7; ++k) SetPicture(N("Img_Fire", k), QString("Gun%1_01").arg(k));
    for (int k = 1; k <= 5; ++k) SetPicture(N("Img_GunMode", k), N("GunMode", k));
    SetPicture("Img_FireSelLeft", "CbS_E");
    SetPicture("Img_FireConfirm", "BtnS_01");
    SetPicture("Img_FireExit", "BtnS_01");
    SetPicture("Img_FireStart", "MacroS_01");
    SetPicture("Img_FireOK", "MacroBtnS_01");
    SetPicture("Img_FireCancel", "MacroBtnS_01");
    for (int k = 1; k <= 3; ++k) SetPicture(N("Img_FireColor", k), "Col_F");
    SetPicture("LED_FireDelayTime", "RdS_D");
    SetPicture("LED_FireNoDelay", "RdS_D");
    SetPicture("LED_FireRecDelay", "RdS_E");
    SetPicture("Img_FireDelay", "InsertDelayBase");
    SetPicture("Img_FireInsert", "InsertDelayBase");

    // Initial states of the marks and bar cells the settings pages draw from the image, so that
    // the pages look complete before the first image is shown.
    for (const char* bar : {"Img_Spd", "Img_DbSpd", "Img_ScrSpd"}) {
        // Cells 2..11 of each bar start empty (Bar1_D); cell 1 took Bar1_E above.
        for (int i = 2; i <= 11; ++i) SetPicture(N(bar, i), "Bar1_D");
    }
    for (int i = 2; i <= 10; ++i) SetPicture(N("Img_Fall", i), "Bar1_D");
    for (int n = 1; n <= 8; ++n) {
        for (int i = 2; i <= 12; ++i) SetPicture(QString("Img_DPI%1_%2").arg(n).arg(i), "Bar2_D");
        // Level 1 starts checked, the others unchecked.
        SetPicture(N("Img_DPI", n), n == 1 ? "CbS_E" : "CbS_D");
    }
    for (int i = 2; i <= 12; ++i) SetPicture(N("Img_AIMDPI_", i), "Bar2_D");
    // Repeat option 4 and LED mode 1 start selected.
    for (int k = 1; k <= 4; ++k) SetPicture(N("Img_Rep", k), k == 4 ? "RdS_E" : "RdS_D");
    for (int k = 1; k <= 6; ++k) SetPicture(N("Img_LED", k), k == 1 ? "RdS_E" : "RdS_D");
    SetPicture("Img_IsControl", "CbS_D");
    SetPicture("Img_IsScreen", "CbS_D");
    SetPicture("LED_InsertRecDelay", "RdS_E");
    SetPicture("LED_InsertDelayTime", "RdS_D");
    SetPicture("LED_InsertNoDelay", "RdS_D");
    SetPicture("Img_InsertBase", "InsertDelayBase");
    SetPicture("Img_SaveMacro", "MacroS_01");
    // The web buttons are placed again now that their pictures have sizes, and then the shown
    // pages get their page pictures.
    PlaceWebButtons();
    SyncPagePictures();
    EndBatch();
}

void Skin::ApplySkin(int langIndex) {
    // Any index outside 1..3 falls back to skin 1.
    if (langIndex < 1 || langIndex > 3) langIndex = 1;
    langIndex_ = langIndex;
    BeginBatch();
    // langIndex_ is set first, so SyncPagePictures loads the new skin's page pictures and
    // TrimPictures drops the other skins' ones.
    for (int n = 1; n <= 6; ++n) SetPicture(N("Img_Base_", n), BackgroundName());
    // The shown pages take this skin's page pictures; the other skins' pictures leave the cache.
    SyncPagePictures();

    // The layout resource and its section share one name, e.g. org2 for skin 2.
    const std::string name = "org" + std::to_string(langIndex);
    auto ini = IniFile::FromResource(name);
    if (!ini) {
        // A missing resource is queued and reported when the batch closes.
        pending_ << QString("Skin layout \"%1\" is missing: %2")
                        .arg(ToQ(name), ToQ(ini.error().message));
    } else {
        ApplyLayout(ini.value(), name);
    }
    EndBatch();
}

void Skin::ApplyLayout(const IniFile& ini, const std::string& section) {
    BeginBatch();
    // An absent section skips the whole layout; otherwise LayoutApplier writes its messages
    // straight into pending_.
    if (!ini.HasSection(section)) {
        pending_ << QString("Skin layout \"%1\" has no section [%2]")
                        .arg(ToQ(ini.ResourceName()), ToQ(section));
    } else {
        LayoutApplier(*this, form_, ini, section, pending_).Apply();
    }
    EndBatch();
}

// Returns every navigation family to the plain picture SetS_01.
void Skin::ButtonTypeB_1IconInit() {
    for (const QString& family : NavigationFamilies())
        SetFamilyPicture("Img_" + family + "_", "SetS_01");
}

void Skin::Btn_Web_0Click() {
    SetFamilyPicture("Img_Web_", "WebS_02");
    // The URL is opened only when WebEnable is set and an opener is installed; the constructor
    // installs one using QDesktopServices.
    if (options_.WebEnable && openUrl) openUrl(QUrl(ToQ(options_.WebUrl)));
}

void Skin::BeginBatch() {
    // Batches nest; only the outermost EndBatch reports.
    ++batch_;
}

void Skin::EndBatch() {
    // ApplySkin opens one batch and ApplyLayout a second: the inner EndBatch brings the count to 1
    // and returns, and the outer one reaches 0 and reports.
    if (--batch_ > 0 || pending_.isEmpty()) return;
    QStringList fresh;
    for (const QString& message : std::as_const(pending_)) {
        // A message reported in any earlier batch is dropped for good; errors_ keeps every
        // distinct message once.
        if (reported_.contains(message)) continue;
        reported_.insert(message);
        errors_ << message;
        fresh << message;
    }
    pending_.clear();
    // onError gets only the new messages, joined by newlines, in one call.
    if (!fresh.isEmpty() && onError) onError(fresh.join('\n'));
}

void Skin::ReportError(const QString& message) {
    pending_ << message;
    // Outside any batch, the message is reported at once through a batch of one.
    if (batch_ == 0) {
        ++batch_;
        EndBatch();
    }
}

bool Skin::CoverVisible(int page) const {
    auto* cover = FindControl<QWidget>(form_, N("Disable_All_", page));
    // isHidden rather than isVisible, so a cover that was not hidden explicitly counts as visible
    // even while its page is hidden.
    return cover && !cover->isHidden();
}

void Skin::MarkCurrentPageFamily() {
    static const char* kFamilies[] = {nullptr,    "Img_Main_",   "Img_Switch_", "Img_Fixed_",
                                      "Img_Adv_", "Img_Breath_", "Img_Macro_",  "Img_Update_"};
    // rb_k marks family k, e.g. rb_3 marks Img_Fixed_; rb_8 or no checked radio marks nothing.
    const int page = CheckedPageState(form_);
    if (page >= 1 && page <= 7) SetFamilyPicture(kFamilies[page], "SetS_03");
}

void Skin::MarkCurrentLanguage() {
    for (int k = 1; k <= 3; ++k) {
        auto* rb = FindControl<QRadioButton>(form_, N("rb_Lang", k));
        // Each checked language radio marks its family; the other families are left as they are.
        if (rb && rb->isChecked()) SetFamilyPicture(QString("Img_Lang%1_").arg(k), "SetS_03");
    }
}

void Skin::InstallPointerHandlers() {
    // Connects one label's entered and left signals to the two handlers. A label not on the form
    // is skipped without a message.
    auto each = [&](const QString& name, auto onEnter, auto onLeave) {
        auto* label = FindControl<SkinLabel>(form_, name);
        if (!label) return;
        connect(label, &SkinLabel::entered, this, onEnter);
        connect(label, &SkinLabel::left, this, onLeave);
    };
    // A: text buttons of the reset and exit families: all five copies change together.
    for (const char* family : {"Confirm1", "Confirm2", "Confirm3", "Exit2"}) {
        const QString prefix = QString("Img_%1_").arg(family);
        for (int n = 1; n <= 5; ++n) {
            each(
                QString("Btn_%1_%2").arg(family).arg(n),
                [this, prefix] { SetFamilyPicture(prefix, "BtnS_02"); },
                [this, prefix] { SetFamilyPicture(prefix, "BtnS_01"); });
        }
    }
    // B: navigation: the hovered copy only; leaving re-marks the current page's family.
    for (const QString& family : NavigationFamilies()) {
        for (int n = 1; n <= 5; ++n) {
            const QString picture = QString("Img_%1_%2").arg(family).arg(n);
            each(
                QString("Btn_%1_%2").arg(family).arg(n),
                [this, picture] { SetPicture(picture, "SetS_02"); },
                [this, picture] {
                    SetPicture(picture, "SetS_01");
                    MarkCurrentPageFamily();
                });
        }
    }
    // C: key labels.
    for (int k = 1; k <= 12; ++k) {
        const QString picture = N("Img_Key", k);
        each(
            N("Key", k), [this, picture] { SetPicture(picture, "KeyS_02"); },
            [this, picture] { SetPicture(picture, "KeyS_01"); });
    }
    // D: language buttons, only while the first page's cover is hidden.
    for (int lang = 1; lang <= 3; ++lang) {
        for (int n = 1; n <= 5; ++n) {
            const QString picture = QString("Img_Lang%1_%2").arg(lang).arg(n);
            each(
                QString("Btn_Lang%1_%2").arg(lang).arg(n),
                [this, picture] {
                    if (!CoverVisible(1)) SetPicture(picture, "SetS_02");
                },
                [this, picture] {
                    if (CoverVisible(1)) return;
                    SetPicture(picture, "SetS_01");
                    // After the plain picture, the checked language's family is marked again.
                    MarkCurrentLanguage();
                });
        }
    }
    // E: update page buttons.
    for (const char* name : {"Program", "LoadBIN", "History", "Desktop"}) {
        const QString picture = QString("Img_%1").arg(name);
        each(
            QString("Btn_%1").arg(name), [this, picture] { SetPicture(picture, "KeyS_02"); },
            [this, picture] { SetPicture(picture, "KeyS_01"); });
    }
    // F: the macro save button.
    each(
        "Btn_SaveMacro", [this] { SetPicture("Img_SaveMacro", "MacroS_02"); },
        [this] { SetPicture("Img_SaveMacro", "MacroS_01"); });
    // G: OK and Cancel of the insert boxes.
    for (const char* name : {"OK", "Cancel", "FireOK", "FireCancel"}) {
        const QString picture = QString("Img_%1").arg(name);
        each(
            QString("Btn_%1").arg(name), [this, picture] { SetPicture(picture, "MacroBtnS_02"); },
            [this, picture] { SetPicture(picture, "MacroBtnS_01"); });
    }
    // H: text buttons: white on the selection colour while hovered.
    for (const QString& name : TextButtons()) {
        auto* label = FindControl<SkinLabel>(form_, name);
        if (!label) continue;
        connect(label, &SkinLabel::entered, this, [label] {
            SetTextColour(label, Qt::white);
            // The hover background is the label's own palette Highlight colour.
            SetBackground(label, label->palette().color(QPalette::Highlight));
        });
        connect(label, &SkinLabel::left, this, [this, label] {
            // Leaving sets the macro button colours, whatever colours the label had before.
            SetTextColour(label, values_.MacroButtonFont);
            SetBackground(label, values_.MacroButtonBack);
        });
    }
    // I: the close cross.
    for (int n = 1; n <= 5; ++n) {
        each(
            N("Btn_Exit1_", n), [this] { SetFamilyPicture("Img_Exit1_", "ExitS_02"); },
            [this] { SetFamilyPicture("Img_Exit1_", "ExitS_01"); });
    }
    // Web button.
    for (int n = 1; n <= 5; ++n) {
        each(
            N("Btn_Web_", n), [this] { SetFamilyPicture("Img_Web_", "WebS_03"); },
            [this] { SetFamilyPicture("Img_Web_", "WebS_01"); });
        // Clicking any web copy runs Btn_Web_0Click.
        if (auto* label = FindControl<SkinLabel>(form_, N("Btn_Web_", n)))
            connect(label, &SkinLabel::clicked, this, &Skin::Btn_Web_0Click);
    }
    // Buttons that have no hover handler of their own get the same swaps as their kind, and
    // every picture button shows its pressed picture while the mouse button is held on it.
    struct Pressable {
        QString label;
        QString picture;
        QString kind;  // picture stem: "BtnS", "MacroS", "MacroBtnS", "ExitS"
        bool hover;
    };
    // hover is false for the labels that already got hover handlers in groups F and G.
    QList<Pressable> pressables = {
        {"Btn_New", "Img_New", "MacroS", true},
        {"Btn_Start", "Img_Start", "MacroS", true},
        {"Btn_InsertStart", "Img_InsertStart", "MacroS", true},
        {"Btn_FireStart", "Img_FireStart", "MacroS", true},
        {"Btn_SaveMacro", "Img_SaveMacro", "MacroS", false},
        {"Btn_FireConfirm", "Img_FireConfirm", "BtnS", true},
        {"Btn_FireExit", "Img_FireExit", "BtnS", true},
        {"Btn_OK", "Img_OK", "MacroBtnS", false},
        {"Btn_Cancel", "Img_Cancel", "MacroBtnS", false},
        {"Btn_FireOK", "Img_FireOK", "MacroBtnS", false},
        {"Btn_FireCancel", "Img_FireCancel", "MacroBtnS", false},
    };
    // All five copies of the text-button and close families get press handling; their hover comes
    // from groups A and I.
    for (int n = 1; n <= 5; ++n) {
        for (const char* family : {"Confirm1", "Confirm2", "Confirm3", "Exit2"})
            pressables.append({QString("Btn_%1_%2").arg(family).arg(n),
                               QString("Img_%1_%2").arg(family).arg(n), "BtnS", false});
        pressables.append({N("Btn_Exit1_", n), N("Img_Exit1_", n), "ExitS", false});
    }
    for (const Pressable& p : pressables) {
        auto* label = FindControl<SkinLabel>(form_, p.label);
        // A label not on the form is skipped, so its picture gets no handlers.
        if (!label) continue;
        const QString picture = p.picture;
        const QString kind = p.kind;
        if (p.hover) {
            each(
                p.label, [this, picture, kind] { SetPicture(picture, kind + "_02"); },
                [this, picture, kind] { SetPicture(picture, kind + "_01"); });
        }
        // Pressing shows <kind>_03, e.g. MacroS_03.
        connect(label, &SkinLabel::pressed, this,
                [this, picture, kind] { SetPicture(picture, kind + "_03"); });
        connect(label, &SkinLabel::released, this, [this, label, picture, kind] {
            // On release the hover picture _02 comes back if the pointer is still on the label,
            // else the plain _01.
            SetPicture(picture, kind + (label->isHovered() ? "_02" : "_01"));
        });
    }
}

QBitmap KeyColourShape(const QImage& picture) {
    // ARGB32 holds straight (not premultiplied) colours, so the maroon test sees the stored red
    // value.
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(img.size(), QImage::Format_MonoLSB);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));  // 0: outside the shape
    mask.setColor(1, qRgb(0, 0, 0));        // 1: inside
    // Every pixel starts outside the shape.
    mask.fill(0);
    for (int y = 0; y < img.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* dst = mask.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = src[x];
            const bool maroon = qRed(c) == 128 && qGreen(c) == 0 && qBlue(c) == 0;
            // Pixel x sets bit x & 7 of byte x >> 3 (MonoLSB), so x = 10 sets bit 2 of byte 1.
            // Fully transparent and exact maroon pixels stay outside.
            if (qAlpha(c) != 0 && !maroon) dst[x >> 3] |= static_cast<uchar>(1u << (x & 7));
        }
    }
    // Pixels with index 1, the black colour, form the shape in the bitmap.
    return QBitmap::fromImage(mask);
}

}  // namespace tkmv
