/*
 * Creates the advanced page's widgets by name through the page builder and keeps pointers to them
 * in AdvancedPageControls. It builds three rapid-fire rows, four report rate pictures and labels,
 * three eleven-cell speed bars, two host option checks, eight CPI levels with twelve-cell bars and
 * colour swatches, an AIM bar and two radio groups. Each array slot i - 1 holds the control whose
 * name carries the number i.
 */
#include "settings/ui/advanced_page.h"

#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;
using build::N;
using build::RightAligned;

AdvancedPageControls BuildAdvancedPage(QWidget* page) {
    AdvancedPageControls c;
    Builder b(page);
    c.pagePicture = b.Picture("Img_P2");
    for (int k = 1; k <= 3; ++k) {
        c.repeatEdits[k - 1] = RightAligned(b.Edit(N("Edt_Repeat", k), QRect(0, 0, 36, 22)));
        // The repeat edits take at most two characters and the delay time edits four.
        c.repeatEdits[k - 1]->setMaxLength(2);
        c.delayTimeEdits[k - 1] = RightAligned(b.Edit(N("Edt_DelayTime", k), QRect(0, 0, 52, 22)));
        c.delayTimeEdits[k - 1]->setMaxLength(4);
        c.fireContinuePictures[k - 1] = b.Picture(N("Img_Fire", k) + "Continue");
        c.fireContinueLabels[k - 1] = b.Label(N("lbl_Fire", k) + "Continue");
    }
    for (int k = 1; k <= 4; ++k) {
        c.repPictures[k - 1] = b.Picture(N("Img_Rep", k));
        c.repLabels[k - 1] = b.Label(N("lbl_Rep", k), QRect(0, 0, 78, 20));
    }
    const std::pair<const char*, SpeedBarControls*> bars[] = {
        {"Spd", &c.spd}, {"DbSpd", &c.dbSpd}, {"ScrSpd", &c.scrSpd}};
    // Each bar name becomes a prefix: "Spd" yields Img_Spd1..Img_Spd11 and lbl_Spd1..lbl_Spd11.
    for (const auto& [bar, controls] : bars) {
        for (int i = 1; i <= 11; ++i) {
            controls->cells[i - 1] = b.Picture(QString("Img_%1%2").arg(bar).arg(i));
            auto* label = b.Label(QString("lbl_%1%2").arg(bar).arg(i), QRect(0, 0, 18, 14));
            // The number labels take no mouse events; clicks on them go to whatever widget lies
            // beneath.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            controls->labels[i - 1] = label;
        }
    }
    c.isControlPicture = b.Picture("Img_IsControl");
    c.isControlLabel = b.Label("lbl_IsControl", QRect(0, 0, 110, 20));
    // Both host option checks start unticked with empty text.
    c.isControlCheck = b.Check("cb_IsControl", {}, false);
    c.isScreenPicture = b.Picture("Img_IsScreen");
    c.isScreenLabel = b.Label("lbl_IsScreen", QRect(0, 0, 110, 20));
    c.isScreenCheck = b.Check("cb_IsScreen", {}, false);
    for (int n = 1; n <= 8; ++n) {
        CpiLevelControls& level = c.dpi[n - 1];
        for (int i = 1; i <= 12; ++i)
            level.cells[i - 1] = b.Picture(QString("Img_DPI%1_%2").arg(n).arg(i));
        level.colPicture = b.Picture(N("Img_DPI", n) + "Col");
        level.colSwatch = b.Swatch(N("cs_DPI", n) + "Col", QRect(0, 0, 30, 30));
        level.colLabel = b.Label(N("lbl_DPI", n) + "Col", QRect(0, 0, 30, 30));
        level.picture = b.Picture(N("Img_DPI", n));
        level.label = b.Label(N("lbl_DPI", n), QRect(0, 0, 40, 16));
        // The level captions are fixed at build time, CPI1..CPI8; the value label next to each is
        // left empty here.
        level.label->setText(QString("CPI%1").arg(n));
        level.valueLabel = b.Label(N("lbl_DPI", n) + "Value", QRect(0, 0, 40, 16));
    }
    for (int i = 1; i <= 12; ++i) c.aimDpiCells[i - 1] = b.Picture(N("Img_AIMDPI_", i));
    c.aimDpiLabel = b.Label("lbl_AIMDPI", QRect(0, 0, 40, 16));
    // The AIM bar gets the same twelve-cell layout and forty-pixel labels as a CPI level, but no
    // colour swatch or radio button.
    c.aimDpiLabel->setText("AIM");
    c.aimDpiValueLabel = b.Label("lbl_AIMDPIValue", QRect(0, 0, 40, 16));
    c.repRadios = build::RadioGroup<4>(page, "gbRepCtl", "rb_Rep");
    // The eight CPI radios come back as one group and are then spread into the levels, so dpi[n -
    // 1].radio is the n-th button of gbDPICtl.
    const auto dpiRadios = build::RadioGroup<8>(page, "gbDPICtl", "rb_DPI");
    for (int n = 1; n <= 8; ++n) c.dpi[n - 1].radio = dpiRadios[n - 1];
    return c;
}

}  // namespace tkmv
