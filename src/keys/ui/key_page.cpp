/*
 * Creates the key page's labels through the page builder by their skin names and returns them in a
 * KeyPageControls for the views to use.
 */
#include "keys/ui/key_page.h"

#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;
using build::N;

KeyPageControls BuildKeyPage(QWidget* page) {
    KeyPageControls c;
    Builder b(page);
    c.pagePicture = b.Picture("Img_P1");
    // Skin names are 1-based (Key1..Key12) while the arrays are 0-based, hence k - 1.
    for (int k = 1; k <= 12; ++k) {
        c.keyPictures[k - 1] = b.Picture(N("Img_Key", k));
        auto* key = b.Label(N("Key", k));
        key->setCursor(Qt::PointingHandCursor);
        key->setShrinkToFit(true);
        c.keys[k - 1] = key;
    }
    for (int i = 1; i <= 8; ++i) {
        c.comboPictures[i - 1] = b.Picture(N("Img_ComboKey", i));
        auto* option = b.Label(N("IB_ComboKey", i));
        option->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        option->resize(380, 20);
        c.comboOptions[i - 1] = option;
    }
    return c;
}

}  // namespace tkmv
