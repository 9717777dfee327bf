// The report rate view: the advanced page's four rate buttons (Img_Rep1..4, rb_Rep1..4) bound to
// the rate editor. The engineer's rate and orientation lists are option lists of the engineer
// page; both pages are redrawn from the image after every read and every edit of either.
#pragma once

#include "settings/rate_editor.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class RateView : public PageView {
  public:
    explicit RateView(WindowServices& window);

    RateEditor& Editor() { return editor_; }

    void ImageShown() override;

  private:
    void Draw();

    WindowServices& window_;
    RateEditor editor_;
};

}  // namespace tkmv
