// The CPI view: the advanced page's level rows (label, value bar, caption, current-level mark,
// colour swatch), the aiming-key bar, and the engineer page's CPI controls (level count, current
// level, value lists, colour edits, aiming value). Both pages show the CPI editor's state; every
// click, choice or typed colour goes to the editor, and the view redraws from its state.
#pragma once

#include <cstdint>

#include "engineer/ui/engineer_page.h"
#include "settings/cpi_editor.h"
#include "settings/ui/advanced_page.h"
#include "skin/ui/page_view.h"

class QLineEdit;

namespace tkmv {

class CpiView : public PageView {
  public:
    // The advanced page's CPI levels and the engineer operator tab's CPI box.
    struct Controls {
        const AdvancedPageControls& advancedPage;
        const EngineerOperatorTabControls& operatorTab;
    };

    CpiView(WindowServices& window, const Controls& controls);

    CpiEditor& Editor() { return editor_; }

    void ImageShown() override;
    void LanguageChanged() override;
    void CpiLevelChanged(std::uint8_t level) override;

  private:
    void Connect();
    void Draw();
    void ChooseColour(int level);
    // A refusal's message; a changed text back into its edit; then the redraw.
    void Finish(const CpiResult& result);

    WindowServices& window_;
    const Controls c_;
    CpiEditor& editor_;  // from the window's PageEditors
    QLineEdit* typing_ = nullptr;  // the colour edit whose typed text is being applied
};

}  // namespace tkmv
