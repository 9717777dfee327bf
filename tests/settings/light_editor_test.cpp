/*
 * Tests the light editor: first the lookups between effect list items, buttons, codes, names and
 * the LED mode byte, then the editor working on a virtual mouse. Each rig starts the mouse with
 * the default image as changed by the test, connects a session and builds a LightEditor over its
 * image and transfer. An edit returns a LightResult whose ok, sent and shownText the tests check,
 * together with the field writes the mouse received, the editor's image and the mouse's own
 * memory. Refused edits, a link busy reading and type changes with their factory-restore callback
 * are covered too.
 */
#include "settings/light_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::SessionRig;
using testing::WriteFieldReport;

// ---------------------------------------------------------------------------------------------
// Pure lookups

struct EffectByteCase {
    LightType type;
    int item;
    int count;
    // nullopt where EffectByte refuses the item or the count.
    std::optional<std::uint8_t> byte;
};

// The rows show each type's layout: RGB takes items 0..5 as they are and refuses 6, Sync item 2 is
// 0x42 and item 3 is refused, and NT carries the LED count in the high nibble beside the code
// (0xB4 with 4 LEDs, 0xF4 with 8); NT refuses the counts 0 and 9 and item -1.
TEST(EffectByteTest, ComposedPerLightType) {
    const EffectByteCase cases[] = {
        {LightType::Rgb, 0, 1, 0x00},
        {LightType::Rgb, 5, 8, 0x05},  // the count is only NT's
        {LightType::Rgb, 6, 1, std::nullopt},
        {LightType::Sync, 2, 1, 0x42},  // "Sync No-breath"
        {LightType::Sync, 3, 1, std::nullopt},
        {LightType::Nt, 3, 4, 0xB4},  // "Fixed" with 4 LEDs: code 4, not 3
        {LightType::Nt, 3, 8, 0xF4},
        {LightType::Nt, 4, 1, 0x85},  // "CPI Breath" is code 5
        {LightType::Nt, 2, 1, 0x82},
        {LightType::Nt, 5, 1, std::nullopt},
        {LightType::Nt, 0, 0, std::nullopt},
        {LightType::Nt, 0, 9, std::nullopt},
        {LightType::Nt, -1, 1, std::nullopt},
    };
    for (const EffectByteCase& c : cases) {
        EXPECT_EQ(EffectByte(c.type, c.item, c.count), c.byte)
            << LightTypeText(c.type) << " item " << c.item << " count " << c.count;
    }
}

// Buttons, codes, list items and names must agree both ways; RGB's button is its code plus one,
// while NT has no code 3, so from Fixed on its item and code differ (item 3, code 4).
TEST(EffectByteTest, ButtonsListPositionsAndNamesAgree) {
    struct Case {
        LightType type;
        int button;
        int code;  // -1: the button shows nothing for the type
        int item;
        const char* name;
    };
    const Case cases[] = {
        {LightType::Rgb, 4, 3, 3, "Fixed"},
        {LightType::Rgb, 6, 5, 5, "CPI Breath"},
        {LightType::Sync, 3, 2, 2, "Sync No-breath"},
        {LightType::Sync, 4, -1, -1, ""},
        {LightType::Nt, 4, -1, -1, ""},
        {LightType::Nt, 5, 4, 3, "Fixed"},
        {LightType::Nt, 6, 5, 4, "CPI Breath"},
        {LightType::Nt, 3, 2, 2, "Blend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LightTypeText(c.type)) + " button " + std::to_string(c.button));
        EXPECT_EQ(EffectCodeOfButton(c.type, c.button), c.code);
        EXPECT_EQ(EffectItemOfCode(c.type, c.code), c.item);
        EXPECT_EQ(EffectName(c.type, c.code), c.name);
        // Reverse lookups apply only to a button that shows an effect.
        if (c.code >= 0) {
            EXPECT_EQ(EffectButtonOfCode(c.type, c.code), c.button);
            EXPECT_EQ(EffectCodeOfItem(c.type, c.item), c.code);
            EXPECT_EQ(EffectCodeOfName(c.type, c.name), c.code);
        }
    }
    // 0 means no button, for NT's unused code 3.
    EXPECT_EQ(EffectButtonOfCode(LightType::Nt, 3), 0);
    // The name lookup finds "Sync No-breath" from a different spelling of case and hyphen, but not
    // a name from another type's list.
    EXPECT_EQ(EffectCodeOfName(LightType::Sync, "sync-no breath"), 2);
    EXPECT_EQ(EffectCodeOfName(LightType::Sync, "Fixed"), std::nullopt);
}

// Step times go in bands of 5: up to 5 is level 1, 6..10 level 2, 35 is the top of level 7, 36
// starts level 8, and from 46 on everything is level 10.
TEST(BreathingTest, SpeedLevelOfStepTime) {
    const std::pair<unsigned, int> cases[] = {{0, 1},  {5, 1},  {6, 2},  {10, 2},  {11, 3},
                                              {35, 7}, {36, 8}, {45, 9}, {46, 10}, {255, 10}};
    for (const auto& [step, level] : cases) EXPECT_EQ(SpeedLevelOfStepTime(step), level) << step;
}

// ---------------------------------------------------------------------------------------------
// The editor on the virtual mouse

// The mouse holds the default image changed by `edit` (section checksums made right).
std::vector<std::uint8_t> MouseImage(const std::function<void(ConfigImage&)>& edit) {
    ConfigImage img;
    const auto e = DefaultImageBytes();
    std::copy(e.begin(), e.end(), img.Bytes().begin());
    edit(img);
    // Checksums are stored after the edit, so the mouse starts with sections that check out.
    for (Section s : kAllSections) img.StoreSectionChecksum(s);
    return {img.Bytes().begin(), img.Bytes().end()};
}

std::string Report(std::initializer_list<unsigned> bytes) {
    // The given bytes fill the front of an 8-byte report and the rest stay zero, matching the hex
    // text rig.Sets() records.
    std::array<std::uint8_t, 8> r{};
    std::size_t i = 0;
    for (unsigned b : bytes) r[i++] = static_cast<std::uint8_t>(b);
    return testing::Hex(r);
}

struct LightRig : SessionRig {
    explicit LightRig(const std::function<void(ConfigImage&)>& edit, LightContext context = {})
        : SessionRig(MouseImage(edit)) {
        // The session is connected before the editor is built from its image and transfer.
        Connect();
        // The context is moved into the editor; tests that need a factory restore or the gun panel
        // fill it in.
        editor = std::make_unique<LightEditor>(image(), transfer(), std::move(context));
    }
    std::unique_ptr<LightEditor> editor;
};

void Rgb(ConfigImage& img) {
    img.SetByte(field::kBreMode.offset, 0x03);  // RGB, Fixed
    // Mask bit i enables effect box i, as the box tests show; 0x3F enables all six.
    img.SetModeMask(0x3F);
}
void Nt4(ConfigImage& img) {
    img.SetByte(field::kBreMode.offset, 0xB1);  // NT, 4 LEDs, Random
    // 0x37 leaves bit 3 clear.
    img.SetModeMask(0x37);
}

// With mask 0x33 Blend's item reads "------" and its box is unchecked; 0xB1 shows 4 LEDs as item 3
// and Random as item 1 on button 2; step time 36 is speed level 8; base colour 3 appears at
// colours[2].
TEST(LightEditorTest, ShowsTheImage) {
    LightRig rig([](ConfigImage& img) {
        Nt4(img);
        img.SetModeMask(0x33);  // Blend (2) disabled
        img.SetStepTime(36);
        img.SetLowerTime(4094);
        img.SetBaseColour(3, {1, 2, 3});
        img.SetBtnEFT(5);
        img.SetByte(field::kProfile.offset, 0xF1);
        img.SetSlotCode(2, 11, {0x07, 0xD2, 0x31, 0x20});  // third profile, colour 4
    });
    const LightView& v = rig.editor->View();
    EXPECT_EQ(v.type, LightType::Nt);
    EXPECT_TRUE(v.ledCountShown);
    EXPECT_EQ(v.ledCountItem, 3);
    EXPECT_THAT(v.effectItems, ElementsAre("Off", "Random", "------", "Fixed", "CPI Breath"));
    EXPECT_EQ(v.effectItem, 1);
    EXPECT_EQ(v.selectedButton, 2);
    EXPECT_THAT(v.buttonShown, ElementsAre(true, true, false, false, true, true));
    EXPECT_THAT(v.boxShown, ElementsAre(true, true, true, false, true, true));
    EXPECT_THAT(v.boxChecked, ElementsAre(true, true, false, false, true, true));
    EXPECT_TRUE(v.speedBarEnabled);
    EXPECT_EQ(v.speedLevel, 8);
    EXPECT_EQ(v.breathing[2], "4094");
    EXPECT_EQ(v.breathing[4], "36");
    EXPECT_EQ(v.colours[2], (Colour{1, 2, 3}));
    EXPECT_EQ(v.buttonFlashItem, 1);  // 5: "On" of the game profile with the gun key panel
    EXPECT_EQ(v.profileItem, 1);
    EXPECT_EQ(v.profileColourItem, kFixedColourItem);
    EXPECT_EQ(v.profileColourItems[2], 3);
    EXPECT_TRUE(v.returnToZero);
    EXPECT_FALSE(v.adjustXY);
    EXPECT_TRUE(v.changeColour);
    // The low nibble of the key's third byte and its fourth byte, 0x31 and 0x20, give the offset
    // 0x120.
    EXPECT_EQ(rig.editor->SwitchOptionsOfImage().offset, 0x120);
}

TEST(LightEditorTest, AnEffectCodeWithoutAButtonSelectsNone) {
    LightRig rig([](ConfigImage& img) {
        img.SetByte(field::kBreMode.offset, 0x83);  // NT: code 3 is not assigned
    });
    // 0x83 has no button, so no list item is chosen and button 0 means none.
    EXPECT_EQ(rig.editor->View().effectItem, -1);
    EXPECT_EQ(rig.editor->View().selectedButton, 0);
    // A count change keeps the effect nibble as it is.
    ASSERT_TRUE(rig.editor->SetLedCount(2).ok());
    // 0x83 becomes 0x93: only the count nibble changes.
    EXPECT_THAT(rig.Sets(), ElementsAre(WriteFieldReport(0xA5, 0x93)));
}

// Each effect write goes to the LED byte and stays in the image.
TEST(LightEditorTest, EffectWrites) {
    // Each row runs on a fresh rig; a refusal sends nothing and leaves 0xA5 as the mouse started.
    struct Case {
        const char* what;
        std::function<void(ConfigImage&)> mouse;
        std::function<LightResult(LightEditor&)> edit;
        std::vector<std::string> sets;
        std::uint8_t ledByte;
    };
    const Case cases[] = {
        {"button 5 on RGB",
         Rgb,
         [](LightEditor& e) { return e.SelectButton(5); },
         {WriteFieldReport(0xA5, 0x04)},
         0x04},
        {"button 5 on NT keeps type and count",
         Nt4,
         [](LightEditor& e) { return e.SelectButton(5); },
         {WriteFieldReport(0xA5, 0xB4)},
         0xB4},
        {"button 4 on NT shows nothing",
         Nt4,
         [](LightEditor& e) { return e.SelectButton(4); },
         {},
         0xB1},
        {"a disabled effect's button",
         [](ConfigImage& img) {
             Nt4(img);
             // Mask 0x27 clears bit 4, which disables NT's Fixed on button 5.
             img.SetModeMask(0x27);
         },
         [](LightEditor& e) { return e.SelectButton(5); },
         {},
         0xB1},
        {"list item 3 on NT is Fixed",
         Nt4,
         [](LightEditor& e) { return e.SelectEffectItem(3); },
         {WriteFieldReport(0xA5, 0xB4)},
         0xB4},
        {"list item of a disabled effect",
         [](ConfigImage& img) {
             Rgb(img);
             // 0x37 clears bit 3, RGB's Fixed.
             img.SetModeMask(0x37);
         },
         [](LightEditor& e) { return e.SelectEffectItem(3); },
         {},
         0x03},
        {"8 LEDs",
         Nt4,
         [](LightEditor& e) { return e.SetLedCount(8); },
         {WriteFieldReport(0xA5, 0xF1)},
         0xF1},
        {"no LED count on RGB", Rgb, [](LightEditor& e) { return e.SetLedCount(8); }, {}, 0x03},
        {"Sync No-breath",
         [](ConfigImage& img) {
             img.SetByte(field::kBreMode.offset, 0x40);
             img.SetModeMask(0x07);
         },
         [](LightEditor& e) { return e.SelectEffectItem(2); },
         {WriteFieldReport(0xA5, 0x42)},
         0x42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightRig rig(c.mouse);
        const LightResult r = c.edit(*rig.editor);
        // ok exactly when a write was expected.
        EXPECT_EQ(r.ok(), !c.sets.empty());
        EXPECT_THAT(rig.Sets(), ElementsAreArray(c.sets));
        EXPECT_EQ(rig.image().Byte(0xA5), c.ledByte);
        // The byte must match in the editor's image and in the mouse's working memory.
        EXPECT_EQ(rig.mouse.Working()[0xA5], c.ledByte);
    }
}

// Each row starts from RGB Fixed with every box set and writes the mask to 0x2A; clearing the
// current effect's box also moves 0xA5 to the first enabled item, Off (0x00), or item 2 (0x02)
// when Off is cleared too; clearing every box leaves no effect to select.
TEST(LightEditorTest, EnableBoxes) {
    struct Case {
        const char* what;
        std::array<bool, 6> boxes;
        std::vector<std::string> sets;
        int item;  // selected afterwards
    };
    const Case cases[] = {
        {"every box cleared", {}, {WriteFieldReport(0x2A, 0x00)}, -1},
        {"the current effect's box cleared",
         {true, true, true, false, true, true},
         {WriteFieldReport(0x2A, 0x37), WriteFieldReport(0xA5, 0x00)},
         0},
        {"the current effect's box cleared with Off too",
         {false, false, true, false, true, true},
         {WriteFieldReport(0x2A, 0x34), WriteFieldReport(0xA5, 0x02)},
         2},
        {"another box cleared",
         {true, false, true, true, true, true},
         {WriteFieldReport(0x2A, 0x3D)},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightRig rig(Rgb);
        ASSERT_TRUE(rig.editor->SetEnabledEffects(c.boxes).ok());
        EXPECT_THAT(rig.Sets(), ElementsAreArray(c.sets));
        EXPECT_EQ(rig.editor->View().effectItem, c.item);
        if (c.item < 0) {
            EXPECT_THAT(rig.editor->View().effectItems, ::testing::Each(std::string("------")));
        }
    }
    // NT ignores box 3, and keeps the bits 6..7 of the mask byte.
    LightRig nt([](ConfigImage& img) {
        Nt4(img);
        img.SetByte(0x2A, 0xC7);
    });
    // From 0xC7, box 5 adds bit 5 while box 3's true is ignored and bit 3 stays 0, so the mask
    // becomes 0xE7.
    ASSERT_TRUE(nt.editor->SetEnabledEffects({true, true, true, true, false, true}).ok());
    EXPECT_THAT(nt.Sets(), ElementsAre(WriteFieldReport(0x2A, 0xE7)));
}

// The limits shown are 4094 for LowerTime, 65535 for Lower, Upper and UpperTime, and 255 for
// StepTime; two-byte values go in one report at their offset high byte first (258 gives 0x01
// 0x02), StepTime as a one-byte field at 0x38. shownText is set only when a value was clamped;
// empty, non-digit and negative text sends nothing.
TEST(LightEditorTest, BreathingValuesAreClampedStoredAndWritten) {
    struct Case {
        BreathingValue value;
        const char* text;
        const char* shown;  // the edit's text afterwards, when clamped
        std::vector<std::string> sets;
    };
    const Case cases[] = {
        {BreathingValue::LowerTime,
         "5000",
         "4094",
         {Report({0x40, 0x05, 0x00, 0x34, 0x0F, 0xFE, 0x00, 0x02})}},
        {BreathingValue::LowerTime,
         "4094",
         "",
         {Report({0x40, 0x05, 0x00, 0x34, 0x0F, 0xFE, 0x00, 0x02})}},
        {BreathingValue::Lower,
         "70000",
         "65535",
         {Report({0x40, 0x05, 0x00, 0x30, 0xFF, 0xFF, 0x00, 0x02})}},
        {BreathingValue::Upper,
         "258",
         "",
         {Report({0x40, 0x05, 0x00, 0x32, 0x01, 0x02, 0x00, 0x02})}},
        {BreathingValue::UpperTime,
         "99999999",
         "65535",
         {Report({0x40, 0x05, 0x00, 0x36, 0xFF, 0xFF, 0x00, 0x02})}},
        {BreathingValue::StepTime, "300", "255", {WriteFieldReport(0x38, 0xFF)}},
        {BreathingValue::StepTime, "", "", {}},
        {BreathingValue::Lower, "12a", "", {}},
        {BreathingValue::Lower, "-1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LightRig rig(Rgb);
        const LightResult r = rig.editor->SetBreathing(c.value, c.text);
        EXPECT_EQ(r.shownText, c.shown);
        EXPECT_THAT(rig.Sets(), ElementsAreArray(c.sets));
        if (!c.sets.empty()) {
            // The view holds the clamped text, or the typed text when nothing was clamped.
            const std::string shown = *c.shown ? c.shown : c.text;
            const auto i = static_cast<std::size_t>(c.value);
            EXPECT_EQ(rig.editor->View().breathing[i], shown);
        }
    }
}

TEST(LightEditorTest, SpeedCellWritesItsStepTimeOnce) {
    LightRig rig(Rgb);
    // Level 7 writes the top of its band, 35, in a single field write.
    ASSERT_TRUE(rig.editor->SetSpeedLevel(7).ok());
    EXPECT_THAT(rig.Sets(), ElementsAre(WriteFieldReport(0x38, 35)));
    EXPECT_EQ(rig.editor->View().speedLevel, 7);
    EXPECT_EQ(rig.editor->View().breathing[4], "35");
    // The bar has 10 levels, so 11 is refused.
    EXPECT_FALSE(rig.editor->SetSpeedLevel(11).ok());
}

TEST(LightEditorTest, ColourWrites) {
    LightRig rig(Rgb);
    // Colour 4, component 1: 300 clamps to 255 and goes as one byte to 57 + 3 × 3 + 1; colour 10
    // goes as one three-byte report at 57 + 3 × 9.
    const LightResult r = rig.editor->SetColourComponent(4, 1, "300");
    EXPECT_EQ(r.shownText, "255");
    // Empty text is refused without a write.
    EXPECT_FALSE(rig.editor->SetColourComponent(4, 2, "").ok());
    ASSERT_TRUE(rig.editor->SetColour(10, {0x12, 0x34, 0x56}).ok());
    EXPECT_THAT(rig.Sets(),
                ElementsAre(WriteFieldReport(57 + 9 + 1, 0xFF),
                            Report({0x40, 0x05, 0x00, 57 + 27, 0x12, 0x34, 0x56, 0x03})));
    EXPECT_EQ(rig.image().BaseColour(4).g, 0xFF);
    // Colours are numbered from 1 in the calls and from 0 in the view.
    EXPECT_EQ(rig.editor->View().colours[9], (Colour{0x12, 0x34, 0x56}));
}

TEST(LightEditorTest, ButtonFlashAndCurrentProfile) {
    struct Case {
        const char* what;
        bool gun;
        std::uint8_t profileByte;  // in the mouse
        std::function<LightResult(LightEditor&)> edit;
        std::vector<int> values;  // sent to 0xA7 (and 0xA8, 0xA9, 0xAA, 0xA4)
    };
    // Flash item 1 sends 1, but 5 in the game profile with the gun panel, where -1 sends 4. A
    // profile change writes 0xA7..0xAA and then 0xA4, whose low nibble is the profile and high
    // nibble the colour item: game with item 4 gives 0x41, the third with item 10 gives 0xF2, and
    // -1 keeps the image's 7 in 0x72.
    const Case cases[] = {
        {"flash on", false, 0x30, [](LightEditor& e) { return e.SetButtonFlash(1); }, {1}},
        {"flash on in the game profile with the gun panel",
         true,
         0x31,
         [](LightEditor& e) { return e.SetButtonFlash(1); },
         {5}},
        {"flash without a selection",
         true,
         0x31,
         [](LightEditor& e) { return e.SetButtonFlash(-1); },
         {4}},
        {"office, colour 1",
         true,
         0x31,
         [](LightEditor& e) { return e.SetCurrentProfile(0, 0, 0x20); },
         {0, 0, 0, 0, 0x00}},
        {"game, colour 5, gun panel",
         true,
         0x30,
         [](LightEditor& e) { return e.SetCurrentProfile(1, 4, 0x20); },
         {4, 15, 0, 0x20, 0x41}},
        {"third, fixed colour",
         false,
         0x30,
         [](LightEditor& e) { return e.SetCurrentProfile(2, 10, 0x20); },
         {0, 0, 0, 0, 0xF2}},
        {"no colour selected keeps the image's",
         false,
         0x70,
         [](LightEditor& e) { return e.SetCurrentProfile(2, -1, 0); },
         {0, 0, 0, 0, 0x72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightContext context;
        context.gunDisplay = c.gun;
        LightRig rig(
            [&c](ConfigImage& img) {
                Rgb(img);
                // An odd profile byte starts with flash value 4, an even one with 0.
                img.SetBtnEFT(c.profileByte & 1 ? 4 : 0);
                img.SetByte(field::kProfile.offset, c.profileByte);
            },
            context);
        ASSERT_TRUE(c.edit(*rig.editor).ok());
        const std::size_t offsets[] = {0xA7, 0xA8, 0xA9, 0xAA, 0xA4};
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            expected.push_back(
                WriteFieldReport(offsets[i], static_cast<std::uint8_t>(c.values[i])));
            // Every value sent is also in the image.
            EXPECT_EQ(rig.image().Byte(offsets[i]), c.values[i]) << i;
        }
        EXPECT_THAT(rig.Sets(), ElementsAreArray(expected));
    }
}

TEST(LightEditorTest, SwitchKeysAreRewrittenByTheirCodes) {
    struct Case {
        const char* what;
        bool sync;
        SwitchKeyOptions options;
        KeyCode third;  // the third-profile switch key afterwards
    };
    SwitchKeyOptions plain;
    plain.colourItems = {0, 1, 3};
    plain.offset = 0x20;
    SwitchKeyOptions flags = plain;
    flags.returnToZero = true;
    flags.changeColour = true;
    SwitchKeyOptions big = plain;
    big.offset = 0x12345;
    SwitchKeyOptions none = plain;
    none.colourItems = {0, 1, -1};
    // The third-profile key starts as {0x07, 0x82, 0x90, 0x00}: 0x12345 is held as 0xFFF, colour
    // item -1 keeps the key's 9, Sync writes F whatever the item, and return to zero with change
    // colour turns 0x82 into 0xD2.
    const Case cases[] = {
        {"options disabled", false, plain, {0x07, 0x82, 0x30, 0x20}},
        {"return to zero and change colour", false, flags, {0x07, 0xD2, 0x30, 0x20}},
        {"offset above FFF", false, big, {0x07, 0x82, 0x3F, 0xFF}},
        {"no colour chosen keeps the key's", false, none, {0x07, 0x82, 0x90, 0x20}},
        {"Sync: the fixed colour", true, plain, {0x07, 0x82, 0xF0, 0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightRig rig([&c](ConfigImage& img) {
            if (c.sync) {
                img.SetByte(field::kBreMode.offset, 0x42);
            } else {
                Rgb(img);
            }
            img.SetSlotCode(1, 12, {0x07, 0x82, 0x90, 0x00});
            img.SetSlotCode(3, 5, {0x07, 0x80, 0x00, 0x00});
            // A device macro whose code looks nothing like a switch, and a function of type 7
            // without a target, stay as they are.
            img.SetSlotCode(2, 9, {0x07, 0x00, 0x00, 0x00});
        });
        ASSERT_TRUE(rig.editor->SetSwitchKeyOptions(c.options).ok());
        EXPECT_EQ(rig.image().SlotCode(1, 12), c.third);
        const auto e = rig.mouse.Eeprom();
        const std::size_t at = SlotOffset(1, 12);
        // The rewritten code also reaches the mouse's EEPROM at the slot's offset.
        EXPECT_EQ((KeyCode{e[at], e[at + 1], e[at + 2], e[at + 3]}), c.third);
        EXPECT_EQ(rig.image().SlotCode(2, 9), (KeyCode{0x07, 0x00, 0x00, 0x00}));
        EXPECT_EQ(rig.image().SlotCode(3, 5)[0], 0x07);
        EXPECT_EQ(rig.image().SlotCode(3, 5)[1] & 0x0F, 0);
    }
}

TEST(LightEditorTest, TypeChangeEndsInTheFactoryRestore) {
    std::vector<DefaultInputs> restores;
    LightContext context;
    context.factoryRestore = [&](const DefaultInputs& in) { restores.push_back(in); };
    LightRig rig(Rgb, context);
    // From RGB Fixed, NT writes the mask without bit 3 (0x37) and 0xA5 = 0x84, Fixed under NT's
    // code 4; then the factory restore runs once with the new type and its LED package.
    ASSERT_TRUE(rig.editor->ChangeType(LightType::Nt).ok());
    EXPECT_THAT(rig.Sets(),
                ElementsAre(WriteFieldReport(0x2A, 0x37), WriteFieldReport(0xA5, 0x84)));
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0].light, LightType::Nt);
    EXPECT_EQ(restores[0].package, PackagePosition::ATechLed);

    ASSERT_TRUE(rig.editor->ChangeType(LightType::Rgb).ok());
    ASSERT_EQ(restores.size(), 2u);
    EXPECT_EQ(restores[1].package, PackagePosition::RgbLed);
    // The shown type again restores nothing.
    EXPECT_FALSE(rig.editor->ChangeType(LightType::Rgb).ok());
    EXPECT_EQ(restores.size(), 2u);
}

// The restore runs also when the mouse takes none of the writes.
TEST(LightEditorTest, TypeChangeRestoresWithoutAMouse) {
    int restores = 0;
    LightContext context;
    context.factoryRestore = [&](const DefaultInputs&) { ++restores; };
    LightRig rig(Rgb, context);
    rig.mouse.Unplug();
    // Nothing reaches the unplugged mouse, yet the restore still runs once.
    EXPECT_FALSE(rig.editor->ChangeType(LightType::Sync).sent);
    EXPECT_EQ(restores, 1);
}

// The image holds what the mouse holds: an edit that may not be sent changes nothing.
TEST(LightEditorTest, NothingIsSentOrStoredWhileTheImageIsBeingShown) {
    int restores = 0;
    LightContext context;
    context.factoryRestore = [&](const DefaultInputs&) { ++restores; };
    LightRig rig(Rgb, context);
    const std::vector<std::uint8_t> before(rig.image().Bytes().begin(), rig.image().Bytes().end());
    // While the link reads, every edit below must return sent false.
    rig.session.Link().SetBusyReading(true);
    EXPECT_FALSE(rig.editor->SelectButton(2).sent);
    EXPECT_FALSE(rig.editor->SetEnabledEffects({true, false, false, false, false, false}).sent);
    // A clamped value is still shown clamped.
    const LightResult clamped = rig.editor->SetBreathing(BreathingValue::LowerTime, "5000");
    EXPECT_FALSE(clamped.sent);
    EXPECT_EQ(clamped.shownText, "4094");
    EXPECT_FALSE(rig.editor->SetBreathing(BreathingValue::StepTime, "9").sent);
    EXPECT_FALSE(rig.editor->SetSpeedLevel(3).sent);
    EXPECT_FALSE(rig.editor->SetColourComponent(4, 1, "7").sent);
    EXPECT_FALSE(rig.editor->SetColour(2, {9, 8, 7}).sent);
    EXPECT_FALSE(rig.editor->SetButtonFlash(1).sent);
    EXPECT_FALSE(rig.editor->SetCurrentProfile(1, 2, 0x20).sent);
    SwitchKeyOptions options;
    options.colourItems = {0, 1, 3};
    EXPECT_FALSE(rig.editor->SetSwitchKeyOptions(options).sent);
    EXPECT_FALSE(rig.editor->ChangeType(LightType::Nt).sent);
    rig.session.Link().SetBusyReading(false);
    EXPECT_TRUE(rig.Sets().empty());
    EXPECT_EQ(restores, 0);
    // The whole image is compared against the copy taken before the edits.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rig.image().Bytes().begin()));
}

// A later vendor-section write (a combination change) sends the light values the mouse holds.
TEST(LightEditorTest, AVendorSectionWriteKeepsTheLightEdits) {
    LightRig rig(Rgb);
    ASSERT_TRUE(rig.editor->SetBreathing(BreathingValue::Upper, "1234").ok());
    ASSERT_TRUE(rig.editor->SetColour(2, {9, 8, 7}).ok());
    ASSERT_TRUE(rig.editor->SelectButton(2).ok());
    ASSERT_TRUE(rig.transfer().WriteVendorSection());
    const auto w = rig.mouse.Working();
    // Upper 1234 sits in bytes 50 and 51 high byte first; colour 2's first byte 9 sits at its
    // offset; button 2 on RGB is code 1.
    EXPECT_EQ((w[50] << 8) | w[51], 1234);
    EXPECT_EQ(w[BaseColourOffset(2)], 9);
    EXPECT_EQ(w[0xA5], 0x01);
}

}  // namespace
}  // namespace tkmv
