// The support page gbPage5: the firmware file and its store, the web link and the history of
// the mouse.
#pragma once

#include <QWidget>

#include "skin/ui/skin_label.h"

namespace tkmv {

struct SupportPageControls {
    SkinLabel* pagePicture = nullptr;     // Img_P5
    SkinLabel* binPathLabel = nullptr;    // lbl_BINPath
    SkinLabel* loadBinLabel = nullptr;    // lbl_LoadBIN, the chosen file
    SkinLabel* loadBinPicture = nullptr;  // Img_LoadBIN
    SkinLabel* loadBinButton = nullptr;   // Btn_LoadBIN
    SkinLabel* programPicture = nullptr;  // Img_Program
    SkinLabel* programButton = nullptr;   // Btn_Program
    SkinLabel* webLinkButton = nullptr;   // Btn_WebLink
    SkinLabel* historyPicture = nullptr;  // Img_History
    SkinLabel* historyButton = nullptr;   // Btn_History: the history of the mouse
};

// Creates the controls of the support page on `page` (gbPage5).
SupportPageControls BuildSupportPage(QWidget* page);

}  // namespace tkmv
