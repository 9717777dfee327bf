// The main window's controls: the shell's own (skin/ui/shell_controls.h) and every page's, each
// built by its subsystem's page builder (keys/ui, settings/ui, macros/ui, fire/ui, engineer/ui).
// BuildMainWindowControls creates them as children of the form, each with its objectName, in an
// order that keeps the stacking of the controls. Positions, colours, pictures and texts come later
// from Skin::ApplySkin and ApplyLanguage, which address the controls by their names; here every
// control gets a sensible default place. The window hands each page view its own part.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "engineer/ui/engineer_page.h"
#include "engineer/ui/support_page.h"
#include "fire/ui/fire_page.h"
#include "keys/ui/function_menus.h"
#include "keys/ui/key_page.h"
#include "macros/ui/macro_page.h"
#include "settings/ui/advanced_page.h"
#include "settings/ui/light_page.h"
#include "skin/ui/shell_controls.h"

namespace tkmv {

// Every page's controls. The page structs hold widget pointers only (besides the function menus'
// entry lists): the completeness test counts their members by their size.
struct MainWindowControls {
    ShellControls shell;
    KeyPageControls keyPage;             // gbPage1
    FunctionMenuControls functionMenus;  // Pnl_Main and its submenus
    AdvancedPageControls advancedPage;   // gbPage2
    LightPageControls lightPage;         // gbPage3
    MacroPageControls macroPage;         // gbPage4
    SupportPageControls supportPage;     // gbPage5
    FirePageControls firePage;           // gbPage6
    EngineerPageControls engineerPage;   // gbPage7
};

// Creates gbPage1..gbPage7, the hidden page-state group gbPageCtl with rb_1..rb_8 (rb_1 checked),
// rb_Lang1..rb_Lang3 (rb_Lang1 checked), the covers Disable_All_1..5 and Disable_All_4_1, and every
// named control of the pages. Calling it twice on the same form builds nothing more and returns
// the controls of the first call; a null form gives an empty set.
MainWindowControls BuildMainWindowControls(QWidget* form);

// The controls BuildMainWindowControls made on `form`, nullptr when it has made none there. They
// live as long as the form.
const MainWindowControls* BuiltControls(const QWidget* form);

// The button-assignment labels Key1..Key12 of the key page.
void SetKeyLabelTexts(QWidget* form, const std::array<QString, 12>& texts);
std::array<QString, 12> KeyLabelTexts(const QWidget* form);

}  // namespace tkmv
