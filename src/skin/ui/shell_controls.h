// The shell's controls of the main window: the pages gbPage1..gbPage7, their backgrounds, the
// navigation families, the page-state and language radios and the covers. The shell
// (src/app/window_controls.h) builds them with every page's controls; the skin, the language and
// the accessibility code find them here by their names.
#pragma once

#include <QFrame>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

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

// Finds a named control below `form` (nullptr when there is none or it has another type). For the
// skin and language resources, which address controls by name.
template <typename T>
T* FindControl(const QWidget* form, const QString& name) {
    return form ? form->findChild<T*>(name) : nullptr;
}

// Page k (1..7) as the widget gbPage<k> of `form` (nullptr when there is none).
QWidget* Page(const QWidget* form, int k);

// The number 1..8 of the checked page-state radio rb_1..rb_8, 0 when none is checked.
int CheckedPageState(const QWidget* form);

}  // namespace tkmv
