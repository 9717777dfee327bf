/*
 * Creates the fire page's widgets on the given page and returns pointers to them in one
 * FirePageControls. A Builder on the page makes the preset cards, gun-mode pictures, the three
 * keys' parameter edits, the colour controls and the confirm and exit buttons. Further Builders on
 * the delay box and the two menu panels make the children of those containers, so the rectangles
 * given for them are relative to the container. The recording part is placed by fixed rectangles
 * and is built with a trailing false argument.
 */
#include "fire/ui/fire_page.h"

#include "skin/ui/control_names.h"
#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;
using build::N;
using build::RightAligned;
using build::TextButton;

namespace {

// Left and vertically centred; returns the label so it can wrap a Builder call.
SkinLabel* LeftAligned(SkinLabel* label) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

FirePageControls BuildFirePage(QWidget* page) {
    using C = FirePageControls;
    C c;
    Builder b(page);
    c.pagePicture = b.Picture("Img_P6");
    // Control names count 1..7, and the arrays hold them at 0..6.
    for (int k = 1; k <= 7; ++k) {
        c.firePictures[k - 1] = b.Picture(N("Img_Fire", k));
        // The weapon fills the top of its card; the caption sits in the bottom strip.
        auto* caption = b.Label(N("Btn_Fire", k));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        caption->setContentsMargins(0, 0, 0, 3);
        c.fireButtons[k - 1] = caption;
    }
    for (int k = 1; k <= 5; ++k) c.gunModePictures[k - 1] = b.Picture(N("Img_GunMode", k));
    c.fireSelLeftPicture = b.Picture("Img_FireSelLeft");
    c.fireSelLeftLabel = b.Label("lbl_FireSelLeft");
    // FireParameterEdits() lists the edits family by family, keys 1..3 in each.
    std::array<QLineEdit*, 3> C::*const families[] = {&C::fireCntEdits,     &C::fireXEdits,
                                                      &C::fireXOffsetEdits, &C::fireYEdits,
                                                      &C::fireYOffsetEdits, &C::fireTimeEdits};
    // The edits are matched by position: edit i goes to family i / 3 and key i % 3. For example, i
    // = 7 lands in families[2] (fireXOffsetEdits) at index 1, gun key 2.
    const QStringList edits = FireParameterEdits();
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QLineEdit* edit = RightAligned(b.Edit(edits[i], QRect(0, 0, 90, 22)));
        // Edits past the six families are still built but not stored.
        if (i / 3 < qsizetype(std::size(families))) (c.*families[i / 3])[i % 3] = edit;
    }
    for (int k = 1; k <= 3; ++k) {
        c.fireColorPictures[k - 1] = b.Picture(N("Img_FireColor", k));
        c.fireColorSwatches[k - 1] = b.Swatch(N("cs_FireColor", k), QRect(0, 0, 30, 30));
        c.fireColorOptions[k - 1] = b.Label(N("IB_FireColor", k), QRect(0, 0, 30, 30));
    }
    c.fireConfirmPicture = b.Picture("Img_FireConfirm");
    c.fireConfirmButton = b.Label("Btn_FireConfirm");
    c.fireExitPicture = b.Picture("Img_FireExit");
    c.fireExitButton = b.Label("Btn_FireExit");

    // The recording part, shown only when unlocked; no layout places it, so it sits in the free
    // column on the left of the page picture.
    c.fireStartPicture = b.Picture("Img_FireStart", QRect(24, 70, 110, 27), false);
    c.fireStartButton = b.Label("Btn_FireStart", QRect(24, 70, 110, 27), false);
    c.fireMacroNameList = b.List("LB_FireMacroName", QRect(24, 104, 130, 150), false);
    c.fireMacroList = b.List("LB_FireMacro", QRect(24, 262, 130, 180), false);
    c.fireDelayPicture = b.Picture("Img_FireDelay", QRect(10, 450, 207, 162), false);
    c.fireInsertPicture = b.Picture("Img_FireInsert", QRect(10, 450, 207, 162), false);
    c.fireDelayBox = b.Box("GB_FireDelay", QRect(10, 450, 207, 162), false);
    // Rectangles from d are inside the delay box.
    Builder d(c.fireDelayBox);
    // The three delay options sit 24 px apart, each with a 15 px LED at its left.
    c.fireRecDelayLed = d.Picture("LED_FireRecDelay", QRect(14, 14, 15, 15));
    c.fireRecDelayOption = LeftAligned(d.Label("IB_FireRecDelay", QRect(12, 12, 150, 18)));
    c.fireDelayTimeLed = d.Picture("LED_FireDelayTime", QRect(14, 38, 15, 15));
    c.fireDelayTimeOption = LeftAligned(d.Label("IB_FireDelayTime", QRect(12, 36, 150, 18)));
    c.fireNoDelayLed = d.Picture("LED_FireNoDelay", QRect(14, 62, 15, 15));
    c.fireNoDelayOption = LeftAligned(d.Label("IB_FireNoDelay", QRect(12, 60, 150, 18)));
    c.fireDelayLabel = d.Label("lbl_FireDelay", QRect(10, 90, 70, 18));
    c.fireDelayEdit = RightAligned(d.Edit("Edt_FireDelay", QRect(84, 88, 52, 22)));
    c.firesALabel = d.Label("lbl_Fires_A", QRect(140, 90, 30, 18));
    // The insert controls reuse the box. The insert delay edit takes the same rectangle as
    // Edt_FireDelay, and the axis edits and the repeat edit share y 114, so the caller decides
    // which ones show.
    c.insertFireCombo = d.Combo("CB_InsertFire", QRect(10, 10, 180, 22), {}, false);
    c.insertFireDelayEdit =
        RightAligned(d.Edit("Edt_InsertFireDelay", QRect(84, 88, 52, 22), false));
    c.fireXAxisValueLabel = d.Label("lbl_FireXAxisValue", QRect(10, 116, 50, 18), false);
    c.fireXAxisValueEdit =
        RightAligned(d.Edit("edt_FireXAxisValue", QRect(60, 114, 40, 22), false));
    c.fireYAxisValueLabel = d.Label("lbl_FireYAxisValue", QRect(104, 116, 50, 18), false);
    c.fireYAxisValueEdit =
        RightAligned(d.Edit("edt_FireYAxisValue", QRect(150, 114, 40, 22), false));
    c.fireRepeatLabel = d.Label("lbl_FireRepeat", QRect(10, 116, 80, 18), false);
    c.fireRepeatEdit = RightAligned(d.Edit("edt_FireRepeat", QRect(100, 114, 40, 22), false));
    // OK and Cancel are built without the false argument, unlike the insert-only controls.
    c.fireOkPicture = d.Picture("Img_FireOK", QRect(100, 132, 44, 27));
    c.fireOkButton = d.Label("Btn_FireOK", QRect(100, 132, 44, 27));
    c.fireCancelPicture = d.Picture("Img_FireCancel", QRect(150, 132, 44, 27));
    c.fireCancelButton = d.Label("Btn_FireCancel", QRect(150, 132, 44, 27));

    // The row menus of the two lists: Rename, and Delete / Insert.
    c.devFireMacroPanel = b.Box("Pnl_DevFireMacro", {}, false);
    c.devFireContentPanel = b.Box("Pnl_DevFireContent", {}, false);
    // Separate builders put Rename on the name list's panel and Delete and Insert on the content
    // panel.
    Builder names(c.devFireMacroPanel);
    Builder rows(c.devFireContentPanel);
    c.newFireNameButton = TextButton(names, "Btn_NewFireName", QSize(82, 22));
    c.fireDelButton = TextButton(rows, "Btn_FireDel", QSize(82, 22));
    c.fireInsertButton = TextButton(rows, "Btn_FireInsert", QSize(82, 22));
    return c;
}

}  // namespace tkmv
