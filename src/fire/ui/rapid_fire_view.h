// The rapid-fire keys' two views: the advanced page's repeat, interval and hold controls and the
// engineer page's group gbFireMode, bound to the rapid-fire editor of the core.
#pragma once

#include <QMetaObject>
#include <vector>

#include "engineer/ui/engineer_page.h"
#include "fire/rapid_fire.h"
#include "settings/ui/advanced_page.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class RapidFireView : public PageView {
  public:
    // The advanced page's repeat edits and the engineer operator tab's fire mode box.
    struct Controls {
        const AdvancedPageControls& advancedPage;
        const EngineerOperatorTabControls& operatorTab;
    };

    RapidFireView(WindowServices& window, const Controls& controls);
    // The edits outlive the view (an edit that loses the focus while the window closes finishes
    // its editing): their connections to the view end with it.
    ~RapidFireView() override;

    RapidFireEditor& Editor() { return editor_; }

    void ImageShown() override;
    void ProfileShown(int profile) override;
    void EngineerShown() override;

  private:
    void Show();
    // After an edit: the other views redraw (the key labels follow the new codes); this one keeps
    // its hold flags as edited.
    void Finish();

    WindowServices& window_;
    const Controls c_;
    RapidFireEditor& editor_;  // from the window's PageEditors
    bool editing_ = false;
    bool showing_ = false;
    std::vector<QMetaObject::Connection> editConnections_;
};

}  // namespace tkmv
