// The engineer page is laid out by Qt layouts rather than by the skin: no skin layout places it.
#include "engineer/ui/engineer_page.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <tuple>
#include <utility>
#include <vector>

#include "skin/ui/control_names.h"
#include "skin/ui/page_builder.h"

namespace tkmv {

using build::N;

namespace {

// The box is made a child of `parent` at once, so it has an owner before any layout takes it.
QGroupBox* Group(QWidget* parent, const QString& name, const QString& title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

// A combo box that shows each of its items whole: closed it is at least as wide as its widest
// item (in the font and captions it has now), and its open list at least as wide as its widest
// row with the scroll bar beside it.
class WholeItemsComboBox : public QComboBox {
  public:
    // AdjustToContents makes sizeHint follow the widest item as captions change after the page is
    // built.
    WholeItemsComboBox() { setSizeAdjustPolicy(QComboBox::AdjustToContents); }

    // The size hint follows the items as they change (their captions are set after the page is
    // built); the layout may not squeeze the box below it.
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Widened on every opening, because items and captions can change after the page is built. The
    // scroll bar's width counts only when there are more items than maxVisibleItems, i.e. when the
    // list will scroll, and the frame counts on both sides.
    void showPopup() override {
        QAbstractItemView* list = view();
        const int scrollBar =
            count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
        list->setMinimumWidth(list->sizeHintForColumn(0) + scrollBar + 2 * list->frameWidth());
        QComboBox::showPopup();
    }
};

// Made without a parent; the layout it is added to reparents it to that layout's widget.
QComboBox* NamedCombo(const QString& name, const QStringList& items = {}) {
    auto* c = new WholeItemsComboBox;
    c->setObjectName(name);
    c->addItems(items);
    return c;
}
// A maxLength of 0 or less keeps the line edit's default limit.
QLineEdit* NamedEdit(const QString& name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}
// The label's object name and text are set separately, so the caption text can be replaced later
// without renaming the label.
QLabel* Caption(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
// A named, captioned button owned by `parent`; the caller decides which layout places it.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// The captions the option boxes were designed with; a register edit is captioned by its name.
QString DesignedCaption(const QString& control) {
    // Names missing here (cb_RepRate, cb_SensorRotation, the sensor register edits) fall through
    // to the caption made from the name below.
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"cb_ICType", "IC Type:"},
        {"cb_SensorEnhance", "Sensor enhance:"},
        {"cb_Package", "LED Type:"},
        {"cb_KbdType", "KeyMatrix Type:"},
        {"cb_CPIIndication", "CPI Indication:"},
        {"cb_CPISet", "CPI Set:"},
        {"cb_CPILevel", "CPI Level:"},
        {"cb_CPIPrescaleSel", "CPI Pre-scale Sel:"},
        {"cb_FireKeyFreq", "Fire Key Freq:"},
        {"cb_FireKeyCount", "Fire Key Count:"},
        {"cb_LEDCtrl0", "LED ctrl0:"},
        {"cb_LEDCtrl1", "LED ctrl1:"},
        {"cb_LEDModeFuse", "LED Mode:"},
        {"cb_ComboKeyTime", "Combo Key Time:"},
        {"cb_USBCDR", "USB CDR Sel:"},
        {"cb_SensorSleep", "Sensor Sleep:"},
        {"cb_LEDPower", "Usb Msc Mode:"},
        {"cb_EFTrelyNAK", "EFT-rely NAK:"},
        {"cb_EFTrelug", "EFT-relug:"},
        {"cb_KeepProfileInfo", "Keep profile Info:"},
        {"cb_ProfileLEDFlash", "Profile LED Flash:"},
        {"edt_LEDInit0", "LED Init0:"},
        {"edt_LEDInit1", "LED Init1:"},
    };
    for (const auto& [name, caption] : kCaptions) {
        if (control == QLatin1String(name)) return QString::fromLatin1(caption);
    }
    // Example: "edt_Avg_lb_lq" becomes "Avg_lb_lq:"; only one of the three prefixes is removed,
    // and only at the start.
    QString caption = control;
    caption.remove(QRegularExpression("^(cb_|edt_|btn_)"));
    return caption + ":";
}

// Adds caption + control rows to a grid in `columns` pairs per row; returns the controls made.
template <typename F>
auto Rows(QGridLayout* grid, const QStringList& names, int columns, F make, int firstRow = 0) {
    // The vector holds whatever `make` returns, so callers get QComboBox* or QLineEdit* back
    // without casts.
    std::vector<decltype(make(QString()))> made;
    for (int i = 0; i < names.size(); ++i) {
        // Example: with 4 columns, i = 5 lands in row firstRow + 1, label in column 2 and control
        // in column 3. Each control sits just right of its label, which LabelLeftOf later relies
        // on.
        const int row = firstRow + i / columns;
        const int col = (i % columns) * 2;
        QString caption = names[i];
        caption.remove(QRegularExpression("^(cb_|edt_|btn_)"));
        auto* label = new QLabel(DesignedCaption(names[i]));
        // The label is named after the control without its prefix, e.g. "lbl_ICType", while its
        // text comes from DesignedCaption.
        label->setObjectName("lbl_" + caption);
        grid->addWidget(label, row, col);
        made.push_back(make(names[i]));
        grid->addWidget(made.back(), row, col + 1);
    }
    return made;
}

// Rows of combo boxes stored into the members named beside them.
template <typename C>
void ComboRows(QGridLayout* grid, C& controls,
               const std::vector<std::pair<QComboBox * C::*, const char*>>& rows,
               int firstRow = 0) {
    // One pair per row; made[i] is stored into the member rows[i].first, so `rows` and `made`
    // share their order.
    QStringList names;
    for (const auto& row : rows) names << row.second;
    const auto made = Rows(
        grid, names, 1, [](const QString& n) { return NamedCombo(n); }, firstRow);
    for (std::size_t i = 0; i < rows.size(); ++i) controls.*rows[i].first = made[i];
}

// ---------------------------------------------------------------------------------------------
// Names for assistive technology. Most edits and combo boxes have their caption just left of them
// in their grid row: that label becomes their buddy, and Qt names them from it. The controls below
// have no such caption (or share it with others of the row); %L is the caption nearest to their
// left in the row (without its colon), %1 the pattern's first capture.

struct ControlName {
    const char* pattern;
    const char* name;
};
// Checked in order, and the first match names the control. Example: edt_CPI3G sits in the colour
// grid's row whose nearest label to the left reads "CPI 3:", giving "CPI 3 green". Similarly
// edt_XOffset10 gives "Adjust XY 10: X".
constexpr ControlName kControlNames[] = {
    {"^edt_(?:CPI|Col)\\d+R$", "%L red"},
    {"^edt_(?:CPI|Col)\\d+G$", "%L green"},
    {"^edt_(?:CPI|Col)\\d+B$", "%L blue"},
    {"^edt_Fire\\d+Time$", "%L time"},
    {"^cb_Fire\\d+Continue$", "%L continuous"},
    {"^edt_XOffset(\\d+)$", "Adjust XY %1: X"},
    {"^edt_YOffset(\\d+)$", "Adjust XY %1: Y"},
    {"^cb_Mode(\\d)$", "Effect %1 enabled"},
    {"^cb_ChangeLEDModeFun$", "Change LED mode function"},
    {"^cb_ChangeFireFun$", "Change fire function"},
    {"^cb_IsGunFireMode$", "Gun fire mode"},
    {"^LB_ScriptName$", "Script names"},
    {"^edt_PatCodeCk$", "Patch code checksum"},
    {"^edt_VendorID_Rd$", "Vendor ID read from the mouse"},
    {"^edt_ProductID_Rd$", "Product ID read from the mouse"},
    {"^Pg_Parameter$", "Parameters"},
    {"^qt_tabwidget_tabbar$", "Parameter pages"},
};

QString CaptionText(const QLabel& label) {
    // simplified() collapses inner whitespace; one trailing colon goes, so "CPI Pre-scale Sel:"
    // gives "CPI Pre-scale Sel".
    QString t = label.text().simplified();
    if (t.endsWith(QLatin1Char(':'))) t.chop(1);
    return t;
}

// The label nearest to the left of `w` in its grid row, and whether it is the cell just left.
std::pair<QLabel*, bool> LabelLeftOf(QWidget& w) {
    // Only a grid set directly on the control's parent widget counts; a control in a box layout,
    // such as the patch checksum edit, finds no label.
    QWidget* parent = w.parentWidget();
    auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    if (!grid) return {nullptr, false};
    const int at = grid->indexOf(&w);
    if (at < 0) return {nullptr, false};
    int row = 0, col = 0, rowSpan = 0, colSpan = 0;
    grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
    // Scans leftwards from the next column in the control's top row: the first label wins, and it
    // is "beside" only if it sits in column col - 1.
    for (int c = col - 1; c >= 0; --c) {
        QLayoutItem* item = grid->itemAtPosition(row, c);
        if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
            return {label, c == col - 1};
    }
    return {nullptr, false};
}

// The table comes first. Otherwise an edit or combo box with a label directly beside it gets that
// label as buddy, so the name comes from the caption. Any other control (a check box, list or tab)
// gets the caption as its accessible name.
void NameControl(QWidget& w) {
    const QString objectName = w.objectName();
    for (const ControlName& n : kControlNames) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(n.pattern)).match(objectName);
        if (!m.hasMatch()) continue;
        QString name = QString::fromLatin1(n.name);
        name.replace(QLatin1String("%1"), m.captured(1));
        if (name.contains(QLatin1String("%L"))) {
            const QLabel* label = LabelLeftOf(w).first;
            name.replace(QLatin1String("%L"), label ? CaptionText(*label) : QString());
        }
        w.setAccessibleName(name.simplified());
        return;
    }
    const auto [label, beside] = LabelLeftOf(w);
    if (!label || !beside) return;
    if (qobject_cast<QLineEdit*>(&w) || qobject_cast<QComboBox*>(&w)) {
        // A label that already has a buddy keeps it, so the first control found beside it claims
        // it.
        if (!label->buddy()) label->setBuddy(&w);
    } else {
        w.setAccessibleName(CaptionText(*label));
    }
}

// findChildren walks all descendants, tab sheets included. It must run after every tab is built,
// because the naming reads each control's grid position.
void NameControls(QWidget* page) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Controls already named, by the table or by hand, are not named again.
        if (!w->accessibleName().isEmpty()) continue;
        // Buttons and boxes with a text of their own are named by it.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QCheckBox*>(w) || qobject_cast<QListWidget*>(w) ||
            qobject_cast<QTabWidget*>(w) || qobject_cast<QTabBar*>(w))
            NameControl(*w);
    }
}

// Three profile groups of twelve key buttons, the combo-key group, the Gun (SOS) group and Adjust
// XY sit side by side in the tab's grid, each spanning two rows.
void BuildGunTab(QTabWidget* tabs, EngineerGunTabControls& c) {
    auto* gun = new QWidget;
    gun->setObjectName("ts_Gun");
    c.sheet = gun;
    auto* gunGrid = new QGridLayout(gun);
    for (int p = 1; p <= 3; ++p) {
        auto* g = Group(gun, N("gbProfile", p), QString("Profile %1").arg(p));
        c.profileGroups[p - 1] = g;
        auto* grid = new QGridLayout(g);
        for (int k = 1; k <= 12; ++k) {
            // The profile digit followed by the key as two digits: profile 2, key 5 gives "205",
            // so button btn_Key205.
            const QString id = QString("%1%2").arg(p).arg(k, 2, 10, QChar('0'));
            auto* label = new QLabel(QString("Key%1:").arg(k), g);
            label->setObjectName("lbl_Key" + id);
            auto* button = new QPushButton(g);
            button->setObjectName("btn_Key" + id);
            button->setMinimumWidth(110);
            grid->addWidget(label, k - 1, 0);
            grid->addWidget(button, k - 1, 1);
            // Flattened index (p-1)*12 + k-1: profile 3, key 12 is entry 35, the last of 36.
            c.profileKeyLabels[(p - 1) * 12 + k - 1] = label;
            c.profileKeys[(p - 1) * 12 + k - 1] = button;
        }
        gunGrid->addWidget(g, 0, p - 1, 2, 1);
    }
    {
        auto* g = Group(gun, "gbComboKey", "Combo Key");
        c.comboKeyGroup = g;
        auto* grid = new QGridLayout(g);
        for (int j = 1; j <= 9; ++j) {
            auto* button = new QPushButton(g);
            // Three-digit numbers: btn_ComboKey001 to btn_ComboKey009.
            button->setObjectName(QString("btn_ComboKey%1").arg(j, 3, 10, QChar('0')));
            grid->addWidget(new QLabel(QString("Combo%1:").arg(j), g), j - 1, 0);
            grid->addWidget(button, j - 1, 1);
            c.comboKeys[j - 1] = button;
        }
        // Every combo box of this group offers the same nine entries.
        const QStringList masks = {"0x00", "0x01", "0x02", "0x04", "0x08",
                                   "0x10", "0x20", "0x40", "0x80"};
        using G = EngineerGunTabControls;
        const std::pair<QComboBox * G::*, const char*> combos[] = {
            {&G::midCom, "cb_MidCom"},         {&G::backCom, "cb_BackCom"},
            {&G::forwardCom, "cb_ForwardCom"}, {&G::cpiCom, "cb_CPICom"},
            {&G::cpiiCom, "cb_CPIICom"},       {&G::cpidCom, "cb_CPIDCom"},
            {&G::gunCom, "cb_GunCom"}};
        // These rows start at 9, below the nine combo-key rows 0..8.
        int row = 9;
        for (const auto& [member, name] : combos) {
            // Caption from the name without "cb_": "cb_MidCom" gives "MidCom:".
            grid->addWidget(new QLabel(QString(name).mid(3) + ":", g), row, 0);
            c.*member = NamedCombo(name, masks);
            grid->addWidget(c.*member, row, 1);
            ++row;
        }
        gunGrid->addWidget(g, 0, 3, 2, 1);
    }
    {
        auto* g = Group(gun, "gbSOS", "Gun");
        c.sosGroup = g;
        auto* grid = new QGridLayout(g);
        // These two boxes and the check box span both columns without a caption, so kControlNames
        // supplies their names.
        c.changeLedModeFun = NamedCombo("cb_ChangeLEDModeFun");
        grid->addWidget(c.changeLedModeFun, 0, 0, 1, 2);
        c.changeFireFun = NamedCombo("cb_ChangeFireFun");
        grid->addWidget(c.changeFireFun, 1, 0, 1, 2);
        auto* gunMode = new QCheckBox(g);
        gunMode->setObjectName("cb_IsGunFireMode");
        c.isGunFireMode = gunMode;
        grid->addWidget(gunMode, 2, 0, 1, 2);
        using G = EngineerGunTabControls;
        // The five SOS rows take rows 3..7, below the three controls above; the script list then
        // takes row 8 and the buttons row 9.
        ComboRows<G>(grid, c,
                     {{&G::sosType, "cb_SOSType"},
                      {&G::sosNumber, "cb_SOSNumber"},
                      {&G::sosStartIndex, "cb_SOSStartIndex"},
                      {&G::sosColor, "cb_SOSColor"},
                      {&G::sosLb, "cb_SOSLB"}},
                     3);
        auto* names = new QListWidget(g);
        names->setObjectName("LB_ScriptName");
        c.scriptNameList = names;
        grid->addWidget(names, 8, 0, 1, 2);
        c.addScript = NamedButton("btn_AddScript", "Add", g);
        c.delScript = NamedButton("btn_DelScript", "Delete", g);
        grid->addWidget(c.addScript, 9, 0);
        grid->addWidget(c.delScript, 9, 1);
        // The OffSet edit sits directly right of this label in row 10, so the label becomes its
        // buddy.
        grid->addWidget(new QLabel("OffSet:", g), 10, 0);
        c.offSet = NamedEdit("edt_OffSet", 2);
        grid->addWidget(c.offSet, 10, 1);
        gunGrid->addWidget(g, 0, 4, 2, 1);
    }
    {
        auto* g = Group(gun, "gbAdjustXY", "Adjust XY");
        c.adjustXYGroup = g;
        auto* grid = new QGridLayout(g);
        // Each row is captioned with its number only; the X and Y edits are named by the table
        // ("Adjust XY 3: X") rather than from that caption.
        for (int n = 1; n <= 10; ++n) {
            grid->addWidget(new QLabel(QString("%1:").arg(n), g), n - 1, 0);
            c.xOffsets[n - 1] = NamedEdit(N("edt_XOffset", n), 4);
            grid->addWidget(c.xOffsets[n - 1], n - 1, 1);
            c.yOffsets[n - 1] = NamedEdit(N("edt_YOffset", n), 4);
            grid->addWidget(c.yOffsets[n - 1], n - 1, 2);
        }
        gunGrid->addWidget(g, 0, 5, 2, 1);
    }
    tabs->addTab(gun, "Gun Confirm");
}

// Five option groups fill row 0. The register grid takes row 1, columns 0..3, and Patch Code takes
// row 2 below it. LED Init and XData Read/Write are stacked in column 4 across rows 1–2.
void BuildAdvancedTab(QTabWidget* tabs, EngineerAdvancedTabControls& c) {
    using A = EngineerAdvancedTabControls;
    auto* eng = new QWidget;
    eng->setObjectName("ts_Engineer");
    c.sheet = eng;
    auto* engGrid = new QGridLayout(eng);
    struct OptionGroup {
        const char* name;
        const char* title;
        QGroupBox* A::*group;
        std::vector<std::pair<QComboBox * A::*, const char*>> combos;
    };
    // Each group's combos are listed in the order their rows appear.
    const OptionGroup options[] = {
        {"gbOption0",
         "Option 0 (0x70E0)",
         &A::option0Group,
         {{&A::icType, "cb_ICType"}, {&A::sensorEnhance, "cb_SensorEnhance"}}},
        {"gbOption4",
         "Option 4 (0x70E4)",
         &A::option4Group,
         {{&A::package, "cb_Package"},
          {&A::kbdType, "cb_KbdType"},
          {&A::cpiIndication, "cb_CPIIndication"},
          {&A::cpiSet, "cb_CPISet"},
          {&A::cpiLevel, "cb_CPILevel"}}},
        {"gbOption5",
         "Option 5 (0x70E5)",
         &A::option5Group,
         {{&A::cpiPrescaleSel, "cb_CPIPrescaleSel"},
          {&A::fireKeyFreq, "cb_FireKeyFreq"},
          {&A::fireKeyCount, "cb_FireKeyCount"}}},
        {"gbOption6",
         "Option 6 (0x70E6)",
         &A::option6Group,
         {{&A::ledCtrl0, "cb_LEDCtrl0"},
          {&A::ledCtrl1, "cb_LEDCtrl1"},
          {&A::ledModeFuse, "cb_LEDModeFuse"},
          {&A::comboKeyTime, "cb_ComboKeyTime"},
          {&A::usbCdr, "cb_USBCDR"},
          {&A::sensorSleep, "cb_SensorSleep"},
          {&A::ledPower, "cb_LEDPower"}}},
        {"gbOption7",
         "Option 7 (0x70E7)",
         &A::option7Group,
         {{&A::eftRelyNak, "cb_EFTrelyNAK"},
          {&A::eftRelug, "cb_EFTrelug"},
          {&A::keepProfileInfo, "cb_KeepProfileInfo"},
          {&A::profileLedFlash, "cb_ProfileLEDFlash"}}},
    };
    // Five option groups share the row: narrower margins leave their boxes the room to show
    // their longest items ("1000,2400,3200,6000") within the page's width.
    engGrid->setHorizontalSpacing(4);
    engGrid->setVerticalSpacing(4);
    int col = 0;
    for (const OptionGroup& o : options) {
        auto* g = Group(eng, o.name, o.title);
        c.*o.group = g;
        auto* grid = new QGridLayout(g);
        // Tighter than the default, so five groups fit side by side.
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setVerticalSpacing(2);
        ComboRows<A>(grid, c, o.combos);
        engGrid->addWidget(g, 0, col++);
    }
    {
        auto* g = Group(eng, "gbXData", "XData");
        c.xDataGroup = g;
        auto* grid = new QGridLayout(g);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(2);
        // Four register pairs per row; two hex digits per edit match EditRegister's clamp to FF.
        const auto registers =
            Rows(grid, SensorRegisterEdits(), 4, [](const QString& n) { return NamedEdit(n, 2); });
        // Copied up to the shorter of the two lengths, so a list of another length neither
        // overruns sensorRegisters nor is read past its end.
        for (std::size_t i = 0; i < registers.size() && i < c.sensorRegisters.size(); ++i)
            c.sensorRegisters[i] = registers[i];
        engGrid->addWidget(g, 1, 0, 1, 4);
        // LED Init and XData Read/Write share the last column beside XData and Patch Code, so
        // that the rows of XData keep the height of their edits.
        auto* side = new QVBoxLayout;
        engGrid->addLayout(side, 1, 4, 2, 1);
        auto* led = Group(eng, "gbLEDInit", "LED Init");
        c.ledInitGroup = led;
        auto* ledGrid = new QGridLayout(led);
        // DesignedCaption gives them "LED Init0:" and "LED Init1:", and Rows names the labels
        // lbl_LEDInit0 and lbl_LEDInit1.
        const auto inits = Rows(ledGrid, {"edt_LEDInit0", "edt_LEDInit1"}, 1,
                                [](const QString& n) { return NamedEdit(n, 2); });
        c.ledInits = {inits[0], inits[1]};
        side->addWidget(led);
        auto* x = Group(eng, "gbXDataRW", "XData Read/Write");
        c.xDataRWGroup = x;
        auto* xGrid = new QGridLayout(x);
        auto* addr = NamedEdit("edt_XDataAddr", 4);
        // The default address is the first address of the XDATA preset.
        addr->setText("7241");
        c.xDataAddr = addr;
        xGrid->addWidget(new QLabel("Address:", x), 0, 0);
        xGrid->addWidget(addr, 0, 1);
        xGrid->addWidget(new QLabel("Value:", x), 1, 0);
        // Two digits, matching WriteXData's limit for the value.
        c.xDataValue = NamedEdit("edt_XDataValue", 2);
        xGrid->addWidget(c.xDataValue, 1, 1);
        const std::tuple<QPushButton * A::*, const char*, const char*> buttons[] = {
            {&A::xDataRead, "btn_XDataRead", "Read"},
            {&A::xDataWrite, "btn_XDataWrite", "Write"},
            {&A::changeXData, "btn_ChangeXData", "Changed XData"}};
        for (const auto& [member, name, text] : buttons) {
            c.*member = NamedButton(name, text, x);
            xGrid->addWidget(c.*member);
        }
        side->addWidget(x);
        auto* patch = Group(eng, "gbPatchCode", "Patch Code");
        c.patchCodeGroup = patch;
        auto* patchGrid = new QHBoxLayout(patch);
        patchGrid->setContentsMargins(6, 4, 6, 4);
        auto* sumCaption = new QLabel("Patch Code Checksum: ", patch);
        sumCaption->setObjectName("lbl_PatCodeCk");
        c.patCodeCkLabel = sumCaption;
        auto* hex = new QLabel("0x", patch);
        hex->setObjectName("lbl_Hex140");
        c.hex140Label = hex;
        auto* sum = NamedEdit("edt_PatCodeCk", 4);
        // Display only: it shows View's patchChecksum. Being in a box layout, it is named by
        // kControlNames.
        sum->setEnabled(false);
        c.patCodeCk = sum;
        patchGrid->addWidget(sumCaption);
        patchGrid->addWidget(hex);
        patchGrid->addWidget(sum);
        patchGrid->addStretch(1);
        engGrid->addWidget(patch, 2, 0, 1, 4);
        // The room left over goes to the rows of XData, not to the one line of Patch Code.
        engGrid->setRowStretch(1, 1);
    }
    tabs->addTab(eng, "Advanced");
}

RgbEdits ColourEdits(const QString& stem) {
    return {NamedEdit(stem + "R", 3), NamedEdit(stem + "G", 3), NamedEdit(stem + "B", 3)};
}

// CPI takes column 0, with its colour group below. Light and LED Color take columns 1 and 2 over
// all three rows, and column 3 stacks Fire Key, Report Rate and the USB identity.
void BuildOperatorTab(QTabWidget* tabs, EngineerOperatorTabControls& c) {
    using O = EngineerOperatorTabControls;
    auto* op = new QWidget;
    op->setObjectName("ts_Operator");
    c.sheet = op;
    auto* opGrid = new QGridLayout(op);
    const QStringList cpiValues = {"200",  "400",  "600",  "800",  "1000", "1200",
                                   "1600", "2000", "2400", "3200", "4800", "6400"};
    {
        auto* g = Group(op, "gbCPI", "CPI");
        c.cpiGroup = g;
        auto* grid = new QGridLayout(g);
        grid->addWidget(Caption("lbl_CPISteps", "CPI Steps:", g), 0, 0);
        c.cpiSteps = NamedCombo("cb_CPISteps", {"1", "2", "3", "4", "5", "6", "7", "8"});
        grid->addWidget(c.cpiSteps, 0, 1);
        grid->addWidget(Caption("lbl_CurrentCPI", "Current CPI:", g), 0, 2);
        c.currentCpi = NamedCombo("cb_CurrentCPI");
        grid->addWidget(c.currentCpi, 0, 3);
        // The levels' values here, their colours (red, green, blue) in the group below.
        auto* cpiColour = Group(op, "gbCPIColor", "CPI Color");
        c.cpiColorGroup = cpiColour;
        auto* colourGrid = new QGridLayout(cpiColour);
        for (int n = 1; n <= 8; ++n) {
            // The level captions belong to the CPI group, and the colour captions below to the
            // colour group; each grid has its own label beside its controls.
            auto* label = Caption(N("lbl_CPI", n), QString("CPI %1:").arg(n), g);
            c.cpiLabels[n - 1] = label;
            grid->addWidget(label, n, 0);
            c.cpis[n - 1] = NamedCombo(N("cb_CPI", n), cpiValues);
            grid->addWidget(c.cpis[n - 1], n, 1, 1, 3);
            const RgbEdits colour = ColourEdits(N("edt_CPI", n));
            c.cpiColors[n - 1] = colour;
            // Two levels per row, four columns each: level 5 goes to row 2, column 0, and level 6
            // to row 2, column 4.
            const int row = (n - 1) / 2, col = (n - 1) % 2 * 4;
            colourGrid->addWidget(Caption(N("lbl_CPIColor", n), QString("CPI %1:").arg(n),
                                          cpiColour),
                                  row, col);
            colourGrid->addWidget(colour.r, row, col + 1);
            colourGrid->addWidget(colour.g, row, col + 2);
            colourGrid->addWidget(colour.b, row, col + 3);
        }
        grid->addWidget(Caption("lbl_AIM", "AIM Key CPI:", g), 9, 0);
        c.aim = NamedCombo("cb_AIM", cpiValues);
        grid->addWidget(c.aim, 9, 1, 1, 3);
        // The empty row 10 takes the spare height, keeping the rows above together.
        grid->setRowStretch(10, 1);
        opGrid->addWidget(g, 0, 0, 2, 1);
        opGrid->addWidget(cpiColour, 2, 0);
    }
    {
        auto* g = Group(op, "gbLight", "Light");
        c.lightGroup = g;
        auto* grid = new QGridLayout(g);
        // Nineteen rows in the page's height: close together, each keeps its box's height.
        grid->setVerticalSpacing(2);
        auto* typeLabel = new QLabel("LED Type:", g);
        typeLabel->setObjectName("lbl_LEDMode");
        c.ledModeLabel = typeLabel;
        grid->addWidget(typeLabel, 0, 0);
        c.ledMode = NamedCombo("cb_LEDMode", {"RGB", "Sync", "NT"});
        grid->addWidget(c.ledMode, 0, 1);
        grid->addWidget(Caption("lbl_LEDNum", "LED Number:", g), 1, 0);
        c.ledNum = NamedCombo("cb_LEDNum", {"1", "2", "3", "4", "5", "6", "7", "8"});
        grid->addWidget(c.ledNum, 1, 1);
        grid->addWidget(Caption("lbl_BreMode", "LED Mode:", g), 2, 0);
        c.breMode = NamedCombo("cb_BreMode");
        grid->addWidget(c.breMode, 2, 1);
        // Modes 0..5 fill rows 3..5, two per row, with no caption; kControlNames names them
        // "Effect m enabled".
        for (int m = 0; m <= 5; ++m) {
            auto* box = new QCheckBox(g);
            box->setObjectName(N("cb_Mode", m));
            c.modes[m] = box;
            grid->addWidget(box, 3 + m / 2, m % 2);
        }
        int row = 6;
        const std::tuple<QLineEdit * O::*, const char*, const char*> breathing[] = {
            {&O::lower, "edt_Lower", "LED Lower:"},
            {&O::upper, "edt_Upper", "LED Upper:"},
            {&O::lowerTime, "edt_LowerTime", "Lower Delay:"},
            {&O::upperTime, "edt_UpperTime", "Upper Delay:"},
            {&O::stepTime, "edt_StepTime", "Step Delay:"}};
        for (const auto& [member, name, caption] : breathing) {
            // Label name from the edit name without "edt_": "edt_Lower" gives "lbl_Lower".
            grid->addWidget(Caption("lbl_" + QString(name).mid(4), caption, g), row, 0);
            c.*member = NamedEdit(name, 5);
            grid->addWidget(c.*member, row++, 1);
        }
        grid->addWidget(Caption("lbl_BtnEFT", "Button Effect Switch:", g), row, 0);
        c.btnEft = NamedCombo("cb_BtnEFT", {"Off", "On"});
        grid->addWidget(c.btnEft, row++, 1);
        grid->addWidget(Caption("lbl_Profile", "Current Profile:", g), row, 0);
        c.profile = NamedCombo("cb_Profile", {"Office", "Gaming", "Third"});
        grid->addWidget(c.profile, row++, 1);
        // Eleven entries (Color 1..10 and Fixed Color) shared by the current-profile box and the
        // three profile boxes.
        QStringList colours;
        for (int i = 1; i <= 10; ++i) colours << QString("Color %1").arg(i);
        colours << "Fixed Color";
        grid->addWidget(Caption("lbl_ProfileColor", "Current Profile Color:", g), row, 0);
        c.profileColor = NamedCombo("cb_ProfileColor", colours);
        grid->addWidget(c.profileColor, row++, 1);
        for (int p = 1; p <= 3; ++p) {
            grid->addWidget(Caption(N("lbl_Profile", p) + "Color", QString("Profile %1 Color:").arg(p), g),
                            row, 0);
            c.profileColors[p - 1] = NamedCombo(N("cb_Profile", p) + "Color", colours);
            grid->addWidget(c.profileColors[p - 1], row++, 1);
        }
        const std::pair<QComboBox * O::*, const char*> flags[] = {
            {&O::rtz, "cb_RTZ"}, {&O::axy, "cb_AXY"}, {&O::cc, "cb_CC"}};
        for (const auto& [member, name] : flags) {
            // "cb_RTZ" gives "RTZ:"; these labels have no object name.
            grid->addWidget(new QLabel(QString(name).mid(3) + ":", g), row, 0);
            c.*member = NamedCombo(name, {"Disable", "Enable"});
            grid->addWidget(c.*member, row++, 1);
        }
        opGrid->addWidget(g, 0, 1, 3, 1);
        auto* colour = Group(op, "gbLEDColor", "LED Color");
        c.ledColorGroup = colour;
        auto* cGrid = new QGridLayout(colour);
        // The R, G and B edits in columns 1..3 are named from this row's caption, e.g. "Color 4
        // red".
        for (int k = 1; k <= 10; ++k) {
            cGrid->addWidget(Caption(N("lbl_LEDCol", k), QString("Color %1").arg(k), colour), k - 1, 0);
            const RgbEdits edits = ColourEdits(N("edt_Col", k));
            c.ledColors[k - 1] = edits;
            cGrid->addWidget(edits.r, k - 1, 1);
            cGrid->addWidget(edits.g, k - 1, 2);
            cGrid->addWidget(edits.b, k - 1, 3);
        }
        opGrid->addWidget(colour, 0, 2, 3, 1);
    }
    {
        auto* g = Group(op, "gbFireMode", "Fire Key");
        c.fireModeGroup = g;
        auto* grid = new QGridLayout(g);
        QStringList counts;
        for (int i = 1; i <= 15; ++i) counts << QString::number(i);
        // The columns' headings: what the count, the time and the unnamed check box are.
        grid->addWidget(Caption("lbl_FireKeyRepeat", "Repeat", g), 0, 1);
        grid->addWidget(Caption("lbl_FireKeyTime", "Time (*1ms)", g), 0, 2);
        grid->addWidget(Caption("lbl_FireKeyContinue", "Continue", g), 0, 3);
        // Row k holds the caption, the count box (whose buddy is the caption), the time edit and
        // the check box. The last two are named by the table, e.g. "Fire Key 2 time", since the
        // caption is not directly beside them.
        for (int k = 1; k <= 3; ++k) {
            grid->addWidget(Caption(N("lbl_Fire", k), QString("Fire Key %1:").arg(k), g), k, 0);
            c.fireCounts[k - 1] = NamedCombo(N("cb_Fire", k) + "Count", counts);
            grid->addWidget(c.fireCounts[k - 1], k, 1);
            c.fireTimes[k - 1] = NamedEdit(N("edt_Fire", k) + "Time", 4);
            grid->addWidget(c.fireTimes[k - 1], k, 2);
            auto* box = new QCheckBox(g);
            box->setObjectName(N("cb_Fire", k) + "Continue");
            c.fireContinues[k - 1] = box;
            grid->addWidget(box, k, 3, Qt::AlignHCenter);
        }
        // As in the CPI group, the empty row below takes the spare height.
        grid->setRowStretch(4, 1);
        opGrid->addWidget(g, 0, 3);
        auto* r = Group(op, "gbReport", "Report Rate");
        c.reportGroup = r;
        auto* rGrid = new QGridLayout(r);
        rGrid->addWidget(Caption("lbl_RepRate", "USB Report:", r), 0, 0);
        // The same items as the report-rate entry of the option table.
        c.repRate = NamedCombo("cb_RepRate", {"125Hz", "250Hz", "500Hz", "1000Hz"});
        rGrid->addWidget(c.repRate, 0, 1);
        rGrid->addWidget(Caption("lbl_SensorRotation", "Sensor Rotation:", r), 1, 0);
        c.sensorRotation = NamedCombo("cb_SensorRotation", {"270°", "180°", "90°", "0 °"});
        rGrid->addWidget(c.sensorRotation, 1, 1);
        opGrid->addWidget(r, 1, 3);
    }
    {
        // USB identity; beside the manufacturer and product numbers, read-only boxes with the ones
        // the mouse reported when it was found.
        auto* usb = Group(op, "gbUSBDesc", "VID/PID/USB Description");
        c.usbDescGroup = usb;
        auto* grid = new QGridLayout(usb);
        grid->setVerticalSpacing(2);
        struct IdentityRow {
            const char* name;
            const char* caption;
            int limit;
            QLabel* O::*label;
            QLineEdit* O::*edit;
        };
        // The limits match the editor: four hex digits for VID and PID, 16 bytes for the USB
        // string, three decimal digits for vendor and product (the editor clamps anything above
        // 255).
        const IdentityRow rows[] = {
            {"edt_VID", "VID:", 4, &O::vidLabel, &O::vid},
            {"edt_PID", "PID:", 4, &O::pidLabel, &O::pid},
            {"edt_USBDesc", "USB Description:", 16, &O::usbDescLabel, &O::usbDesc},
            {"edt_VendorID", "Vendor ID:", 3, &O::vendorIdLabel, &O::vendorId},
            {"edt_ProductID", "Product ID:", 3, &O::productIdLabel, &O::productId}};
        int row = 0;
        for (const IdentityRow& r : rows) {
            auto* label = new QLabel(r.caption, usb);
            label->setObjectName("lbl_" + QString(r.name).mid(4));
            c.*r.label = label;
            grid->addWidget(label, row, 0);
            auto* edit = NamedEdit(r.name, r.limit);
            // Row 2 is the USB description, wider than the four short edits.
            edit->setMinimumWidth(row == 2 ? 150 : 64);
            c.*r.edit = edit;
            grid->addWidget(edit, row, 1);
            ++row;
        }
        const std::pair<QLineEdit * O::*, const char*> reads[] = {
            {&O::vendorIdRead, "edt_VendorID_Rd"}, {&O::productIdRead, "edt_ProductID_Rd"}};
        for (const auto& [member, name] : reads) {
            auto* read = NamedEdit(name, 3);
            read->setReadOnly(true);
            read->setFocusPolicy(Qt::NoFocus);
            read->setToolTip("Read from the mouse");
            read->setMaximumWidth(48);
            c.*member = read;
            // After the loop `row` is 5 and then 6, so the vendor read box goes to row 3 and the
            // product read box to row 4, each in column 2 beside its own edit.
            grid->addWidget(read, row == 5 ? 3 : 4, 2);
            ++row;
        }
        opGrid->addWidget(usb, 2, 3);
    }
    tabs->addTab(op, "Operator");
}

}  // namespace

// The page stacks a top row of navigation buttons, the three-tab widget and the hint line. The
// tabs are added as Gun (index 0), Advanced (1) and Operator (2); the visibility calls below rely
// on that order.
EngineerPageControls BuildEngineerPage(QWidget* page) {
    using E = EngineerPageControls;
    EngineerPageControls c;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(8, 8, 8, 8);

    auto* top = new QHBoxLayout;
    auto* logo = new SkinLabel(page);
    logo->setObjectName("Img_Logo4");
    logo->setMinimumSize(120, 28);
    c.logo = logo;
    top->addWidget(logo);
    struct TopButton {
        QPushButton* E::*member;
        const char* name;
        const char* text;
    };
    const TopButton buttons[] = {
        {&E::mainButton, "Btn_Main_6", "Office Mode"},
        {&E::switchButton, "Btn_Switch_6", "Gaming Mode"},
        {&E::fixedButton, "Btn_Fixed_6", "Profile3"},
        {&E::advButton, "Btn_Adv_6", "Advanced"},
        {&E::breathButton, "Btn_Breath_6", "Breathing Light"},
        {&E::macroButton, "Btn_Macro_6", "Macro"},
        {&E::updateButton, "Btn_Update_6", "Update"},
        {&E::engineerButton, "Btn_Engineer_6", "Engineer Mode"},
        {&E::loadButton, "Btn_Load_6", "Load"},
        {&E::saveButton, "Btn_Save_6", "Save"},
        {&E::defaultButton, "Btn_Default", "Default"},
        {&E::importBaseMacroButton, "Btn_ImportBaseMacro", "Import Base Macro"},
        {&E::importGunMacroButton, "Btn_ImportGunMacro", "Import Fire Macro"},
        {&E::patchCodeButton, "Btn_PatchCode", "Load Patch Code"}};
    // The navigation copies in the top row; the factory buttons beside the tabs, so that every
    // caption shows whole within the page's width.
    auto* factory = new QWidget(page);
    factory->setObjectName("pnl_FactoryButtons");
    auto* factoryRow = new QHBoxLayout(factory);
    factoryRow->setContentsMargins(0, 0, 0, 2);
    // The factory buttons go to the panel set as the tabs' corner widget; the others go to the top
    // row. Membership is tested by comparing pointers to members.
    for (const TopButton& b : buttons) {
        const bool factoryButton = b.member == &E::defaultButton ||
                                   b.member == &E::importBaseMacroButton ||
                                   b.member == &E::importGunMacroButton ||
                                   b.member == &E::patchCodeButton;
        c.*b.member = NamedButton(b.name, b.text, factoryButton ? factory : page);
        (factoryButton ? factoryRow : top)->addWidget(c.*b.member);
    }
    // The engineer navigation button is designed hidden; the engineer-only buttons show when
    // engineer mode is unlocked.
    for (QPushButton* button : {c.engineerButton, c.defaultButton, c.importBaseMacroButton,
                                c.importGunMacroButton, c.patchCodeButton})
        button->hide();
    // The stretch pushes the result picture and the close label to the right end.
    top->addStretch(1);
    auto* result = new SkinLabel(page);
    result->setObjectName("Img_Result");
    result->setFixedSize(40, 40);
    result->setAlignment(Qt::AlignCenter);
    // Hidden from the start; the picture shows only when something makes it visible.
    result->hide();
    c.resultPicture = result;
    top->addWidget(result);
    auto* close = new SkinLabel(page);
    close->setObjectName("Btn_Close");
    close->setText("X");
    close->setFixedSize(18, 18);
    c.closeButton = close;
    top->addWidget(close);
    outer->addLayout(top);

    auto* tabs = new QTabWidget(page);
    tabs->setObjectName("Pg_Parameter");
    c.parameterTabs = tabs;
    // The factory panel sits beside the tab headers rather than in the top row.
    tabs->setCornerWidget(factory, Qt::TopRightCorner);
    outer->addWidget(tabs, 1);
    // The hint line: the hint of the control under the pointer (the window's ShowHint).
    auto* hint = new SkinLabel(page);
    hint->setObjectName("lbl_Content");
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setMinimumHeight(20);
    hint->setWordWrap(false);
    c.contentLabel = hint;
    outer->addWidget(hint);

    BuildGunTab(tabs, c.gunTab);
    BuildAdvancedTab(tabs, c.advancedTab);
    BuildOperatorTab(tabs, c.operatorTab);
    // Only the operator tab is shown until engineer mode is unlocked.
    tabs->setTabVisible(0, false);
    tabs->setTabVisible(1, false);
    tabs->setCurrentIndex(2);
    // Last, because naming reads each control's place in its finished grid.
    NameControls(page);
    return c;
}

}  // namespace tkmv
