// The light page gbPage3: breathing step time, light effects and the ten base colours.
#pragma once

#include <QFrame>
#include <QRadioButton>
#include <QWidget>
#include <array>

#include "skin/ui/skin_label.h"

namespace tkmv {

struct LightPageControls {
    SkinLabel* pagePicture = nullptr;           // Img_P3
    std::array<SkinLabel*, 10> fallPictures{};  // Img_Fall1..Img_Fall10, the step time bar
    std::array<SkinLabel*, 10> fallLabels{};    // lbl_Fall1..lbl_Fall10
    std::array<SkinLabel*, 6> ledPictures{};    // Img_LED1..Img_LED6, the light effects
    std::array<SkinLabel*, 6> ledLabels{};      // lbl_LED1..lbl_LED6
    std::array<QRadioButton*, 6> ledRadios{};   // rb_LED1..rb_LED6
    std::array<SkinLabel*, 10> colPictures{};   // Img_Col1..Img_Col10
    std::array<QFrame*, 10> colSwatches{};      // cs_Col1..cs_Col10
    std::array<SkinLabel*, 10> colLabels{};     // lbl_Col1..lbl_Col10
};

// Creates the controls of the light page on `page` (gbPage3).
LightPageControls BuildLightPage(QWidget* page);

}  // namespace tkmv
