/*
 * Creates the light page's widgets through the page builder and returns pointers to them in a
 * LightPageControls. Each name is numbered from 1 and stored at index number - 1: ten step-time
 * cells with captions, six effect rows, ten base colours with picture, swatch and label, and the
 * six effect radios.
 */
#include "settings/ui/light_page.h"

#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;
using build::N;

LightPageControls BuildLightPage(QWidget* page) {
    LightPageControls c;
    Builder b(page);
    c.pagePicture = b.Picture("Img_P3");
    for (int i = 1; i <= 10; ++i) {
        c.fallPictures[i - 1] = b.Picture(N("Img_Fall", i));
        auto* label = b.Label(N("lbl_Fall", i), QRect(0, 0, 26, 14));
        // Mouse events pass through the caption to the widgets beneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        c.fallLabels[i - 1] = label;
    }
    for (int k = 1; k <= 6; ++k) {
        c.ledPictures[k - 1] = b.Picture(N("Img_LED", k));
        c.ledLabels[k - 1] = b.Label(N("lbl_LED", k), QRect(0, 0, 180, 20));
    }
    for (int k = 1; k <= 10; ++k) {
        c.colPictures[k - 1] = b.Picture(N("Img_Col", k));
        c.colSwatches[k - 1] = b.Swatch(N("cs_Col", k), QRect(0, 0, 30, 30));
        c.colLabels[k - 1] = b.Label(N("lbl_Col", k), QRect(0, 0, 30, 30));
    }
    c.ledRadios = build::RadioGroup<6>(page, "gbLEDCtl", "rb_LED");
    return c;
}

}  // namespace tkmv
