/*
 * Creates the support page's skinned pictures, labels and buttons on the given widget through the
 * page builder and hands back pointers to them in one struct. The two text labels get fixed sizes
 * and left, vertically centred alignment, and the web-link button gets a pointing-hand cursor.
 */
#include "engineer/ui/support_page.h"

#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;

SupportPageControls BuildSupportPage(QWidget* page) {
    SupportPageControls c;
    Builder b(page);
    c.pagePicture = b.Picture("Img_P5");
    c.binPathLabel = b.Label("lbl_BINPath", QRect(0, 0, 300, 20));
    c.binPathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    c.loadBinLabel = b.Label("lbl_LoadBIN", QRect(0, 0, 380, 22));
    c.loadBinLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    c.loadBinPicture = b.Picture("Img_LoadBIN");
    c.loadBinButton = b.Label("Btn_LoadBIN");
    c.programPicture = b.Picture("Img_Program");
    c.programButton = b.Label("Btn_Program");
    c.webLinkButton = b.Label("Btn_WebLink", QRect(0, 0, 36, 32));
    c.webLinkButton->setCursor(Qt::PointingHandCursor);
    c.historyPicture = b.Picture("Img_History");
    c.historyButton = b.Label("Btn_History");
    c.desktopPicture = b.Picture("Img_Desktop");
    c.desktopButton = b.Label("Btn_Desktop");
    return c;
}

}  // namespace tkmv
