#include "macros/ui/macro_page.h"

#include "skin/ui/control_names.h"
#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;
using build::RightAligned;
using build::TextButton;

namespace {

// An option row of a delay box: the LED picture "LED_" + stem and its label "IB_" + stem.
SkinLabel* OptionRow(Builder& b, const QString& stem, SkinLabel** led) {
    *led = b.Picture("LED_" + stem);
    auto* option = b.Label("IB_" + stem, QRect(0, 0, 120, 18));
    option->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return option;
}

}  // namespace

MacroPageControls BuildMacroPage(QWidget* page) {
    using C = MacroPageControls;
    C c;
    Builder b(page);
    c.pagePicture = b.Picture("Img_P4");
    c.pcMacroNameList = b.List("LB_PCMacroName");
    c.macroNameList = b.List("LB_MacroName");
    c.macroList = b.List("LB_macro");
    c.newPicture = b.Picture("Img_New");
    c.newButton = b.Label("Btn_New");
    c.startPicture = b.Picture("Img_Start");
    c.startButton = b.Label("Btn_Start");
    c.recordScopeLabel = b.Label("lbl_RecordScope", QRect(0, 0, 360, 18), false);
    c.recordScopeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    c.saveMacroPicture = b.Picture("Img_SaveMacro", {}, false);
    c.saveMacroButton = b.Label("Btn_SaveMacro", {}, false);
    c.macroMemo = b.Memo("mmo_macro", QRect(0, 0, 100, 60), false);
    c.wrScriptMemo = b.Memo("mmo_wrscript", QRect(0, 0, 100, 60), false);

    c.delayBox = b.Box("Gb_Delay", QRect(0, 0, 190, 110));
    Builder d(c.delayBox);
    c.recDelayOption = OptionRow(d, "RecDelay", &c.recDelayLed);
    c.delayTimeOption = OptionRow(d, "DelayTime", &c.delayTimeLed);
    c.noDelayOption = OptionRow(d, "NoDelay", &c.noDelayLed);
    c.delayEdit = RightAligned(d.Edit("Edt_Delay", QRect(0, 0, 52, 22)));
    c.delayEdit->setMaxLength(5);

    c.insertBasePicture = b.Picture("Img_InsertBase", {}, false);
    c.insertBox = b.Box("Gb_Insert", QRect(0, 0, 227, 182), false);
    Builder in(c.insertBox);
    c.insertCombo = in.Combo("CB_Insert", QRect(0, 0, 170, 22));
    c.insertRecDelayOption = OptionRow(in, "InsertRecDelay", &c.insertRecDelayLed);
    c.insertDelayTimeOption = OptionRow(in, "InsertDelayTime", &c.insertDelayTimeLed);
    c.insertNoDelayOption = OptionRow(in, "InsertNoDelay", &c.insertNoDelayLed);
    c.insertDelayEdit = RightAligned(in.Edit("Edt_InsertDelay", QRect(0, 0, 42, 20)));
    c.insertDelayEdit->setMaxLength(5);
    c.delayLabel = in.Label("lbl_Delay", QRect(0, 0, 72, 18));
    c.delayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.sALabel = in.Label("lbl_s_A", QRect(0, 0, 30, 18));
    c.sALabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    c.xAxisValueEdit = RightAligned(in.Edit("edt_XAxisValue", QRect(0, 0, 40, 20), false));
    c.xAxisValueLabel = in.Label("lbl_XAxisValue", QRect(0, 0, 40, 18), false);
    c.yAxisValueEdit = RightAligned(in.Edit("edt_YAxisValue", QRect(0, 0, 40, 20), false));
    c.yAxisValueLabel = in.Label("lbl_YAxisValue", QRect(0, 0, 30, 18), false);
    c.repeatEdit = RightAligned(in.Edit("edt_Repeat", QRect(0, 0, 40, 20), false));
    c.repeatLabel = in.Label("lbl_Repeat", QRect(0, 0, 62, 18), false);
    c.insertStartPicture = in.Picture("Img_InsertStart");
    c.insertStartButton = in.Label("Btn_InsertStart");
    c.okPicture = in.Picture("Img_OK");
    c.okButton = in.Label("Btn_OK");
    c.cancelPicture = in.Picture("Img_Cancel");
    c.cancelButton = in.Label("Btn_Cancel");

    // The text buttons are the entries of the lists' pop-up menus, shown at the pointer when
    // the right button is released over a list: the library list's menu (in the order of its
    // entries: New Macro, Import One, Export All, Import All, Export One, Rename, Delete, Add to
    // Mouse), the device list's (Delete, Export All) and the event list's (Edit, Delete, Insert).
    c.pcMacroPanel = b.Box("Pnl_PCMacro", {}, false);
    c.devMacroPanel = b.Box("Pnl_DevMacro", {}, false);
    c.devContentPanel = b.Box("Pnl_DevContent", {}, false);
    struct Entry {
        QFrame* panel;
        const char* name;
        SkinLabel* C::*member;
    };
    const Entry entries[] = {
        {c.pcMacroPanel, "Btn_NewMacro", &C::newMacroButton},
        {c.pcMacroPanel, "Btn_ImportOne", &C::importOneButton},
        {c.pcMacroPanel, "Btn_Export", &C::exportButton},
        {c.pcMacroPanel, "Btn_Import", &C::importButton},
        {c.pcMacroPanel, "Btn_ExportOne", &C::exportOneButton},
        {c.pcMacroPanel, "Btn_NewName", &C::newNameButton},
        {c.pcMacroPanel, "Btn_DelPCMacro", &C::delPCMacroButton},
        {c.pcMacroPanel, "Btn_AddMacro", &C::addMacroButton},
        {c.devMacroPanel, "Btn_DelMacro", &C::delMacroButton},
        {c.devMacroPanel, "Btn_DevExport", &C::devExportButton},
        {c.devContentPanel, "Btn_Edit", &C::editButton},
        {c.devContentPanel, "Btn_Del", &C::delButton},
        {c.devContentPanel, "Btn_Insert", &C::insertButton},
    };
    for (const Entry& e : entries) {
        Builder in(e.panel);
        c.*e.member = TextButton(in, QString::fromLatin1(e.name), QSize(116, 22));
    }
    return c;
}

}  // namespace tkmv
