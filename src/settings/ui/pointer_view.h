// The advanced page's bars for the desktop's own pointer settings: pointer speed, double-click
// time and wheel scroll lines, with the acceleration and one-screen switches. They show what the
// desktop holds after every read and write one setting per click; a setting the desktop lacks is
// disabled, its tooltip telling why. The window follows the double-click time at once.
#pragma once

#include <memory>

#include "settings/host/pointer_settings.h"
#include "settings/ui/advanced_page.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class PointerView : public PageView {
  public:
    // `page`: the advanced page, whose speed bars and checks show the desktop's settings.
    PointerView(WindowServices& window, const AdvancedPageControls& page,
                std::unique_ptr<host::PointerBackend> backend);

    host::PointerEditor& Editor() { return editor_; }

    void ImageShown() override;

  private:
    void Show();
    void Finish(const host::ApplyResult& result);

    WindowServices& window_;
    const AdvancedPageControls& page_;
    host::PointerEditor editor_;
};

}  // namespace tkmv
