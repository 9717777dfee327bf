// The built-in layouts "org1".."org3": each holds every key the window and the dialogs read,
// with colours in range and every shown element inside the window (or the dialog panel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resources.h"
#include "skin/ini.h"
#include "skin/png.h"

namespace tkmv {
namespace {

// Window size in pixels; every Inside check on window places uses it.
constexpr int kWindowW = 1030, kWindowH = 662;

// "Key{1..12}_X" -> "Key1_X" .. "Key12_X" (one range per pattern).
std::vector<std::string> Expand(const std::string& pattern) {
    // Expands only the first brace pair; a pattern without one comes back alone.
    const auto open = pattern.find('{');
    if (open == std::string::npos) return {pattern};
    const auto dots = pattern.find("..", open), close = pattern.find('}', open);
    // For "DPI{1..8}_Steps_D" the brace is at 3, the numbers between "{" and ".." and between ".."
    // and "}" are 1 and 8, and the result runs DPI1_Steps_D to DPI8_Steps_D.
    const int first = std::stoi(pattern.substr(open + 1, dots - open - 1));
    const int last = std::stoi(pattern.substr(dots + 2, close - dots - 2));
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(pattern.substr(0, open) + std::to_string(i) + pattern.substr(close + 1));
    return out;
}

// Keys read as plain integers (sizes, widths, gaps, kept values) by groups A..J and K, L, M.
const char* const kPlainKeys[] = {"Size_A",
                                  "Size_B",
                                  "Btn_Space_F",
                                  "Btn_Space_B",
                                  "Size_C",
                                  "Size_G",
                                  "M_L_W",
                                  "SP_L_W",
                                  "O_L_W",
                                  "Size_D",
                                  "DPI_Orientation",
                                  "DPI{1..8}_Steps_D",
                                  "AIMDPI_Steps_D",
                                  "Size_E",
                                  "StepTime_D",
                                  "Size_F",
                                  "MacroNameHeight",
                                  "PCMacroName_H",
                                  "PCMacroName_W",
                                  "MseMacroName_H",
                                  "MseMacroName_W",
                                  "MacroContent_H",
                                  "MacroContent_W",
                                  "RecDelay_H",
                                  "InsertRecDelay_H",
                                  "Size_I",
                                  "Size_J",
                                  "Size_K",
                                  "AKC_W",
                                  "Size_L",
                                  "MNC_W",
                                  "Size_M",
                                  "NewXVal_W",
                                  "NewYVal_W"};

// Colour triples (prefix + "_R", "_G", "_B").
const char* const kColours[] = {"Color_A",          "Color_B",
                                "Color_C",          "Color_G",
                                "Color_G_Back",     "Color_G_Border",
                                "Color_G_SF",       "Color_G_SP",
                                "Color_D_Selected", "Color_D_notSelected",
                                "Color_D_Back",     "Color_D_Border",
                                "Color_E",          "Color_F",
                                "Color_F_LBack",    "Color_F_LBorder",
                                "Color_F_Font",     "Color_F_Back",
                                "Color_I",          "Color_J",
                                "Color_J_Font",     "Color_J_Back",
                                "Color_J_Border",   "Color_K",
                                "Color_K_AK",       "Color_L",
                                "Color_L_MN",       "Color_M",
                                "Color_M_MN"};

// Elements with an "_Enable" key (groups A, B, C); their positions are read only when enabled.
struct Switchable {
    // Name pattern, passed through Expand, whose "_Enable", "_X" and "_Y" keys are read.
    const char* name;
    int w, h;  // size of the picture placed there
};
// With the ranges expanded the table yields 5 + 12 + 12 + 8 = 37 names, of which at least 30 must
// be shown.
const Switchable kSwitchable[] = {{"Btn_A2", 110, 27},     {"Btn_A3", 110, 27},
                                  {"Btn_A5", 110, 27},     {"Btn_A4", 18, 18},
                                  {"Btn_A6", 110, 27},     {"Btn_B{1..12}", 100, 30},
                                  {"Key{1..12}", 170, 27}, {"ComboKey{1..8}", 16, 16}};

// Window positions (name + "_X", "_Y") and the size of what lies there; groups C..J.
struct Place {
    // Name pattern whose "_X" and "_Y" give the top-left corner.
    const char* name;
    // Size of what lies there; 1 by 1 only checks that the corner lies inside.
    int w, h;
};
// Each bar takes 11 × 26 = 286 by 52 pixels, and the insert box takes 217 by 172, its 207 × 162
// picture plus the 10-pixel shift.
const Place kPlaces[] = {{"P1", 680, 380},
                         {"P2", 800, 374},
                         {"P3", 800, 374},
                         {"P4", 800, 374},
                         {"P5", 540, 102},
                         {"P6", 826, 575},
                         // advanced page
                         {"FK{1..3}Cnt", 36, 22},
                         {"FK{1..3}Delay", 52, 22},
                         {"FK{1..3}Continue", 16, 16},
                         {"Rep{1..4}", 15, 15},
                         {"Spd", 11 * 26, 18 + 34},
                         {"DbSpd", 11 * 26, 18 + 34},
                         {"ScrSpd", 11 * 26, 18 + 34},
                         {"IsControl", 16, 16},
                         {"IsScreen", 16, 16},
                         {"DPI{1..8}_Color", 30, 30},
                         {"DPI{1..8}_Check", 16, 16},
                         {"DPI{1..8}", 40, 16},
                         {"DPI{1..8}_Value", 40, 16},
                         {"DPI{1..8}_Steps", 20, 18},
                         {"AIMDPI", 40, 16},
                         {"AIMDPI_Value", 40, 16},
                         {"AIMDPI_Steps", 20, 18},
                         // light page
                         {"StepTime", 26, 18},
                         {"LEDMode{1..6}", 15, 15},
                         {"LEDColor{1..10}", 30, 30},
                         // macro page
                         {"PCMacroName", 1, 1},
                         {"MseMacroName", 1, 1},
                         {"MacroContent", 1, 1},
                         {"BtnNew", 110, 27},
                         {"BtnStart", 110, 27},
                         {"DelayTime", 1, 1},
                         {"Insert", 10 + 207, 10 + 162},
                         // update page
                         {"lbl_BINPath", 1, 1},
                         {"lbl_LoadBin", 1, 1},
                         {"Btn_LoadBin", 170, 27},
                         {"Btn_Program", 170, 27},
                         {"Btn_WebLink", 1, 1},
                         // fire macro page
                         {"Fire{1..7}", 120, 56},
                         {"GunMode{1..5}", 42, 42},
                         {"IsHasLK", 16, 16},
                         {"FireCnt{1..3}", 1, 1},
                         {"FireX{1..3}", 1, 1},
                         {"FireX{1..3}_Offset", 1, 1},
                         {"FireY{1..3}", 1, 1},
                         {"FireY{1..3}_Offset", 1, 1},
                         {"FireTime{1..3}", 1, 1},
                         {"FireColor{1..3}", 30, 30},
                         {"FireConfirm", 110, 27},
                         {"FireCancel", 110, 27}};

// Positions relative to the delay box or the insert box; the insert box rows must lie on its
// picture (207 x 162, 10 px right and down of the box).
const Place kInsertRows[] = {{"InsertList", 1, 1},        {"InsertRecDelay", 15, 15},
                             {"InsertDelayEdit", 1, 1},   {"InsertAxisEdit", 1, 1},
                             {"InsertBtnStart", 110, 27}, {"InsertBtnOK", 44, 27},
                             {"InsertBtnCancel", 44, 27}};
// These rows are only required to exist; their positions are not checked.
const char* const kDelayRows[] = {"RecDelay", "DelayEdit"};

// Dialog positions (relative to the "Msg" picture) and the size of the control placed there;
// a width of -1 is read from the layout (name + "_W").
const Place kDialogPlaces[] = {
    {"AKT", 1, 1},          {"AKC", -1, 24},      {"AK_Cfm", 110, 27},    {"AK_Clear", 110, 27},
    {"AK_Close", 18, 18},   {"MK_C", 16, 16},     {"MK_S", 16, 16},       {"MK_A", 16, 16},
    {"MK_W", 16, 16},       {"MNT", 1, 1},        {"MNC", -1, 24},        {"MN_Cfm", 110, 27},
    {"MN_Clear", 110, 27},  {"MN_Close", 18, 18}, {"NewX", 1, 1},         {"NewY", 1, 1},
    {"NewXVal", -1, 24},    {"NewYVal", -1, 24},  {"NewXY_Cfm", 110, 27}, {"NewXY_Clear", 110, 27},
    {"NewXY_Close", 18, 18}};

struct Rect {
    // Corner and size; edges are half-open, so the right edge is x + w and the bottom edge y + h.
    int x, y, w, h;
    // A rectangle may reach the far edge exactly: x = 1000 with w = 30 fits the 1030-wide window.
    bool Inside(int W, int H) const { return x >= 0 && y >= 0 && x + w <= W && y + h <= H; }
    bool Overlaps(const Rect& o) const {
        // Strict comparisons, so rectangles that only share an edge do not overlap: {0,0,10,10}
        // and {10,0,10,10} fail 10 < 10.
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// The parameter 1..3 selects the layout section "org1".."org3", read from the built-in resource of
// the same name.
class LayoutResource : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        section_ = "org" + std::to_string(GetParam());
        auto ini = IniFile::FromResource(section_);
        // A fatal failure in SetUp skips the test body, so no test reads from an unloaded ini_.
        ASSERT_TRUE(ini.ok()) << ini.error().message;
        ini_ = std::move(ini).value();
        // The resource must also hold a section named after itself.
        ASSERT_TRUE(ini_.HasSection(section_));
    }
    int Int(const std::string& key) {
        // A missing or non-integer key becomes a non-fatal failure and reads as 0, so one test
        // lists every bad key instead of stopping at the first.
        auto v = ini_.Int(section_, key);
        EXPECT_TRUE(v.ok()) << section_ << ": " << key << ": " << (v.ok() ? "" : v.error().message);
        return v.value_or(0);
    }
    Rect At(const std::string& name, int w, int h) {
        // Only the corner comes from the layout; the caller gives the size.
        return {Int(name + "_X"), Int(name + "_Y"), w, h};
    }

    std::string section_;
    IniFile ini_;
};

TEST_P(LayoutResource, IsEightBitTextWithCrLfLines) {
    const auto bytes = FindResource(section_);
    ASSERT_TRUE(bytes.has_value());
    // Every byte must be below 0x80 and every LF must follow a CR; a lone CR passes this check.
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        ASSERT_LT((*bytes)[i], 0x80) << "plain ASCII at " << i;
        if ((*bytes)[i] == '\n') {
            ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << "CR LF at " << i;
        }
    }
}

TEST_P(LayoutResource, HoldsEveryIntegerAndColourKey) {
    // The reader collects errors across all keys, and each one is reported separately below.
    IniSectionReader reader(ini_, section_);
    for (const char* pattern : kPlainKeys)
        for (const std::string& key : Expand(pattern)) reader.Int(key);
    // Colour does not clamp its parts, as Color_X in the ini test shows, so each part's 0..255
    // range is checked on its own below.
    for (const char* prefix : kColours) reader.Colour(prefix);
    for (const SkinError& e : reader.Errors())
        ADD_FAILURE() << e.resource << ": " << e.key << ": " << e.message;
    for (const char* prefix : kColours)
        for (const char* part : {"_R", "_G", "_B"}) {
            const int v = Int(std::string(prefix) + part);
            EXPECT_TRUE(v >= 0 && v <= 255) << prefix << part << " = " << v;
        }
}

TEST_P(LayoutResource, EveryColourEntryIsInRange) {
    for (const IniFile::Line& line : ini_.Lines()) {
        // Scans every entry, not only the listed prefixes, so colour keys nothing reads are
        // checked too; rfind at position 0 is a prefix test.
        if (!line.is_entry || line.key.rfind("Color_", 0) != 0) continue;
        const auto v = ParseDecimalInt(line.value);
        ASSERT_TRUE(v.has_value()) << line.key;
        EXPECT_TRUE(*v >= 0 && *v <= 255) << line.key << " = " << line.value;
    }
}

// Shown buttons, key labels and options lie inside the window and none covers another.
TEST_P(LayoutResource, ShownButtonsLieInsideTheWindowApart) {
    std::vector<std::pair<std::string, Rect>> shown;
    for (const Switchable& s : kSwitchable)
        for (const std::string& name : Expand(s.name)) {
            // Only an enable value of exactly 1 places the element; any other value skips it
            // before its position is read.
            const int enable = Int(name + "_Enable");
            if (enable != 1) continue;
            const Rect r = At(name, s.w, s.h);
            EXPECT_TRUE(r.Inside(kWindowW, kWindowH)) << name;
            // Each new element is compared with all those placed before it, so every pair is
            // checked once.
            for (const auto& [other, o] : shown)
                EXPECT_FALSE(r.Overlaps(o)) << name << " covers " << other;
            shown.emplace_back(name, r);
        }
    EXPECT_GE(shown.size(), 30u);
}

TEST_P(LayoutResource, AllThreeLanguagesCanBeChosen) {
    // Enabled means exactly 1 here, as in the placement test.
    for (const char* b : {"Btn_B8", "Btn_B9", "Btn_B10"})
        EXPECT_EQ(Int(std::string(b) + "_Enable"), 1) << b;
}

TEST_P(LayoutResource, PagePlacesLieInsideTheWindow) {
    for (const Place& p : kPlaces)
        for (const std::string& name : Expand(p.name))
            EXPECT_TRUE(At(name, p.w, p.h).Inside(kWindowW, kWindowH)) << name;
    for (const char* list : {"PCMacroName", "MseMacroName", "MacroContent"}) {
        const std::string l = list;
        // The macro lists take their size from the layout's "_W" and "_H" keys, not from kPlaces.
        const Rect box{Int(l + "_X"), Int(l + "_Y"), Int(l + "_W"), Int(l + "_H")};
        EXPECT_TRUE(box.Inside(kWindowW, kWindowH)) << l;
        EXPECT_GT(box.w, 40);
        EXPECT_GT(box.h, 3 * Int("MacroNameHeight")) << l << " shows a few rows";
    }
    // bars: the level cells stack upwards (orientation 0) or run right (orientation 1)
    const int orientation = Int("DPI_Orientation");
    ASSERT_TRUE(orientation == 0 || orientation == 1);
    std::vector<std::string> bars = Expand("DPI{1..8}");
    bars.push_back("AIMDPI");
    for (const std::string& bar : bars) {
        const int x = Int(bar + "_Steps_X"), y = Int(bar + "_Steps_Y"), d = Int(bar + "_Steps_D");
        // The twelfth cell lies 11 steps from the first; a step is the gap d plus the cell's
        // 18-pixel height upwards or 20-pixel width rightwards; with y = 500 and d = 2,
        // orientation 0 puts it at 500 − 11 × 20 = 280.
        const Rect last = orientation == 0 ? Rect{x, y - 11 * (d + 18), 20, 18}
                                           : Rect{x + 11 * (d + 20), y, 20, 18};
        EXPECT_TRUE(last.Inside(kWindowW, kWindowH)) << bar << " cell 12";
    }
    // The light speed bar's tenth cell starts 9 steps right of the first; with StepTime_X = 100
    // and StepTime_D = 4 that is 100 + 9 × 30 = 370.
    const Rect fall{Int("StepTime_X") + 9 * (Int("StepTime_D") + 26), Int("StepTime_Y"), 26, 18};
    EXPECT_TRUE(fall.Inside(kWindowW, kWindowH)) << "light speed cell 10";
}

TEST_P(LayoutResource, InsertBoxRowsLieOnItsPicture) {
    // The comma operator reads both keys, so a missing one still fails the test.
    for (const char* row : kDelayRows) Int(std::string(row) + "_X"), Int(std::string(row) + "_Y");
    for (const Place& p : kInsertRows) {
        Rect r = At(p.name, p.w, p.h);
        // Removing the 10-pixel shift puts the origin at the picture's own corner.
        r.x -= 10, r.y -= 10;
        EXPECT_TRUE(r.Inside(207, 162)) << p.name;
    }
    // The three insert buttons must not overlap one another.
    const Rect ok = At("InsertBtnOK", 44, 27), cancel = At("InsertBtnCancel", 44, 27),
               start = At("InsertBtnStart", 110, 27);
    EXPECT_FALSE(ok.Overlaps(cancel));
    EXPECT_FALSE(ok.Overlaps(start));
    EXPECT_FALSE(cancel.Overlaps(start));
}

// The dialogs take the "Msg" picture's size; their controls must lie on its visible panel.
TEST_P(LayoutResource, DialogControlsLieOnTheVisiblePanel) {
    const auto msg = LoadPicture("Msg");
    ASSERT_TRUE(msg.ok());
    // Only the four corners of each control are tested against the picture's pixels.
    auto visible = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < msg->width && y < msg->height &&
               msg->Argb(x, y) != 0xFF800000;
    };
    for (const Place& p : kDialogPlaces) {
        Rect r = At(p.name, p.w, p.h);
        if (p.w < 0)
            r.w = Int(std::string(p.name) + "_W");  // edits take their width from the layout
        EXPECT_TRUE(visible(r.x, r.y) && visible(r.x + r.w - 1, r.y) &&
                    visible(r.x, r.y + r.h - 1) && visible(r.x + r.w - 1, r.y + r.h - 1))
            << p.name;
    }
}

// The name generator reports the instances as org1, org2 and org3 instead of gtest's default 0, 1
// and 2.
INSTANTIATE_TEST_SUITE_P(Skins, LayoutResource, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return "org" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace tkmv
