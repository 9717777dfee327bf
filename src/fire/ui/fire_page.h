// The fire macro page gbPage6: the seven weapon presets, the gun keys' parameters and colours, and
// the recording part (shown only when unlocked).
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <array>

#include "skin/ui/skin_label.h"

namespace tkmv {

struct FirePageControls {
    SkinLabel* pagePicture = nullptr;             // Img_P6
    std::array<SkinLabel*, 7> firePictures{};     // Img_Fire1..Img_Fire7, the weapon cards
    std::array<SkinLabel*, 7> fireButtons{};      // Btn_Fire1..Btn_Fire7
    std::array<SkinLabel*, 5> gunModePictures{};  // Img_GunMode1..Img_GunMode5
    SkinLabel* fireSelLeftPicture = nullptr;      // Img_FireSelLeft
    SkinLabel* fireSelLeftLabel = nullptr;        // lbl_FireSelLeft
    // The parameter edits of gun keys 1..3.
    std::array<QLineEdit*, 3> fireCntEdits{};       // Edt_FireCnt1..Edt_FireCnt3
    std::array<QLineEdit*, 3> fireXEdits{};         // Edt_FireX1..Edt_FireX3
    std::array<QLineEdit*, 3> fireXOffsetEdits{};   // Edt_FireX1Offset..Edt_FireX3Offset
    std::array<QLineEdit*, 3> fireYEdits{};         // Edt_FireY1..Edt_FireY3
    std::array<QLineEdit*, 3> fireYOffsetEdits{};   // Edt_FireY1Offset..Edt_FireY3Offset
    std::array<QLineEdit*, 3> fireTimeEdits{};      // Edt_FireTime1..Edt_FireTime3
    std::array<SkinLabel*, 3> fireColorPictures{};  // Img_FireColor1..Img_FireColor3
    std::array<QFrame*, 3> fireColorSwatches{};     // cs_FireColor1..cs_FireColor3
    std::array<SkinLabel*, 3> fireColorOptions{};   // IB_FireColor1..IB_FireColor3
    SkinLabel* fireConfirmPicture = nullptr;        // Img_FireConfirm
    SkinLabel* fireConfirmButton = nullptr;         // Btn_FireConfirm
    SkinLabel* fireExitPicture = nullptr;           // Img_FireExit
    SkinLabel* fireExitButton = nullptr;            // Btn_FireExit

    // The recording part.
    SkinLabel* fireStartPicture = nullptr;     // Img_FireStart
    SkinLabel* fireStartButton = nullptr;      // Btn_FireStart
    QListWidget* fireMacroNameList = nullptr;  // LB_FireMacroName
    QListWidget* fireMacroList = nullptr;      // LB_FireMacro
    SkinLabel* fireDelayPicture = nullptr;     // Img_FireDelay
    SkinLabel* fireInsertPicture = nullptr;    // Img_FireInsert
    QFrame* fireDelayBox = nullptr;            // GB_FireDelay
    SkinLabel* fireRecDelayLed = nullptr;      // LED_FireRecDelay
    SkinLabel* fireRecDelayOption = nullptr;   // IB_FireRecDelay
    SkinLabel* fireDelayTimeLed = nullptr;     // LED_FireDelayTime
    SkinLabel* fireDelayTimeOption = nullptr;  // IB_FireDelayTime
    SkinLabel* fireNoDelayLed = nullptr;       // LED_FireNoDelay
    SkinLabel* fireNoDelayOption = nullptr;    // IB_FireNoDelay
    SkinLabel* fireDelayLabel = nullptr;       // lbl_FireDelay
    QLineEdit* fireDelayEdit = nullptr;        // Edt_FireDelay
    SkinLabel* firesALabel = nullptr;          // lbl_Fires_A
    QComboBox* insertFireCombo = nullptr;      // CB_InsertFire
    QLineEdit* insertFireDelayEdit = nullptr;  // Edt_InsertFireDelay
    SkinLabel* fireXAxisValueLabel = nullptr;  // lbl_FireXAxisValue
    QLineEdit* fireXAxisValueEdit = nullptr;   // edt_FireXAxisValue
    SkinLabel* fireYAxisValueLabel = nullptr;  // lbl_FireYAxisValue
    QLineEdit* fireYAxisValueEdit = nullptr;   // edt_FireYAxisValue
    SkinLabel* fireRepeatLabel = nullptr;      // lbl_FireRepeat
    QLineEdit* fireRepeatEdit = nullptr;       // edt_FireRepeat
    SkinLabel* fireOkPicture = nullptr;        // Img_FireOK
    SkinLabel* fireOkButton = nullptr;         // Btn_FireOK
    SkinLabel* fireCancelPicture = nullptr;    // Img_FireCancel
    SkinLabel* fireCancelButton = nullptr;     // Btn_FireCancel
    SkinLabel* newFireNameButton = nullptr;    // Btn_NewFireName
    SkinLabel* fireDelButton = nullptr;        // Btn_FireDel
    SkinLabel* fireInsertButton = nullptr;     // Btn_FireInsert
    QFrame* devFireMacroPanel = nullptr;       // Pnl_DevFireMacro
    QFrame* devFireContentPanel = nullptr;     // Pnl_DevFireContent
};

// Creates the controls of the fire macro page on `page` (gbPage6).
FirePageControls BuildFirePage(QWidget* page);

}  // namespace tkmv
