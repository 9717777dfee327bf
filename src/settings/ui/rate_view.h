// The report rate view: the advanced page's four rate buttons (Img_Rep1..4, rb_Rep1..4) bound to
// the rate editor. The engineer's rate and orientation lists are option lists of the engineer
// page; both pages are redrawn from the image after every read and every edit of either.
#pragma once

#include "engineer/ui/engineer_page.h"
#include "settings/rate_editor.h"
#include "settings/ui/advanced_page.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class RateView : public PageView {
  public:
    // The advanced page's report rates and the engineer operator tab's report box.
    struct Controls {
        const AdvancedPageControls& advancedPage;
        const EngineerOperatorTabControls& operatorTab;
    };

    RateView(WindowServices& window, const Controls& controls);

    RateEditor& Editor() { return editor_; }

    void ImageShown() override;

  private:
    void Draw();

    WindowServices& window_;
    const Controls c_;
    RateEditor& editor_;  // from the window's PageEditors
};

}  // namespace tkmv
