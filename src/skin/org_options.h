#pragma once

#include <string>
#include <vector>

#include "skin/ini.h"
#include "skin/result.h"

namespace tkmv {

// The program options of the built-in resource "org", section "[org]". The member defaults are
// the values the shipped resource holds; they are also used for a key that is missing or not an
// integer.
struct OrgOptions {
    bool WebEnable = false;        // "Web_Enable": on only for exactly 1
    std::string WebUrl;            // "Web": opened by the web button
    int WebX = 10000;              // "Web_X": left of the web button pictures and labels
    int WebY = 8600;               // "Web_Y": their top
    int RevManuID = 0;             // "Rev_Manu_ID": second accepted manufacturer id
    int RevProID = 0;              // "Rev_Pro_ID": second accepted product id
    std::string MacroPath;         // "Path": folder of the macro library, empty = program folder
    bool TextRollEnable = false;   // "TR_Enable": exactly 1; kept, nothing depends on it
    bool GunDisplayEnable = true;  // "GD_Enable": exactly 1 shows the gun key panel
    bool DpiBarStyle = true;       // "DPILED_Status": exactly 1 lights only the current segment
    int Gun6Num = 2;               // "Gun6_Num": clamped to 1..2
    int Gun7Num = 3;               // "Gun7_Num": clamped to 1..3
    int NumOrder = 0;              // "Num_Order": clamped to 0..1; 0 ascending, 1 descending
};

struct OrgOptionsRead {
    OrgOptions options;
    std::vector<SkinError> errors;  // one per missing or non-integer key; defaults used there
};

constexpr const char* kOrgResource = "org";
constexpr const char* kOrgSection = "org";

// Reads the "[org]" section of `ini` with the rules above.
OrgOptionsRead ReadOrgOptions(const IniFile& ini);
// Reads the built-in resource "org"; a missing resource gives the defaults and one error.
OrgOptionsRead LoadOrgOptions();

}  // namespace tkmv
