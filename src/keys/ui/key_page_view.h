// The key page's view: the button labels of the shown profile, the function menus (their sizes and
// entries for the page, opening, choosing) and the engineer key table's button editors, bound to
// the key editor of the core.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engineer/ui/engineer_page.h"
#include "keys/key_editor.h"
#include "keys/ui/engineer_keys_view.h"
#include "keys/ui/function_menu_view.h"
#include "keys/ui/key_page.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class KeyPageView : public PageView {
  public:
    // The key page, the button menus, and the engineer page's key editors and profile options.
    struct Controls {
        const KeyPageControls& keyPage;
        const FunctionMenuControls& functionMenus;
        const EngineerGunTabControls& gunTab;
        const EngineerOperatorTabControls& operatorTab;
        QWidget* engineerPage;  // gbPage7
    };

    KeyPageView(WindowServices& window, const Controls& controls);

    KeyEditor& Editor() { return editor_; }
    // What the button menu's fire macro entry opens (the recoil page).
    void SetFireMacroOpener(std::function<void(const KeyTarget&)> open) {
        fireMacro_ = std::move(open);
    }

    // What a row of the gun-key list (LB_Script) assigns: the row's code, or nothing.
    void SetGunKeyOfRow(std::function<std::optional<KeyCode>(int row)> gunKey) {
        gunKeyOfRow_ = std::move(gunKey);
    }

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
    // KeyStatusOnClick: the chosen entry goes to the target through the editor.
    void Choose(const KeyTarget& target, int menuId);
    // Key_AssemblyClick: the assembly-key dialog for a button of the key page.
    void AssignUserDefined(const KeyTarget& target);
    // LB_NameClick: the device macro of `row` runs on the button.
    void AssignMacro(const KeyTarget& target, int row);
    // LB_Name lists the mouse's macros as the image holds them.
    void ShowMacroNames();
    // Profile-switch codes for a combination slot carry the engineer's profile options.
    void TakeProfileOptions();
    // After an edit: the editor's message, if any, and every view redrawn.
    void Finish(const EditResult& result);

    WindowServices& window_;
    const Controls c_;
    KeyEditor& editor_;  // from the window's PageEditors
    std::unique_ptr<FunctionMenuView> menus_;
    std::function<std::optional<KeyCode>(int row)> gunKeyOfRow_;
    std::unique_ptr<EngineerKeysView> engineerKeys_;
    std::function<void(const KeyTarget&)> fireMacro_;
};

}  // namespace tkmv
