// The recoil page's view (gbPage6): the seven weapon cards, the stage fields, the stage colours,
// keep-left-key, Confirm and Exit, bound to the recoil editor of the core. The page is opened
// from the button menu's fire macro entry for one button of the key page.
#pragma once

#include <optional>

#include "fire/recoil_editor.h"
#include "fire/ui/fire_page.h"
#include "keys/key_editor.h"
#include "keys/ui/key_page.h"
#include "keys/ui/key_page_view.h"
#include "skin/ui/page_view.h"

class QLineEdit;

class QPushButton;

namespace tkmv {

class FirePageView : public PageView {
  public:
    // The key page's fire macro entry opens this page; gun keys are known by the key page
    // editor's rule.
    // The recoil page, the key page's labels (a confirmed button is named there), and the
    // engineer page's Import Gun Macro button.
    struct Controls {
        const FirePageControls& firePage;
        const KeyPageControls& keyPage;
        QPushButton* importButton;  // Btn_ImportGunMacro
    };

    FirePageView(WindowServices& window, const Controls& controls, KeyPageView& keyPage);

    RecoilEditor& Editor() { return editor_; }

    // The recoil page lies over the key page and shows (and takes the pointer on) only where its
    // own parts lie, not its background `background`: the window calls this when the page
    // shows and when one of its parts shows or hides.
    static void MaskPage(QWidget* page, const QWidget* background);

    // Key_FireMacroClick: the page opens for `target` with preset 1 chosen.
    void OpenFor(const KeyTarget& target);

    void ImageShown() override;
    void LanguageChanged() override;

  private:
    // Everything the page shows, from the editor; no edit handler runs meanwhile.
    void Show();
    void ShowKeepLeftKey();
    void Choose(int preset);
    void Edited(QLineEdit* edit, const std::string& corrected);
    void PickColour(int stage);
    void Confirm();
    void Exit();
    // Btn_ImportGunMacroClick: a recoil area file into the edit copy, the image and the mouse; a
    // file that is too short changes nothing and is named in a message.
    void ImportArea();
    void ShowOnlyThisPage();

    WindowServices& window_;
    const Controls c_;
    KeyEditor& keys_;
    RecoilEditor& editor_;  // from the window's PageEditors
    std::optional<KeyTarget> target_;
    bool showing_ = false;
};

}  // namespace tkmv
