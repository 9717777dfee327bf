/*
 * Keeps a fixed table of captions for the engineer page, indexed by caption id, each with an
 * English text and a Chinese text that may be empty, and answers lookups into it. The id links
 * every function: EngineerCaptionSetForLocale picks which text of an entry to use,
 * EngineerCaptionText and EngineerCaptionEntry fetch an entry by id, EngineerCaptionedControls
 * pairs control names with their caption id, and EngineerComboItemIds lists a combo box's item ids
 * in order. The table never changes, and the only state kept between calls is the control list
 * built on first use.
 */
#include "engineer/engineer_captions.h"

#include <array>
#include <cctype>

namespace tkmv {

namespace {

// The Chinese texts are those the page was designed with, where they are known.
const std::array<EngineerCaption, kEngineerCaptionCount> kCaptions{{
    {"Office Mode", ""},                                               // 0
    {"Gaming Mode", ""},                                               // 1
    {"Profile3", ""},                                                  // 2
    {"Advanced", ""},                                                  // 3
    {"Breathing Light", ""},                                           // 4
    {"Macro", ""},                                                     // 5
    {"Update", ""},                                                    // 6
    {"Engineer Mode", ""},                                             // 7
    {"Load", ""},                                                      // 8
    {"Save", ""},                                                      // 9
    {"Default", ""},                                                   // 10
    {"Import Base Macro", "导入普通宏"},                               // 11
    {"Import Fire Macro", "导入压枪宏"},                               // 12
    {"Load Patch Code", ""},                                           // 13
    {"LED Setting", ""},                                               // 14
    {"LED Mode:", ""},                                                 // 15
    {"LED Type:", ""},                                                 // 16
    {"LED Number:", ""},                                               // 17
    {"RGB LED", ""},                                                   // 18
    {"Sync LED", ""},                                                  // 19
    {"ZK LED", ""},                                                    // 20
    {"Off", ""},                                                       // 21
    {"Random", ""},                                                    // 22
    {"Sequence", ""},                                                  // 23
    {"Fixed", ""},                                                     // 24
    {"Blend", ""},                                                     // 25
    {"CPI Breath", ""},                                                // 26
    {"Sync Breath", ""},                                               // 27
    {"Sync No-breath", ""},                                            // 28
    {"Random", ""},                                                    // 29
    {"Blend", ""},                                                     // 30
    {"Fixed", ""},                                                     // 31
    {"CPI Breath", ""},                                                // 32
    {"LED Mode Select", ""},                                           // 33
    {"CPI", ""},                                                       // 34
    {"CPI Steps:", ""},                                                // 35
    {"Current CPI:", ""},                                              // 36
    {"CPI 1:", ""},                                                    // 37
    {"CPI 2:", ""},                                                    // 38
    {"CPI 3:", ""},                                                    // 39
    {"CPI 4:", ""},                                                    // 40
    {"CPI 5:", ""},                                                    // 41
    {"CPI 6:", ""},                                                    // 42
    {"CPI 7:", ""},                                                    // 43
    {"CPI 8:", ""},                                                    // 44
    {"Fire Key", "连击键"},                                            // 45
    {"Fire Key 1:", ""},                                               // 46
    {"Fire Key 2:", ""},                                               // 47
    {"Fire Key 3:", ""},                                               // 48
    {"Repeat", ""},                                                    // 49
    {"Time (*1ms)", "间隔时间(*1ms)"},                                 // 50
    {"Continue", "按住持续连发"},                                      // 51
    {"VID/PID/USB Description", ""},                                   // 52
    {"VID:", ""},                                                      // 53
    {"(Hex)", ""},                                                     // 54
    {"PID:", ""},                                                      // 55
    {"(Hex)", ""},                                                     // 56
    {"USB Description:", ""},                                          // 57
    {"LED Color", ""},                                                 // 58
    {"Color1 R:", ""},                                                 // 59
    {"Color1 G:", ""},                                                 // 60
    {"Color1 B:", ""},                                                 // 61
    {"Color2 R:", ""},                                                 // 62
    {"Color2 G:", ""},                                                 // 63
    {"Color2 B:", ""},                                                 // 64
    {"Color3 R:", ""},                                                 // 65
    {"Color3 G:", ""},                                                 // 66
    {"Color3 B:", ""},                                                 // 67
    {"Color4 R:", ""},                                                 // 68
    {"Color4 G:", ""},                                                 // 69
    {"Color4 B:", ""},                                                 // 70
    {"Color5 R:", ""},                                                 // 71
    {"Color5 G:", ""},                                                 // 72
    {"Color5 B:", ""},                                                 // 73
    {"Color6 R:", ""},                                                 // 74
    {"Color6 G:", ""},                                                 // 75
    {"Color6 B:", ""},                                                 // 76
    {"Color7 R:", ""},                                                 // 77
    {"Color7 G:", ""},                                                 // 78
    {"Color7 B:", ""},                                                 // 79
    {"Color8 R:", ""},                                                 // 80
    {"Color8 G:", ""},                                                 // 81
    {"Color8 B:", ""},                                                 // 82
    {"Color9 R:", ""},                                                 // 83
    {"Color9 G:", ""},                                                 // 84
    {"Color9 B:", ""},                                                 // 85
    {"Color10 R:", ""},                                                // 86
    {"Color10 G:", ""},                                                // 87
    {"Color10 B:", ""},                                                // 88
    {"CPI Color", ""},                                                 // 89
    {"LED Breath", ""},                                                // 90
    {"LED Lower:", ""},                                                // 91
    {"LED Upper:", ""},                                                // 92
    {"Lower Delay:", ""},                                              // 93
    {"Upper Delay:", ""},                                              // 94
    {"Step Delay:", ""},                                               // 95
    {"Switch Mouse LED Mode:", ""},                                    // 96
    {"No", "无"},                                                      // 97
    {"'Back'+'Right Key'", "'后退'+'右键'组合键"},                     // 98
    {"Switch Mouse Gaming Mode:", ""},                                 // 99
    {"No", "无"},                                                      // 100
    {"Press 'Middle Key'", "长按'中键'"},                              // 101
    {"Press 'CPI Loop'", "长按'CPI循环'"},                             // 102
    {"Press 'CPI +'", "长按'CPI +'"},                                  // 103
    {"Press 'CPI -'", "长按'CPI -'"},                                  // 104
    {"'Back'+'Right Key'", "'后退'+'右键'组合键"},                     // 105
    {"'Forward'+'Right Key'", "'前进'+'右键'组合键"},                  // 106
    {"Enable Gun Key Switch Gaimg Mode", "使能枪键进行游戏模式切换"},  // 107
    {"AIM Key CPI:", ""},                                              // 108
    {"Button Effect Switch:", ""},                                     // 109
    {"Off", ""},                                                       // 110
    {"On", ""},                                                        // 111
    {"Office Mode Color:", ""},                                        // 112
    {"Gaming Mode Color:", ""},                                        // 113
    {"Profile 3 Color:", ""},                                          // 114
    {"Color 1", ""},                                                   // 115
    {"Color 2", ""},                                                   // 116
    {"Color 3", ""},                                                   // 117
    {"Color 4", ""},                                                   // 118
    {"Color 5", ""},                                                   // 119
    {"Color 6", ""},                                                   // 120
    {"Color 7", ""},                                                   // 121
    {"Color 8", ""},                                                   // 122
    {"Color 9", ""},                                                   // 123
    {"Color 10", ""},                                                  // 124
    {"Fixed Color", ""},                                               // 125
    {"USB Report:", ""},                                               // 126
    {"Sensor Rotation:", ""},                                          // 127
    {"Vendor ID:", ""},                                                // 128
    {"Product ID:", ""},                                               // 129
    {"Current Profile:", ""},                                          // 130
    {"Office Mode", ""},                                               // 131
    {"Gaming Mode", ""},                                               // 132
    {"Profile 3", ""},                                                 // 133
    {"Current Profile Color:", ""},                                    // 134
    {"CPI/Profile Test", ""},                                          // 135
    {"Profile", ""},                                                   // 136
    {"Fire Key X/Y Offset", ""},                                       // 137
    {"Fire Key Setting", "枪键参数配置"},                              // 138
    {"Is Left Key in Fire Key:", "枪键是否保留左键"},                  // 139
    {"Fire Key Start:", "枪键起始位置"},                               // 140
    {"Fire Key Number:", "枪键数量"},                                  // 141
    {"New Fire Key", "新增枪键"},                                      // 142
    {"Delete Fire Key", "删除枪键"},                                   // 143
}};

// Builds the inclusive run first..last, so Range(18, 20) gives {18, 19, 20}, three ids, and
// Range(97, 98) gives two. When first is greater than last the loop never runs and the result is
// empty.
std::vector<int> Range(int first, int last) {
    std::vector<int> ids;
    // The bound is <=, so last itself is included; ids are appended in rising order, which is the
    // order EngineerComboItemIds hands them out.
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

}  // namespace

// Unlike EngineerCaptionText this does not check the id itself: std::array::at throws
// std::out_of_range for a negative id, which becomes a huge size_t after the cast, or for one at
// or past the table's size. The returned reference points into the static table and stays valid
// for the whole run.
const EngineerCaption& EngineerCaptionEntry(int id) {
    return kCaptions.at(static_cast<std::size_t>(id));
}

// Returns the text for one id in the chosen set. For example id 11 in the Chinese set gives its
// Chinese text, while id 0 in the Chinese set has an empty Chinese text and so gives its English
// one, "Office Mode".
std::string EngineerCaptionText(int id, EngineerCaptionSet set) {
    // Ids outside 0..kEngineerCaptionCount-1 give an empty string rather than throwing, so an
    // unknown id yields an empty caption instead of an exception.
    if (id < 0 || id >= kEngineerCaptionCount) return {};
    const EngineerCaption& c = kCaptions[static_cast<std::size_t>(id)];
    // Only the first character is tested: an empty Chinese text falls back to English, so the
    // Chinese set gives the English caption for every id that has no Chinese one. The English set
    // ignores the Chinese text altogether.
    if (set == EngineerCaptionSet::Chinese && *c.chinese != '\0') return c.chinese;
    return c.english;
}

// Chooses the Chinese set only for Simplified Chinese locale names and English for everything
// else, Traditional Chinese included. The name is normalised first so that case and separator do
// not matter: "zh-Hans-CN" and "ZH_hans_cn" both become "zh_hans_cn" and pick Chinese, "zh-TW"
// becomes "zh_tw" and picks English, and an empty name stays empty and picks English.
EngineerCaptionSet EngineerCaptionSetForLocale(std::string_view localeName) {
    std::string name;
    for (char ch : localeName) {
        // Each '-' becomes '_' and every other character is lowercased; the cast to unsigned char
        // keeps std::tolower defined for bytes above 127, which would be negative as plain char.
        // Characters such as '.' are kept, so "zh.UTF-8" becomes "zh.utf_8", which passes none of
        // the tests below.
        name += ch == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    // rfind with a start position of 0 can only match at the very beginning, so this is a prefix
    // test: "zh_cn" matches "zh_cn" and "zh_cn_x" but not "xzh_cn".
    const auto starts = [&name](std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
    // Simplified Chinese: the Hans script, or Chinese of mainland China or Singapore.
    const bool simplified = starts("zh_hans") || starts("zh_cn") || starts("zh_sg") ||
                            name == "zh" ||
                            (starts("zh_") && name.find("hans") != std::string::npos);
    // Here simplified is true for "zh" alone, for the three prefixes, and for any "zh_" name
    // containing "hans" further on, such as "zh_hk_hans"; "zh_hant_tw" contains "han" but not
    // "hans" and so yields English.
    return simplified ? EngineerCaptionSet::Chinese : EngineerCaptionSet::English;
}

// Pairs each control name with the caption id to show on it. The list is built once, on the first
// call, as a function-local static whose initialisation C++ makes thread-safe, and every call
// returns a reference to that same vector. It is not sorted by id or name, and an id can appear
// more than once: lbl_CPIColor1..8 reuse ids 37..44, the same captions as lbl_CPI1..8.
const std::vector<EngineerCaptionedControl>& EngineerCaptionedControls() {
    // Many ids appear in neither this list nor the combo lists, for instance the colour channel
    // captions 59..88, the "(Hex)" captions 54 and 56 and the LED mode names 21..33; they stay
    // reachable by id. lbl_LEDMode takes id 16 and lbl_BreMode id 15.
    static const std::vector<EngineerCaptionedControl> controls{{"Btn_Main_6", 0},
                                                                {"Btn_Switch_6", 1},
                                                                {"Btn_Fixed_6", 2},
                                                                {"Btn_Adv_6", 3},
                                                                {"Btn_Breath_6", 4},
                                                                {"Btn_Macro_6", 5},
                                                                {"Btn_Update_6", 6},
                                                                {"Btn_Engineer_6", 7},
                                                                {"Btn_Load_6", 8},
                                                                {"Btn_Save_6", 9},
                                                                {"Btn_Default", 10},
                                                                {"Btn_ImportBaseMacro", 11},
                                                                {"Btn_ImportGunMacro", 12},
                                                                {"Btn_PatchCode", 13},
                                                                {"gbLight", 14},
                                                                {"lbl_LEDMode", 16},
                                                                {"gbCPI", 34},
                                                                {"lbl_CPISteps", 35},
                                                                {"lbl_CurrentCPI", 36},
                                                                {"lbl_CPI1", 37},
                                                                {"lbl_CPI2", 38},
                                                                {"lbl_CPI3", 39},
                                                                {"lbl_CPI4", 40},
                                                                {"lbl_CPI5", 41},
                                                                {"lbl_CPI6", 42},
                                                                {"lbl_CPI7", 43},
                                                                {"lbl_CPI8", 44},
                                                                {"lbl_CPIColor1", 37},
                                                                {"lbl_CPIColor2", 38},
                                                                {"lbl_CPIColor3", 39},
                                                                {"lbl_CPIColor4", 40},
                                                                {"lbl_CPIColor5", 41},
                                                                {"lbl_CPIColor6", 42},
                                                                {"lbl_CPIColor7", 43},
                                                                {"lbl_CPIColor8", 44},
                                                                {"lbl_Fire1", 46},
                                                                {"lbl_Fire2", 47},
                                                                {"lbl_Fire3", 48},
                                                                {"lbl_VID", 53},
                                                                {"lbl_PID", 55},
                                                                {"lbl_USBDesc", 57},
                                                                {"gbLEDColor", 58},
                                                                {"gbCPIColor", 89},
                                                                {"lbl_Lower", 91},
                                                                {"lbl_Upper", 92},
                                                                {"lbl_LowerTime", 93},
                                                                {"lbl_UpperTime", 94},
                                                                {"lbl_StepTime", 95},
                                                                {"lbl_AIM", 108},
                                                                {"lbl_BtnEFT", 109},
                                                                {"lbl_Profile1Color", 112},
                                                                {"lbl_Profile2Color", 113},
                                                                {"lbl_Profile3Color", 114},
                                                                {"lbl_LEDCol1", 115},
                                                                {"lbl_LEDCol2", 116},
                                                                {"lbl_LEDCol3", 117},
                                                                {"lbl_LEDCol4", 118},
                                                                {"lbl_LEDCol5", 119},
                                                                {"lbl_LEDCol6", 120},
                                                                {"lbl_LEDCol7", 121},
                                                                {"lbl_LEDCol8", 122},
                                                                {"lbl_LEDCol9", 123},
                                                                {"lbl_LEDCol10", 124},
                                                                {"lbl_RepRate", 126},
                                                                {"lbl_SensorRotation", 127},
                                                                {"lbl_VendorID", 128},
                                                                {"lbl_ProductID", 129},
                                                                {"lbl_Profile", 130},
                                                                {"lbl_ProfileColor", 134},
                                                                {"lbl_LEDNum", 17},
                                                                {"lbl_BreMode", 15},
                                                                {"gbFireMode", 45},
                                                                {"lbl_FireKeyRepeat", 49},
                                                                {"lbl_FireKeyTime", 50},
                                                                {"lbl_FireKeyContinue", 51},
                                                                {"gbUSBDesc", 52},
                                                                {"cb_IsGunFireMode", 107},
                                                                {"gbSOS", 138},
                                                                {"btn_AddScript", 142},
                                                                {"btn_DelScript", 143}};
    // Every id listed here lies inside the table, so EngineerCaptionText finds a caption for each
    // of them.
    return controls;
}

// Gives the caption ids of a combo box's items in item order, matching the control name exactly
// and with case. An unknown name gives an empty vector, and so does a captioned control that is
// not a combo here, such as cb_IsGunFireMode, which appears only in the caption list.
std::vector<int> EngineerComboItemIds(std::string_view control) {
    // cb_LEDMode gets ids 18, 19 and 20, three items; the nearby ids 21..33 are offered by no
    // combo here.
    if (control == "cb_LEDMode") return Range(18, 20);
    // cb_ChangeLEDModeFun gets the two ids 97 and 98, and cb_ChangeFireFun on the next line gets
    // seven, 100 through 106; ids 99 and 107, between and after them, are not items.
    if (control == "cb_ChangeLEDModeFun") return Range(97, 98);
    if (control == "cb_ChangeFireFun") return Range(100, 106);
    // cb_BtnEFT gets 110 and 111, two items, and cb_Profile gets 131..133, three.
    if (control == "cb_BtnEFT") return Range(110, 111);
    if (control == "cb_Profile") return Range(131, 133);
    if (control == "cb_ProfileColor" || control == "cb_Profile1Color" ||
        control == "cb_Profile2Color" || control == "cb_Profile3Color") {
        // All four colour combos share one list of eleven ids, 115 through 125: the ten numbered
        // colours followed by the fixed-colour entry at 125, so item index i maps to id 115 + i.
        return Range(115, 125);
    }
    // Returning an empty vector instead of throwing lets any control name be asked about.
    return {};
}

}  // namespace tkmv
