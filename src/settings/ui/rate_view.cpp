/*
 * Binds the advanced page's four report-rate labels to the window's shared RateEditor. It mirrors
 * the editor's view into the page's pictures and radio buttons, and into the operator tab's rate
 * and rotation lists. A click sets the rate by index 0 to 3 and redraws at once; ImageShown
 * redraws as well.
 */
#include "settings/ui/rate_view.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "image/transfer/device_session.h"
#include "pages/page_editors.h"
#include "skin/ui/skin.h"

namespace tkmv {

RateView::RateView(WindowServices& window, const Controls& controls)
    : window_(window), c_(controls), editor_(window.Editors().Rate()) {
    const AdvancedPageControls& page = c_.advancedPage;
    for (int k = 0; k < 4; ++k) {
        SkinLabel* label = page.repLabels[static_cast<std::size_t>(k)];
        if (!label) continue;
        // The captured k is the index passed to SetRate, so label k always selects rate item k.
        QObject::connect(label, &SkinLabel::clicked, label, [this, k] {
            // A changed rate restarts the mouse; its new read redraws every view.
            editor_.SetRate(k);
            Draw();
        });
    }
}

void RateView::ImageShown() {
    Draw();
}

void RateView::Draw() {
    const RateState v = editor_.View();
    Skin& skin = window_.SkinOf();
    const AdvancedPageControls& page = c_.advancedPage;
    for (int k = 0; k < 4; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        if (page.repPictures[i]) {
            skin.SetPicture(page.repPictures[i], k == v.rateItem ? "RdS_E" : "RdS_D");
        }
        // Only the selected radio button is set here; the others are never unchecked by this loop.
        if (page.repRadios[i] && k == v.rateItem) page.repRadios[i]->setChecked(true);
    }
    // The engineer's lists show the same bytes.
    const EngineerOperatorTabControls& op = c_.operatorTab;
    if (op.repRate) {
        // Blocking signals keeps setCurrentIndex from emitting the list's change signals to
        // connected handlers while the view is copied in.
        const QSignalBlocker block(op.repRate);
        op.repRate->setCurrentIndex(v.rateItem);
    }
    if (op.sensorRotation) {
        const QSignalBlocker block(op.sensorRotation);
        op.sensorRotation->setCurrentIndex(v.rotationItem);
    }
}

}  // namespace tkmv
