// The combination view: the eight combination options of the key page and the engineer's
// combination controls (the LED-mode and game-profile switch choices, the gun-key check box, the
// combination-enable masks, the switch offset) with the recoil offsets beside them. Both sides
// show one state, the key editor's ComboState; every click or choice goes to the editor, and the
// window then redraws all views from the image.
#pragma once

#include "engineer/ui/engineer_page.h"
#include "keys/key_editor.h"
#include "keys/ui/key_page.h"
#include "skin/ui/page_view.h"

class QLineEdit;

namespace tkmv {

class ComboView : public PageView {
  public:
    // `editor` is the key page's editor: the options and the key labels share its state.
    // The key page's combination row and the engineer gun tab's combination editors.
    struct Controls {
        const KeyPageControls& keyPage;
        const EngineerGunTabControls& gunTab;
    };

    ComboView(WindowServices& window, const Controls& controls, KeyEditor& editor);

    void ImageShown() override;
    void ProfileShown(int profile) override;
    void LanguageChanged() override;
    void EngineerShown() override;

  private:
    // Img_ComboKey1..8 show "CbS_E" for an option that is on, "CbS_D" otherwise.
    void ShowOptions();
    // The engineer's choices, masks and offset from the editor's state; the recoil offsets from
    // the image.
    void ShowEngineerControls();

    void OptionClicked(int option);
    void MaskChosen();
    void OffsetTyped(const QString& text);
    void RecoilOffsetTyped(bool yAxis, int n, QLineEdit* edit, const QString& text);
    // After an edit: a refusal's message, or every view redrawn from the image.
    void Finish(const EditResult& result);

    WindowServices& window_;
    const Controls c_;
    KeyEditor& editor_;
};

}  // namespace tkmv
