/*
 * Fills OrgOptions from the "[org]" section of an ini file, starting from the member defaults and
 * keeping a default wherever the reader gives it back. LoadOrgOptions fetches the built-in
 * resource first; if that fails, it returns the defaults with the single load error.
 */
#include "skin/org_options.h"

#include <algorithm>

namespace tkmv {

OrgOptionsRead ReadOrgOptions(const IniFile& ini) {
    OrgOptionsRead read;
    OrgOptions& o = read.options;
    IniSectionReader r(ini, kOrgSection);
    // A flag is set only by exactly 1; a missing or bad key keeps the default.
    auto flag = [&r](const char* key, bool fallback) { return r.Int(key, fallback ? 1 : 0) == 1; };
    o.WebEnable = flag("Web_Enable", o.WebEnable);
    o.WebUrl = r.String("Web", o.WebUrl);
    o.WebX = r.Int("Web_X", o.WebX);
    o.WebY = r.Int("Web_Y", o.WebY);
    o.RevManuID = r.Int("Rev_Manu_ID", o.RevManuID);
    o.RevProID = r.Int("Rev_Pro_ID", o.RevProID);
    o.MacroPath = r.String("Path", o.MacroPath);
    o.TextRollEnable = flag("TR_Enable", o.TextRollEnable);
    o.GunDisplayEnable = flag("GD_Enable", o.GunDisplayEnable);
    o.DpiBarStyle = flag("DPILED_Status", o.DpiBarStyle);
    // Out-of-range counts move to the nearest end of the range: Gun7_Num=5 becomes 3, and 0
    // becomes 1.
    o.Gun6Num = std::clamp(r.Int("Gun6_Num", o.Gun6Num), 1, 2);
    o.Gun7Num = std::clamp(r.Int("Gun7_Num", o.Gun7Num), 1, 3);
    o.NumOrder = std::clamp(r.Int("Num_Order", o.NumOrder), 0, 1);
    // The reader's collected errors travel with the options, which are filled either way.
    read.errors = r.Errors();
    return read;
}

OrgOptionsRead LoadOrgOptions() {
    auto ini = IniFile::FromResource(kOrgResource);
    if (!ini) {
        OrgOptionsRead read;
        read.errors.push_back(ini.error());
        return read;
    }
    return ReadOrgOptions(*ini);
}

}  // namespace tkmv
