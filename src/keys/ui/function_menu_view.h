// The function menu's behaviour in the window: opening Pnl_Main at a key label or at a button
// editor of the engineer key table, highlighting the entry under the pointer, opening submenus by
// hovering, and closing (Escape, a press elsewhere in the window, or the owner). What a chosen
// entry does is the owner's business: the view tells it the entry and the target the menu was
// opened for.
#pragma once

#include <QObject>
#include <functional>

#include "keys/key_editor.h"
#include "keys/ui/function_menus.h"
#include "keys/ui/key_page.h"

class QWidget;

namespace tkmv {

class WindowServices;

class FunctionMenuView : public QObject {
    Q_OBJECT
  public:
    struct Handlers {
        // A leaf entry with a menu id was clicked (KeyStatusOnClick).
        std::function<void(const KeyTarget& target, int menuId)> chosen;
        // Key_Assembly was clicked (Key_AssemblyClick).
        std::function<void(const KeyTarget& target)> userDefined;
        // A row of the device macro list LB_Name was clicked (LB_NameClick).
        std::function<void(const KeyTarget& target, int row)> macroChosen;
        // A row of the gun-key list LB_Script was clicked (LB_ScriptClick).
        std::function<void(const KeyTarget& target, int row)> scriptChosen;
        // Key_FireMacro was clicked (Key_FireMacroClick): the recoil page opens for the target.
        std::function<void(const KeyTarget& target)> fireMacro;
        // Whether the target holds the function of menu entry `menuId` now (the menu marks it).
        std::function<bool(const KeyTarget& target, int menuId)> holds;
    };

    // The menus, the key page's labels they open at, and the engineer page (gbPage7) whose
    // editors open them too.
    struct Controls {
        const FunctionMenuControls& menus;
        const KeyPageControls& keyPage;
        QWidget* engineerPage;
    };

    FunctionMenuView(WindowServices& window, const Controls& controls, Handlers handlers);
    ~FunctionMenuView() override;

    // ShowPnlMain_OnClick: the menu for button `slot` (1..12) of the shown profile, opened from
    // its key label.
    void OpenAtKeyLabel(int slot);
    // TLShowPnlMain_OnClick: the menu for the target named by the last three digits of the
    // editor's name (btn_Key205, btn_ComboKey003).
    void OpenAtEngineerEditor(QWidget* editor);
    // HideAllMenu: every panel and both lists close.
    void Close();
    bool IsOpen() const { return open_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    enum class Role {
        Opener,       // Tag 1..13 except 11: opens the panel or list its Tag names
        CloseAll,     // Key_Assembly, Key_FireMacro: closes the second and third levels
        SpecialLeaf,  // a function of Pnl_Special: closes the third level
        Leaf,         // any other function
    };
    struct Entry {
        SkinLabel* label = nullptr;
        int id = 0;
        Role role = Role::Leaf;
        const FunctionMenuPanel* panel = nullptr;
    };

    const FunctionMenuControls& Menus() const;
    QWidget* Form() const;
    void Bind(const FunctionMenuPanel& panel, const FunctionMenuEntry& entry);
    void ShowMain(bool engineer);
    void Opened();
    void Entered(const Entry& e);
    void Left(const Entry& e);
    void Clicked(const Entry& e);
    void Highlight(SkinLabel* label, bool on);
    // The panel or list an opener's Tag names, and whether it is a third-level panel.
    QWidget* TargetOf(int tag, bool* level3) const;
    void OpenLevel2(const Entry& opener, QWidget* target);
    void OpenLevel3(const Entry& opener, QWidget* target);
    void HidePanel(QWidget* w);
    void HideLevel2(QWidget* except);
    void HideLevel3(QWidget* except);
    void HideLists(QWidget* except);
    bool InsideMenus(QWidget* w) const;

    WindowServices& window_;
    const Controls c_;
    Handlers handlers_;
    std::vector<Entry> entries_;
    KeyTarget target_;
    bool open_ = false;
    bool filtering_ = false;
};

}  // namespace tkmv
