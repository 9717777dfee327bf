// The advanced page gbPage2: rapid-fire keys, report rate, host pointer settings and CPI levels.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <array>

#include "skin/ui/skin_label.h"

namespace tkmv {

// One of the three host speed bars: eleven cells with a number label under each.
struct SpeedBarControls {
    std::array<SkinLabel*, 11> cells{};   // Img_<bar>1..Img_<bar>11
    std::array<SkinLabel*, 11> labels{};  // lbl_<bar>1..lbl_<bar>11
};

// CPI level n (1..8).
struct CpiLevelControls {
    std::array<SkinLabel*, 12> cells{};  // Img_DPI<n>_1..Img_DPI<n>_12, the value bar
    SkinLabel* colPicture = nullptr;     // Img_DPI<n>Col
    QFrame* colSwatch = nullptr;         // cs_DPI<n>Col
    SkinLabel* colLabel = nullptr;       // lbl_DPI<n>Col
    SkinLabel* picture = nullptr;        // Img_DPI<n>, the level's check picture
    SkinLabel* label = nullptr;          // lbl_DPI<n>
    SkinLabel* valueLabel = nullptr;     // lbl_DPI<n>Value
    QRadioButton* radio = nullptr;       // rb_DPI<n>
};

struct AdvancedPageControls {
    SkinLabel* pagePicture = nullptr;                  // Img_P2
    std::array<QLineEdit*, 3> repeatEdits{};           // Edt_Repeat1..Edt_Repeat3
    std::array<QLineEdit*, 3> delayTimeEdits{};        // Edt_DelayTime1..Edt_DelayTime3
    std::array<SkinLabel*, 3> fireContinuePictures{};  // Img_Fire1Continue..Img_Fire3Continue
    std::array<SkinLabel*, 3> fireContinueLabels{};    // lbl_Fire1Continue..lbl_Fire3Continue
    std::array<SkinLabel*, 4> repPictures{};           // Img_Rep1..Img_Rep4
    std::array<SkinLabel*, 4> repLabels{};             // lbl_Rep1..lbl_Rep4
    std::array<QRadioButton*, 4> repRadios{};          // rb_Rep1..rb_Rep4
    SpeedBarControls spd;                              // Img_Spd*, lbl_Spd*
    SpeedBarControls dbSpd;                            // Img_DbSpd*, lbl_DbSpd*
    SpeedBarControls scrSpd;                           // Img_ScrSpd*, lbl_ScrSpd*
    SkinLabel* isControlPicture = nullptr;             // Img_IsControl
    SkinLabel* isControlLabel = nullptr;               // lbl_IsControl
    QCheckBox* isControlCheck = nullptr;               // cb_IsControl
    SkinLabel* isScreenPicture = nullptr;              // Img_IsScreen
    SkinLabel* isScreenLabel = nullptr;                // lbl_IsScreen
    QCheckBox* isScreenCheck = nullptr;                // cb_IsScreen
    std::array<CpiLevelControls, 8> dpi{};             // level n at [n - 1]
    std::array<SkinLabel*, 12> aimDpiCells{};          // Img_AIMDPI_1..Img_AIMDPI_12
    SkinLabel* aimDpiLabel = nullptr;                  // lbl_AIMDPI
    SkinLabel* aimDpiValueLabel = nullptr;             // lbl_AIMDPIValue
};

// Creates the controls of the advanced page on `page` (gbPage2).
AdvancedPageControls BuildAdvancedPage(QWidget* page);

}  // namespace tkmv
