// The key page gbPage1: the button-assignment labels of the current profile and the combination
// options.
#pragma once

#include <QWidget>
#include <array>

#include "skin/ui/skin_label.h"

namespace tkmv {

struct KeyPageControls {
    SkinLabel* pagePicture = nullptr;           // Img_P1
    std::array<SkinLabel*, 12> keys{};          // Key1..Key12
    std::array<SkinLabel*, 12> keyPictures{};   // Img_Key1..Img_Key12
    std::array<SkinLabel*, 8> comboOptions{};   // IB_ComboKey1..IB_ComboKey8
    std::array<SkinLabel*, 8> comboPictures{};  // Img_ComboKey1..Img_ComboKey8
};

// Creates the controls of the key page on `page` (gbPage1).
KeyPageControls BuildKeyPage(QWidget* page);

}  // namespace tkmv
