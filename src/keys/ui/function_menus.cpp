/*
 * Builds the eleven pop-up function panels, from a fixed table, as children of the form, plus the
 * two lists LB_Name and LB_Script, and returns their widgets in one FunctionMenuControls. Each
 * panel gets one 24-pixel label per entry, stacked from y = 1. The entry's menu id is stored both
 * in the entry and in the label's "Tag" property, and entries that open a submenu also get a ">>"
 * marker label. Pnl_Main also gets the Key_TLFireMacro label, laid over Key_FireMacro's row.
 * Panels and lists are all created at the origin.
 */
#include "keys/ui/function_menus.h"

#include <QHash>
#include <QStringList>

#include "keys/menu_codes.h"
#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;

FunctionMenuControls BuildFunctionMenus(QWidget* form) {
    using C = FunctionMenuControls;
    // member is a pointer-to-member into FunctionMenuControls, so one loop fills whichever panel a
    // row names; width is the panel's width in pixels.
    struct PanelDef {
        const char* name;
        FunctionMenuPanel C::*member;
        QStringList entries;
        int width;
    };
    // Entry order is top-to-bottom order, and submenuMarkers is filled in this same order, so
    // reordering rows here reorders that array.
    const PanelDef panels[] = {
        {"Pnl_Main",
         &C::main,
         {"Key_Standard", "Key_Special", "Key_Media", "Key_WWW", "Key_MyPC", "Key_Assembly",
          "Key_Macro", "Key_FireMacro"},
         190},
        {"Pnl_MseKey",
         &C::mseKey,
         {"Key_Left", "Key_Right", "Key_Middle", "Key_B4", "Key_B5"},
         170},
        {"Pnl_Special",
         &C::special,
         {"Key_CPIKey", "Key_Fire", "Key_ACPIKey", "Key_ProfileKey", "Key_AIM", "Key_LEDMode",
          "Key_LEDSwitch", "Key_BtnEFT", "Key_ReportRate", "Key_KeyOff", "Key_FireMacroKey",
          "Key_FireMacroOff", "Key_AdjustXY"},
         210},
        {"Pnl_Media",
         &C::media,
         {"Key_PlayPause", "Key_Stop", "Key_PreviousTrack", "Key_NextTrack", "Key_VolumePlus",
          "Key_VolumeMinus", "Key_Mute"},
         170},
        {"Pnl_WWW",
         &C::www,
         {"Key_WWWHome", "Key_WWWSearch", "Key_WWWBack", "Key_WWWForward", "Key_WWWStop",
          "Key_WWWRefresh", "Key_WWWFavorites"},
         170},
        {"Pnl_MyPC", &C::myPC, {"Key_Computer", "Key_Calculator", "Key_EMail", "Key_Desktop"}, 170},
        {"Pnl_CPIKey", &C::cpiKey, {"Key_CPI", "Key_CPII", "Key_CPID"}, 170},
        {"Pnl_FireKey", &C::fireKey, {"Key_Fire1", "Key_Fire2", "Key_Fire3"}, 170},
        {"Pnl_ACPI", &C::acpi, {"Key_PowerDown", "Key_Sleep", "Key_WakeUp"}, 170},
        {"Pnl_Profile",
         &C::profile,
         {"Key_Profile1", "Key_Profile2", "Key_Profile3", "Key_Profile"},
         170},
        {"Pnl_AdjustXY", &C::adjustXY, {"Key_AdjustXYFn", "Key_AdjustXYSwitch"}, 170},
    };
    // Submenu targets of the opening entries.
    const QHash<QString, int> tags = {
        {"Key_Standard", 1},    {"Key_Special", 2},     {"Key_Media", 3},      {"Key_WWW", 4},
        {"Key_MyPC", 5},        {"Key_Macro", 6},       {"Key_CPIKey", 7},     {"Key_Fire", 8},
        {"Key_ACPIKey", 9},     {"Key_ProfileKey", 10}, {"Key_FireMacro", 11}, {"Key_AdjustXY", 12},
        {"Key_TLFireMacro", 13}};
    // Entries named here get a ">>" marker: 11 of them, six on Pnl_Main and five on Pnl_Special,
    // matching the 11 slots of submenuMarkers. Key_FireMacro and Key_TLFireMacro have tags but no
    // marker here.
    const QHash<QString, QString> markers = {
        {"Key_Standard", "ST_Standard"}, {"Key_Special", "ST_Special"},
        {"Key_Media", "ST_Media"},       {"Key_WWW", "ST_WWW"},
        {"Key_MyPC", "ST_MyPC"},         {"Key_Macro", "ST_Macro"},
        {"Key_CPIKey", "ST_CPIKey"},     {"Key_Fire", "ST_Fire"},
        {"Key_ACPIKey", "ST_ACPIKey"},   {"Key_ProfileKey", "ST_ProfileKey"},
        {"Key_AdjustXY", "ST_AdjustXY"}};

    FunctionMenuControls c;
    // Index of the next free slot of submenuMarkers.
    std::size_t markerCount = 0;
    Builder b(form);
    for (const PanelDef& def : panels) {
        FunctionMenuPanel& target = c.*def.member;
        const int count = int(def.entries.size());
        // The height fits the rows plus one pixel of frame above and below. Pnl_Special, with 13
        // entries, is 24 * 13 + 2 = 314 high, and its last row starts at y = 1 + 24 * 12 = 289 and
        // ends at 313.
        auto* panel = b.Box(def.name, QRect(0, 0, def.width, 24 * count + 2), false);
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        target.frame = panel;
        Builder e(panel);
        int y = 1;
        for (const QString& entry : def.entries) {
            auto* label = e.Label(entry, QRect(2, y, def.width - 4, 24));
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setShrinkToFit(true);
            // An entry starts with its tag, or 0 if it has none. A name found in MenuEntries()
            // then replaces that with the menu id, and the last match wins.
            int id = tags.value(entry, 0);
            for (const MenuEntry& m : MenuEntries()) {
                if (QString::fromLatin1(m.name.data(), int(m.name.size())) == entry) id = m.id;
            }
            // The id is kept on the label too, so code holding only the label can read it.
            label->setProperty("Tag", id);
            target.entries.push_back({label, id});
            if (markers.contains(entry)) {
                // The marker sits at the row's right end, x = width - 24 (146 on a 170-wide
                // panel), inside the entry label, which ends at width - 2.
                auto* marker = e.Label(markers.value(entry), QRect(def.width - 24, y, 20, 24));
                marker->setText(">>");
                // Transparent to the mouse, so presses and hovers over the ">>" reach the entry
                // label beneath it.
                marker->setAttribute(Qt::WA_TransparentForMouseEvents);
                // A marker beyond the array's 11 slots would still be created, but not recorded.
                if (markerCount < c.submenuMarkers.size()) c.submenuMarkers[markerCount++] = marker;
            }
            y += 24;
        }
        if (def.member == &C::main) {
            // The engineer page's fire-macro entry takes the place of Key_FireMacro.
            auto* tl = e.Label("Key_TLFireMacro", QRect(2, 1 + 24 * 7, def.width - 4, 24), false);
            tl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            tl->setProperty("Tag", 13);
            c.tlFireMacro = {tl, 13};
            auto* marker =
                e.Label("ST_TLFireMacro", QRect(def.width - 24, 1 + 24 * 7, 20, 24), false);
            marker->setText(">>");
            marker->setAttribute(Qt::WA_TransparentForMouseEvents);
            c.tlFireMacroMarker = marker;
        }
    }
    // Both lists start empty, with a fixed size of 170 by 200.
    c.nameList = b.List("LB_Name", QRect(0, 0, 170, 200), false);
    c.scriptList = b.List("LB_Script", QRect(0, 0, 170, 200), false);
    return c;
}

}  // namespace tkmv
