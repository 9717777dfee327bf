// The pages and named controls of the main window.
//
// BuildMainWindowControls creates every page, cover, navigation family and page control as a
// child of the form, each with its objectName, and returns them as typed pointers. Each page's
// builder lives with its subsystem (keys/ui, settings/ui, macros/ui, fire/ui, engineer/ui); the
// shell's controls (pages, covers, navigation families, page-state radios) are built here.
// Positions, colours, pictures and texts come later from Skin::ApplySkin and ApplyLanguage, which
// address the controls by their names; here every control gets a sensible default place.
#pragma once

#include <QFrame>
#include <QRadioButton>
#include <QString>
#include <QStringList>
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
#include "skin/ui/skin_label.h"

namespace tkmv {

// Navigation and page button families: copy n (1..5) is label "Btn_" + family + "_" + n lying on
// picture "Img_" + family + "_" + n on gbPage<n>.
inline const QStringList& ButtonFamilies() {
    static const QStringList families = {"Confirm1", "Confirm2", "Confirm3", "Exit1", "Exit2",
                                         "Main",     "Switch",   "Fixed",    "Adv",   "Breath",
                                         "Macro",    "Update",   "Engineer", "Save",  "Load",
                                         "Lang1",    "Lang2",    "Lang3",    "Web"};
    return families;
}

// The families in ButtonFamilies() order.
enum class NavFamily {
    Confirm1,
    Confirm2,
    Confirm3,
    Exit1,
    Exit2,
    Main,
    Switch,
    Fixed,
    Adv,
    Breath,
    Macro,
    Update,
    Engineer,
    Save,
    Load,
    Lang1,
    Lang2,
    Lang3,
    Web,
};
inline constexpr int kNavFamilyCount = int(NavFamily::Web) + 1;

// One copy of a navigation family: the caption label lying on its picture.
struct NavButton {
    SkinLabel* picture = nullptr;  // Img_<family>_<n>
    SkinLabel* button = nullptr;   // Btn_<family>_<n>
};

// The shell's controls.
struct ShellControls {
    std::array<QFrame*, 7> pages{};           // gbPage1..gbPage7
    std::array<SkinLabel*, 6> backgrounds{};  // Img_Base_1..Img_Base_6
    // Copy n of each family at [family][n - 1], families in ButtonFamilies() order.
    std::array<std::array<NavButton, 5>, kNavFamilyCount> navigation{};
    std::array<QRadioButton*, 8> pageStates{};  // rb_1..rb_8 (gbPageCtl)
    std::array<QRadioButton*, 3> languages{};   // rb_Lang1..rb_Lang3 (gbLangCtl)
    std::array<SkinLabel*, 5> covers{};         // Disable_All_1..Disable_All_5
    SkinLabel* macroCover = nullptr;            // Disable_All_4_1

    // Page k (1..7).
    QFrame* Page(int k) const { return k >= 1 && k <= 7 ? pages[k - 1] : nullptr; }
    // Copy n (1..5) of a family.
    const NavButton& Nav(NavFamily family, int n) const { return navigation[int(family)][n - 1]; }
};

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

// Finds a named control below `form` (nullptr when there is none or it has another type). For the
// skin and language resources, which address controls by name.
template <typename T>
T* FindControl(const QWidget* form, const QString& name) {
    return form ? form->findChild<T*>(name) : nullptr;
}

// The button-assignment labels Key1..Key12 of the key page.
void SetKeyLabelTexts(QWidget* form, const std::array<QString, 12>& texts);
std::array<QString, 12> KeyLabelTexts(const QWidget* form);

// Page k (1..7) as the widget gbPage<k>.
QWidget* Page(const QWidget* form, int k);

// The number 1..8 of the checked page-state radio rb_1..rb_8, 0 when none is checked.
int CheckedPageState(const QWidget* form);

}  // namespace tkmv
