// The function menus of the key pages: the pop-up panels Pnl_Main, Pnl_Special and their submenus,
// whose entries assign a function to a button, and the two lists LB_Name and LB_Script.
#pragma once

#include <QFrame>
#include <QListWidget>
#include <QWidget>
#include <array>
#include <vector>

#include "skin/ui/skin_label.h"

namespace tkmv {

// One entry of a function menu: its label (Key_...) and its menu id, the label's "Tag": 1..13 for
// the entries that open a submenu, the menu::MenuId of its function otherwise (0 for none).
struct FunctionMenuEntry {
    SkinLabel* label = nullptr;
    int id = 0;
};

// A pop-up panel and its entries, top to bottom.
struct FunctionMenuPanel {
    QFrame* frame = nullptr;
    std::vector<FunctionMenuEntry> entries;

    // The label of the entry with that menu id, or nullptr.
    SkinLabel* Entry(int id) const {
        for (const FunctionMenuEntry& e : entries) {
            if (e.id == id) return e.label;
        }
        return nullptr;
    }
};

struct FunctionMenuControls {
    FunctionMenuPanel main;      // Pnl_Main
    FunctionMenuPanel mseKey;    // Pnl_MseKey
    FunctionMenuPanel special;   // Pnl_Special
    FunctionMenuPanel media;     // Pnl_Media
    FunctionMenuPanel www;       // Pnl_WWW
    FunctionMenuPanel myPC;      // Pnl_MyPC
    FunctionMenuPanel cpiKey;    // Pnl_CPIKey
    FunctionMenuPanel fireKey;   // Pnl_FireKey
    FunctionMenuPanel acpi;      // Pnl_ACPI
    FunctionMenuPanel profile;   // Pnl_Profile
    FunctionMenuPanel adjustXY;  // Pnl_AdjustXY
    // Key_TLFireMacro on Pnl_Main, hidden: the engineer page shows it in Key_FireMacro's place.
    FunctionMenuEntry tlFireMacro;
    SkinLabel* tlFireMacroMarker = nullptr;  // ST_TLFireMacro, its ">>"
    // The ">>" of the entries that open a submenu, in panel order: ST_Standard, ST_Special,
    // ST_Media, ST_WWW, ST_MyPC, ST_Macro (Pnl_Main), ST_CPIKey, ST_Fire, ST_ACPIKey,
    // ST_ProfileKey, ST_AdjustXY (Pnl_Special).
    std::array<SkinLabel*, 11> submenuMarkers{};
    QListWidget* nameList = nullptr;    // LB_Name
    QListWidget* scriptList = nullptr;  // LB_Script

    // Every panel, in the order they are built.
    std::array<FunctionMenuPanel*, 11> Panels() {
        return {&main,   &mseKey,  &special, &media,   &www,     &myPC,
                &cpiKey, &fireKey, &acpi,    &profile, &adjustXY};
    }
    std::array<const FunctionMenuPanel*, 11> Panels() const {
        return {&main,   &mseKey,  &special, &media,   &www,     &myPC,
                &cpiKey, &fireKey, &acpi,    &profile, &adjustXY};
    }
};

// Creates the panels as hidden children of the form, so that they open over the key page and the
// engineer page alike.
FunctionMenuControls BuildFunctionMenus(QWidget* form);

}  // namespace tkmv
