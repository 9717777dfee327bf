// The engineer caption table: its lookups, the locale rule and the choice boxes it fills.
#include "engineer/engineer_captions.h"

#include <gtest/gtest.h>

#include <set>

namespace tkmv {
namespace {

using Set = EngineerCaptionSet;

// Looks up captions by id in both sets. Some ids have their own Chinese text, and the rest show
// the English text in the Chinese set as well. Ids outside 0..kEngineerCaptionCount-1 give an
// empty string in either set.
TEST(EngineerCaptionsTest, TextsByIdInBothSets) {
    struct Case {
        int id;
        const char* english;
        const char* chinese;  // what the Chinese set shows
    };
    const Case cases[] = {
        {0, "Office Mode", "Office Mode"},
        {12, "Import Fire Macro", "导入压枪宏"},
        {13, "Load Patch Code", "Load Patch Code"},
        {20, "ZK LED", "ZK LED"},
        {33, "LED Mode Select", "LED Mode Select"},
        {44, "CPI 8:", "CPI 8:"},
        {51, "Continue", "按住持续连发"},
        {57, "USB Description:", "USB Description:"},
        {59, "Color1 R:", "Color1 R:"},
        {88, "Color10 B:", "Color10 B:"},
        {89, "CPI Color", "CPI Color"},
        {101, "Press 'Middle Key'", "长按'中键'"},
        {107, "Enable Gun Key Switch Gaimg Mode", "使能枪键进行游戏模式切换"},
        {124, "Color 10", "Color 10"},
        {125, "Fixed Color", "Fixed Color"},
        {136, "Profile", "Profile"},
        {143, "Delete Fire Key", "删除枪键"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineerCaptionText(c.id, Set::English), c.english) << c.id;
        EXPECT_EQ(EngineerCaptionText(c.id, Set::Chinese), c.chinese) << c.id;
    }
    // -1 and kEngineerCaptionCount are the first ids just below and just above the table, so both
    // bounds are checked.
    EXPECT_EQ(EngineerCaptionText(-1, Set::English), "");
    EXPECT_EQ(EngineerCaptionText(kEngineerCaptionCount, Set::Chinese), "");
}

// Only the English text of every entry must be non-empty; nothing is demanded of the Chinese text.
TEST(EngineerCaptionsTest, EveryEntryHasAnEnglishText) {
    for (int id = 0; id < kEngineerCaptionCount; ++id) {
        EXPECT_NE(*EngineerCaptionEntry(id).english, '\0') << id;
    }
}

// As the cases fix the rule, bare "zh", zh_CN, zh_SG and names carrying Hans take the Chinese set,
// even with an HK region. zh_TW, zh_HK, Hant names, other languages, "C" and the empty name take
// English.
TEST(EngineerCaptionsTest, OnlySimplifiedChineseLocalesTakeTheChineseSet) {
    const std::pair<const char*, Set> cases[] = {
        {"zh_CN", Set::Chinese},      {"zh-Hans-CN", Set::Chinese}, {"zh_SG", Set::Chinese},
        {"zh_Hans_HK", Set::Chinese}, {"zh", Set::Chinese},         {"zh_TW", Set::English},
        {"zh_HK", Set::English},      {"zh-Hant-TW", Set::English}, {"en_US", Set::English},
        {"C", Set::English},          {"", Set::English},
    };
    for (const auto& [name, set] : cases) {
        EXPECT_EQ(EngineerCaptionSetForLocale(name), set) << name;
    }
}

TEST(EngineerCaptionsTest, ChoiceBoxItemsComeFromTheTable) {
    // Turns a control's item ids into their English captions in order, so each box is compared by
    // what it would show.
    const auto texts = [](const char* control) {
        std::vector<std::string> out;
        for (int id : EngineerComboItemIds(control)) {
            out.push_back(EngineerCaptionText(id, Set::English));
        }
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(texts("cb_LEDMode"), (V{"RGB LED", "Sync LED", "ZK LED"}));
    EXPECT_EQ(texts("cb_ChangeLEDModeFun"), (V{"No", "'Back'+'Right Key'"}));
    EXPECT_EQ(texts("cb_ChangeFireFun").size(), 7u);
    EXPECT_EQ(texts("cb_ChangeFireFun").back(), "'Forward'+'Right Key'");
    EXPECT_EQ(texts("cb_BtnEFT"), (V{"Off", "On"}));
    EXPECT_EQ(texts("cb_Profile"), (V{"Office Mode", "Gaming Mode", "Profile 3"}));
    EXPECT_EQ(texts("cb_Profile2Color").size(), 11u);
    EXPECT_EQ(texts("cb_ProfileColor").front(), "Color 1");
    // A control with no items listed gives an empty list, not a failure.
    EXPECT_TRUE(texts("cb_ICType").empty());
}

// Each captioned control is named once, with an id inside the table, and the first control listed
// uses id 0.
TEST(EngineerCaptionsTest, CaptionedControlsAreNamedOnce) {
    std::set<std::string> names;
    for (const EngineerCaptionedControl& c : EngineerCaptionedControls()) {
        EXPECT_TRUE(names.insert(c.control).second) << c.control;
        EXPECT_GE(c.id, 0);
        EXPECT_LT(c.id, kEngineerCaptionCount);
    }
    EXPECT_EQ(EngineerCaptionedControls().front().id, 0);
}

}  // namespace
}  // namespace tkmv
