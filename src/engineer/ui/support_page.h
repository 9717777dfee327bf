// The support page gbPage5: the firmware file and its store, the web link, the history of the
// mouse and the program's settings on the desktop.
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
    SkinLabel* desktopPicture = nullptr;  // Img_Desktop
    SkinLabel* desktopButton = nullptr;   // Btn_Desktop: the program's settings on the desktop
};

// Creates the controls of the support page on `page` (gbPage5).
SupportPageControls BuildSupportPage(QWidget* page);

}  // namespace tkmv
