// The macro page gbPage4: the PC macro library, the mouse's macro list, the macro content with its
// delay and insert boxes, and the text buttons under the lists.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>

#include "skin/ui/skin_label.h"

namespace tkmv {

struct MacroPageControls {
    SkinLabel* pagePicture = nullptr;        // Img_P4
    QListWidget* pcMacroNameList = nullptr;  // LB_PCMacroName
    QListWidget* macroNameList = nullptr;    // LB_MacroName
    QListWidget* macroList = nullptr;        // LB_macro
    SkinLabel* newPicture = nullptr;         // Img_New
    SkinLabel* newButton = nullptr;          // Btn_New
    SkinLabel* startPicture = nullptr;       // Img_Start
    SkinLabel* startButton = nullptr;        // Btn_Start
    SkinLabel* saveMacroPicture = nullptr;   // Img_SaveMacro
    SkinLabel* saveMacroButton = nullptr;    // Btn_SaveMacro
    QPlainTextEdit* macroMemo = nullptr;     // mmo_macro
    QPlainTextEdit* wrScriptMemo = nullptr;  // mmo_wrscript

    // The delay box Gb_Delay.
    QFrame* delayBox = nullptr;            // Gb_Delay
    SkinLabel* recDelayLed = nullptr;      // LED_RecDelay
    SkinLabel* recDelayOption = nullptr;   // IB_RecDelay
    SkinLabel* delayTimeLed = nullptr;     // LED_DelayTime
    SkinLabel* delayTimeOption = nullptr;  // IB_DelayTime
    SkinLabel* noDelayLed = nullptr;       // LED_NoDelay
    SkinLabel* noDelayOption = nullptr;    // IB_NoDelay
    QLineEdit* delayEdit = nullptr;        // Edt_Delay

    // The insert box Gb_Insert and its background picture.
    SkinLabel* insertBasePicture = nullptr;      // Img_InsertBase
    QFrame* insertBox = nullptr;                 // Gb_Insert
    QComboBox* insertCombo = nullptr;            // CB_Insert
    SkinLabel* insertRecDelayLed = nullptr;      // LED_InsertRecDelay
    SkinLabel* insertRecDelayOption = nullptr;   // IB_InsertRecDelay
    SkinLabel* insertDelayTimeLed = nullptr;     // LED_InsertDelayTime
    SkinLabel* insertDelayTimeOption = nullptr;  // IB_InsertDelayTime
    SkinLabel* insertNoDelayLed = nullptr;       // LED_InsertNoDelay
    SkinLabel* insertNoDelayOption = nullptr;    // IB_InsertNoDelay
    QLineEdit* insertDelayEdit = nullptr;        // Edt_InsertDelay
    SkinLabel* delayLabel = nullptr;             // lbl_Delay
    SkinLabel* sALabel = nullptr;                // lbl_s_A
    QLineEdit* xAxisValueEdit = nullptr;         // edt_XAxisValue
    SkinLabel* xAxisValueLabel = nullptr;        // lbl_XAxisValue
    QLineEdit* yAxisValueEdit = nullptr;         // edt_YAxisValue
    SkinLabel* yAxisValueLabel = nullptr;        // lbl_YAxisValue
    QLineEdit* repeatEdit = nullptr;             // edt_Repeat
    SkinLabel* repeatLabel = nullptr;            // lbl_Repeat
    SkinLabel* insertStartPicture = nullptr;     // Img_InsertStart
    SkinLabel* insertStartButton = nullptr;      // Btn_InsertStart
    SkinLabel* okPicture = nullptr;              // Img_OK
    SkinLabel* okButton = nullptr;               // Btn_OK
    SkinLabel* cancelPicture = nullptr;          // Img_Cancel
    SkinLabel* cancelButton = nullptr;           // Btn_Cancel

    // The thirteen text buttons: the entries of the three pop-up menus below.
    SkinLabel* newMacroButton = nullptr;    // Btn_NewMacro
    SkinLabel* importOneButton = nullptr;   // Btn_ImportOne
    SkinLabel* exportButton = nullptr;      // Btn_Export
    SkinLabel* importButton = nullptr;      // Btn_Import
    SkinLabel* exportOneButton = nullptr;   // Btn_ExportOne
    SkinLabel* newNameButton = nullptr;     // Btn_NewName
    SkinLabel* delPCMacroButton = nullptr;  // Btn_DelPCMacro
    SkinLabel* addMacroButton = nullptr;    // Btn_AddMacro
    SkinLabel* delMacroButton = nullptr;    // Btn_DelMacro
    SkinLabel* devExportButton = nullptr;   // Btn_DevExport
    SkinLabel* delButton = nullptr;         // Btn_Del
    SkinLabel* insertButton = nullptr;      // Btn_Insert
    SkinLabel* editButton = nullptr;        // Btn_Edit

    // Where the desktop lets no program see other windows' input (Wayland): a line under the
    // record button saying that a recording takes what is typed while the window has the focus.
    SkinLabel* recordScopeLabel = nullptr;  // lbl_RecordScope

    // The pop-up menus of the library list, the device list and the event list.
    QFrame* pcMacroPanel = nullptr;     // Pnl_PCMacro
    QFrame* devMacroPanel = nullptr;    // Pnl_DevMacro
    QFrame* devContentPanel = nullptr;  // Pnl_DevContent
};

// Creates the controls of the macro page on `page` (gbPage4).
MacroPageControls BuildMacroPage(QWidget* page);

}  // namespace tkmv
