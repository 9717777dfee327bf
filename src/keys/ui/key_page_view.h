// The key page's view: the button labels of the shown profile, the function menus' sizes and
// entries for the page, bound to the key editor of the core.
#pragma once

#include <memory>

#include "keys/key_editor.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class KeyPageView : public PageView {
  public:
    explicit KeyPageView(WindowServices& window);

    KeyEditor& Editor() { return editor_; }

    void ImageShown() override;
    void ProfileShown(int profile) override;
    void LanguageChanged() override;
    void EngineerShown() override;
    void CloseMenus() override;

  private:
    // Key1..Key12 show the texts of the shown profile's codes.
    void ShowKeyLabels();
    // The entries the menus offer on the key page of `profile`.
    void SizeMenusForProfile(int profile);

    WindowServices& window_;
    KeyEditor editor_;
};

}  // namespace tkmv
