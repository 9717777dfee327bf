/*
 * Exercises KeyEditor against a simulated mouse. Each test builds an EEPROM image with Mouse() and
 * wraps it in an Editing rig that connects and refreshes the editor. It then drives edits and
 * checks both the editor's view and the bytes and reports the mouse received. MouseSlot reads the
 * mouse's EEPROM while MouseCombo reads its working copy, because profile slots and combination
 * slots are stored in different places. The tests cover the rule that profile 1 keeps a left
 * button, how combination options rewrite combo slots and masks across profiles, the silence while
 * the link is busy reading, and how recoil text becomes a signed byte.
 */
#include "keys/key_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "macros/device_macro_area.h"
#include "skin/language.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// Each code is four bytes; the mouse-button codes share first byte 0x01 and differ by one bit in
// the second, and the fourth byte is where combo masks appear in later expectations (kMiddle
// becomes 01 04 00 08 under mask item 4).
constexpr KeyCode kLeft{0x01, 0x01, 0x00, 0x00};
constexpr KeyCode kRight{0x01, 0x02, 0x00, 0x00};
constexpr KeyCode kMiddle{0x01, 0x04, 0x00, 0x00};
constexpr KeyCode kBack{0x01, 0x08, 0x00, 0x00};
constexpr KeyCode kForward{0x01, 0x10, 0x00, 0x00};
constexpr KeyCode kCpiCycle{0x09, 0x00, 0x00, 0x00};
constexpr KeyCode kKeyA{0x02, 0x00, 0x04, 0x00};
constexpr KeyCode kGun{0x0B, 0x00, 0x01, 0x00};  // AKM preset, one stage
constexpr KeyCode kOff{0x00, 0x00, 0x00, 0x00};

// A mouse whose three profiles hold the given codes in slots 1.. (the rest "Key Off"), with
// empty combination slots; `macroName` names a device macro at 0x0200 when given.
std::vector<std::uint8_t> Mouse(const std::array<std::vector<KeyCode>, 3>& profiles,
                                const std::string& macroName = {}) {
    // Starts from default image 1 so every byte the test does not set has a known value; the bytes
    // are copied straight into the image rather than through the transfer buffer.
    ImageBytes bytes{};
    EXPECT_TRUE(LoadDefaultImage(1, bytes).ok());
    ConfigImage img;
    std::copy(bytes.begin(), bytes.end(), img.Bytes().begin());
    // All twelve slots of each profile are overwritten, so the given vector (at most twelve codes)
    // decides the whole key page: slot s takes codes[s-1], or kOff past the end.
    for (int p = 1; p <= 3; ++p) {
        for (int s = 1; s <= 12; ++s) {
            const auto& codes = profiles[static_cast<std::size_t>(p - 1)];
            img.SetSlotCode(p, s,
                            s <= static_cast<int>(codes.size())
                                ? codes[static_cast<std::size_t>(s - 1)]
                                : kOff);
        }
        // The profile's checksum is stored again after its slots change, once per profile.
        img.StoreSectionChecksum(ProfileSection(p));
    }
    for (int n = 1; n <= 9; ++n) img.SetComboKey(n, kOff);
    if (!macroName.empty()) {
        auto area = img.Piece(kDeviceMacroArea);
        // The area is zeroed first so the added macro is the only one; its body is the single byte
        // 0x00.
        std::fill(area.begin(), area.end(), 0);
        EXPECT_EQ(AddMacroToArea(MacroAreaSpan(area.data(), kMacroAreaSize),
                                 EncodeNameFieldUtf8(macroName), std::vector<std::uint8_t>{0x00}),
                  AddMacroResult::Added);
    }
    // Stored last because the combination slots cleared above live in the vendor section.
    img.StoreSectionChecksum(Section::Vendor);
    return {img.Bytes().begin(), img.Bytes().end()};
}

// The texts of the first language, as the key page shows them.
std::string FirstLanguage(std::string_view key) {
    // Loaded once and shared by every call; a key the first language lacks yields an empty string
    // rather than an error.
    static const Languages languages = Languages::LoadBuiltIn();
    return languages.FindText(1, key).value_or(std::string());
}

struct Editing {
    SessionRig rig;
    KeyEditor editor;

    // rig is declared before editor, so it is built first and rig.image() is valid here. The I2C
    // test is a lambda that reads DevMemType on each call, so a test that changes the link's
    // memory type later changes what the editor may assign.
    explicit Editing(const std::vector<std::uint8_t>& eeprom)
        : rig(eeprom),
          editor(rig.image(), rig.transfer(),
                 {FirstLanguage,
                  [this] { return rig.session.Link().DevMemType() == "I2C"; },
                  std::nullopt,
                  {}}) {
        // Connect comes before Refresh so the editor's first read sees the connected session's
        // image.
        rig.Connect();
        editor.Refresh();
    }
    // Reads the four bytes at the slot's offset in the mouse's EEPROM, i.e. what an assignment
    // actually stored on the device.
    KeyCode MouseSlot(int p, int s) const {
        const auto e = rig.mouse.Eeprom();
        const std::size_t o = SlotOffset(p, s);
        return {e[o], e[o + 1], e[o + 2], e[o + 3]};
    }
    // Combination slots live in the vendor section, which goes to the working copy.
    KeyCode MouseCombo(int n) const {
        const auto e = rig.mouse.Working();
        const std::size_t o = ComboKeyOffset(n);
        return {e[o], e[o + 1], e[o + 2], e[o + 3]};
    }
};

// Shorthand for a key-page target; engineer and combo targets are written out in full.
KeyTarget Page(int p, int s) {
    return {KeyTarget::Kind::KeyPage, p, s};
}

// ---------------------------------------------------------------------------------------------
// The Left-Key rule

struct LeftCase {
    const char* what;
    std::array<std::vector<KeyCode>, 3> profiles;
    std::string macroName;
    KeyTarget target;
    int menuId;
    bool refused;
};

class LeftKeyRuleTest : public ::testing::TestWithParam<LeftCase> {};

// A refused edit must leave the code, the editor's view and the report list untouched; an accepted
// one must be sent and land in the mouse's EEPROM exactly as the editor shows it.
TEST_P(LeftKeyRuleTest, ProfileOneKeepsALeftButton) {
    const LeftCase& c = GetParam();
    Editing e(Mouse(c.profiles, c.macroName));
    const KeyCode before = e.editor.Code(c.target);
    const EditResult r = e.editor.AssignMenuEntry(c.target, c.menuId);
    if (c.refused) {
        EXPECT_EQ(r.outcome, EditResult::Outcome::Refused) << c.what;
        EXPECT_EQ(r.message, "Please keep a Left Key");
        EXPECT_EQ(e.editor.Code(c.target), before);
        EXPECT_TRUE(e.rig.Sets().empty()) << "nothing is sent";
    } else {
        EXPECT_TRUE(r.ok()) << c.what;
        EXPECT_TRUE(r.sent);
        EXPECT_EQ(e.MouseSlot(c.target.profile, c.target.slot), e.editor.Code(c.target));
    }
}

// The second case passes because a left button remains in slot 4; the engineer case shows the rule
// is checked whatever table the edit comes from.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftKeyRuleTest,
    ::testing::Values(LeftCase{"the only left button",
                               {{{kLeft, kRight}, {}, {}}},
                               {},
                               Page(1, 1),
                               menu::Key_Right,
                               true},
                      LeftCase{"a second left button",
                               {{{kLeft, kRight, kOff, kLeft}, {}, {}}},
                               {},
                               Page(1, 1),
                               menu::Key_Right,
                               false},
                      LeftCase{"profile 2 has no rule",
                               {{{kLeft}, {kLeft}, {}}},
                               {},
                               Page(2, 1),
                               menu::Key_Right,
                               false},
                      LeftCase{"from the engineer table too",
                               {{{kLeft}, {}, {}}},
                               {},
                               {KeyTarget::Kind::Engineer, 1, 1},
                               menu::Key_KeyOff,
                               true},
                      // A device macro named "Left Key" shows that text but is no left button.
                      LeftCase{"a macro named Left Key",
                               {{{kLeft, {0x10, 0x02, 0x00, 0x00}}, {}, {}}},
                               "Left Key",
                               Page(1, 1),
                               menu::Key_Right,
                               true}));

// Slot 2 holds the device macro's code; KeyTexts is zero-based, so index 1 is that slot's label.
TEST(KeyEditorTest, TheMacroNamedLikeAFunctionShowsItsNameButCountsByItsCode) {
    Editing e(Mouse({{{kLeft, {0x10, 0x02, 0x00, 0x00}}, {}, {}}}, "Forward"));
    EXPECT_EQ(e.editor.KeyTexts(1)[1], "Forward");
    EXPECT_EQ(e.editor.KindOf(e.editor.Code(Page(1, 2))), ButtonKind::Other);
    // Option 7 needs a real forward button: the macro does not make one.
    EXPECT_EQ(e.editor.ToggleComboOption(7, 1).outcome, EditResult::Outcome::Ignored);
}

// Only profile 1 slot 1 is closed: slot 2 there is not the last left button, and profile 2's lone
// left button is outside the rule.
TEST(KeyEditorTest, UserDefinedEntryIsClosedOnlyForTheLastLeftButton) {
    Editing e(Mouse({{{kLeft, kRight}, {kLeft}, {}}}));
    EXPECT_FALSE(e.editor.CanAssignUserDefined(1, 1));
    EXPECT_TRUE(e.editor.CanAssignUserDefined(1, 2));
    EXPECT_TRUE(e.editor.CanAssignUserDefined(2, 1));
}

// ---------------------------------------------------------------------------------------------
// Assignments and their writes

TEST(KeyEditorTest, AMenuEntryTakesTheComboMaskOfItsKind) {
    // The editor derives its mask choices from codes already in the image, so the middle choice is
    // 4 before any edit.
    Editing e(Mouse({{{kLeft, {0x01, 0x04, 0x00, 0x08}}, {}, {}}}));
    EXPECT_EQ(e.editor.Combo().masks.middle, 4);  // 0x08 is item 4
    ComboMaskChoices none;
    // Default-constructed choices put the middle mask back to none; applying them rewrites
    // existing middle buttons too, which the last check confirms.
    e.editor.SetComboMasks(none, 0);
    // With the middle choice on "0x00" a new middle button carries no mask.
    ASSERT_TRUE(e.editor.AssignMenuEntry(Page(1, 3), menu::Key_Middle).ok());
    EXPECT_EQ(e.MouseSlot(1, 3), kMiddle);
    EXPECT_EQ(e.MouseSlot(1, 2), kMiddle) << "the mask choice re-masks every middle button";
}

TEST(KeyEditorTest, AComboSlotIsWrittenAtOnceThenTheProfilesAreSaved) {
    Editing e(Mouse({{{kLeft}, {}, {}}}));
    const KeyTarget combo3{KeyTarget::Kind::Combo, 1, 3};
    ASSERT_TRUE(e.editor.AssignMenuEntry(combo3, menu::Key_LEDMode).ok());
    // The first report writes the combo slot directly and the second starts SaveProfiles, so the
    // order of these expectations matters.
    const auto sets = e.rig.Sets();
    ASSERT_FALSE(sets.empty());
    // Address 135 = 123 + 4 * 3, four bytes in code order, sub-command 1.
    EXPECT_EQ(sets.front(), "40 05 01 87 0E 00 00 00");
    // The image copy holds the LED mode code in combo slot 3 as well as the mouse.
    EXPECT_EQ(e.rig.image().ComboKey(3), (KeyCode{0x0E, 0, 0, 0}));
    // Then SaveProfiles: the EEPROM store of 147 bytes at 0xC0.
    EXPECT_EQ(sets[1], "40 07 00 C0 00 93 00 00");
    EXPECT_EQ(e.editor.ComboTexts()[2], "LED Mode");
}

// The image holds what the mouse holds: an edit that may not be sent changes nothing.
TEST(KeyEditorTest, NothingIsSentOrStoredWhileTheImageIsBeingShown) {
    // Snapshots of the image and the labels, taken before the busy period, prove afterwards that
    // every edit left both as they were.
    Editing e(Mouse({{{kLeft, kRight, kMiddle}, {}, {}}}));
    const std::vector<std::uint8_t> before(e.rig.image().Bytes().begin(),
                                           e.rig.image().Bytes().end());
    const auto texts = e.editor.KeyTexts(1);
    // While the link reports it is busy reading, each edit below still returns ok but with sent
    // false.
    e.rig.session.Link().SetBusyReading(true);
    const EditResult r = e.editor.AssignCode(Page(1, 2), kKeyA);
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(e.editor.AssignCode({KeyTarget::Kind::Combo, 1, 3}, kKeyA).sent);
    EXPECT_FALSE(e.editor.ToggleComboOption(2, 1).sent);
    EXPECT_FALSE(e.editor.SetFireFun(5).sent);
    EXPECT_FALSE(e.editor.SetGunFireMode(true).sent);
    // Even a mask change, which would rewrite many slots, is held back.
    ComboMaskChoices masks;
    masks.middle = 1;
    EXPECT_FALSE(e.editor.SetComboMasks(masks, 0).sent);
    e.rig.session.Link().SetBusyReading(false);
    EXPECT_TRUE(e.rig.Sets().empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), e.rig.image().Bytes().begin()));
    EXPECT_EQ(e.editor.Code(Page(1, 2)), kRight);
    EXPECT_EQ(e.editor.KeyTexts(1), texts);
}

TEST(KeyEditorTest, AnEntryWithoutACodeLeavesTheButton) {
    Editing e(Mouse({{{kLeft, kRight}, {}, {}}}));
    e.rig.session.Link().SetDevMemType("");  // "Gun recoil suppression" needs an I2C mouse
    // Without I2C the suppression entry has no code, so the assignment is Ignored rather than
    // Refused and slot 2 keeps kRight.
    EXPECT_EQ(e.editor.AssignMenuEntry(Page(1, 2), menu::Key_FireMacroKey).outcome,
              EditResult::Outcome::Ignored);
    EXPECT_EQ(e.editor.Code(Page(1, 2)), kRight);
}

// ---------------------------------------------------------------------------------------------
// Combination options

TEST(ComboOptionTest, HoldMiddleNeedsAMiddleButtonAndMasksEveryMiddleButton) {
    // With no middle button anywhere the option is Ignored and not one report is sent.
    Editing without(Mouse({{{kLeft}, {}, {}}}));
    EXPECT_EQ(without.editor.ToggleComboOption(2, 1).outcome, EditResult::Outcome::Ignored);
    EXPECT_TRUE(without.rig.Sets().empty());

    // Middle buttons in all three profiles and a back button in profile 3 show that the option
    // masks every middle button, not only profile 1's, and leaves other kinds alone.
    Editing e(Mouse({{{kLeft, kMiddle}, {kMiddle}, {kBack, kMiddle}}}));
    // The offset set beforehand becomes the last byte of the combo code written below.
    e.editor.SetComboOffset(0x20);
    ASSERT_TRUE(e.editor.ToggleComboOption(2, 1).ok());
    EXPECT_TRUE(e.editor.Combo().OptionOn(2));
    // Slot 4 gets the same code MenuItemCode builds for a game-profile switch with return-to-zero,
    // colour change, fixed colour 0xF0 and offset 0x20.
    EXPECT_EQ(e.MouseCombo(4), (KeyCode{0x07, 0xD1, 0xF0, 0x20}));
    EXPECT_EQ(e.MouseCombo(2), kOff);
    for (auto [p, s] : {std::pair{1, 2}, {2, 1}, {3, 2}}) {
        // Mask item 4 is 0x08 in the fourth byte.
        EXPECT_EQ(e.MouseSlot(p, s), (KeyCode{0x01, 0x04, 0x00, 0x08})) << p;
    }
    EXPECT_EQ(e.MouseSlot(3, 1), kBack) << "the other kinds take mask 0";
    // The vendor section went to the working copy in 55 three-byte writes.
    const auto sets = e.rig.Sets();
    // Only vendor-section writes are counted, picked out by their report prefix.
    EXPECT_EQ(std::count_if(sets.begin(), sets.end(),
                            [](const std::string& r) { return r.rfind("40 05 00", 0) == 0; }),
              55 + 2);  // and offset 164 twice at the end of SaveProfiles

    // A second click turns it off: slots 2 and 4 are cleared.
    ASSERT_TRUE(e.editor.ToggleComboOption(2, 1).ok());
    EXPECT_FALSE(e.editor.Combo().OptionOn(2));
    EXPECT_EQ(e.MouseCombo(4), kOff);
}

TEST(ComboOptionTest, LedModeAndAPressWithRightShareSlotTwo) {
    Editing e(Mouse({{{kLeft, kBack, kForward}, {}, {}}}));
    // Option 6 sets fire function item 5 and gives the back button mask 0x02.
    ASSERT_TRUE(e.editor.ToggleComboOption(6, 1).ok());  // back + right: game profile
    EXPECT_EQ(e.editor.Combo().fireFun, 5);
    EXPECT_EQ(e.MouseSlot(1, 2), (KeyCode{0x01, 0x08, 0x00, 0x02}));

    ASSERT_TRUE(e.editor.ToggleComboOption(1, 1).ok());  // back + right: LED mode
    EXPECT_EQ(e.editor.Combo().fireFun, 0) << "option 1 turns item 5 off";
    EXPECT_TRUE(e.editor.Combo().OptionOn(1));
    EXPECT_FALSE(e.editor.Combo().OptionOn(6));
    // Option 1 puts the fixed LED mode code in combo slot 2 and keeps the back button's mask.
    EXPECT_EQ(e.MouseCombo(2), (KeyCode{0x0E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(e.MouseSlot(1, 2), (KeyCode{0x01, 0x08, 0x00, 0x02}));

    // Turning the forward + right switch on ends the LED mode option.
    ASSERT_TRUE(e.editor.ToggleComboOption(7, 1).ok());
    EXPECT_FALSE(e.editor.Combo().OptionOn(1));
    // Option 7 replaces slot 2 with a game-profile switch at offset 0, strips the back button's
    // mask and gives the forward button mask 0x02 instead.
    EXPECT_EQ(e.MouseCombo(2), (KeyCode{0x07, 0xD1, 0xF0, 0x00}));
    EXPECT_EQ(e.MouseSlot(1, 2), kBack);
    EXPECT_EQ(e.MouseSlot(1, 3), (KeyCode{0x01, 0x10, 0x00, 0x02}));
}

TEST(ComboOptionTest, AHoldSwitchLeavesTheLedModeOptionWorking) {
    Editing e(Mouse({{{kLeft, kBack, kCpiCycle}, {}, {}}}));
    ASSERT_TRUE(e.editor.ToggleComboOption(1, 1).ok());
    // Option 3 gives the CPI cycle button mask 0x08 without touching combo slot 2 or the back
    // button.
    ASSERT_TRUE(e.editor.ToggleComboOption(3, 1).ok());  // hold CPI cycle
    EXPECT_TRUE(e.editor.Combo().OptionOn(1));
    EXPECT_EQ(e.MouseCombo(2), (KeyCode{0x0E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(e.MouseSlot(1, 2), (KeyCode{0x01, 0x08, 0x00, 0x02}));
    EXPECT_EQ(e.MouseSlot(1, 3), (KeyCode{0x09, 0x00, 0x00, 0x08}));
    ASSERT_TRUE(e.editor.ToggleComboOption(3, 1).ok());
    EXPECT_EQ(e.MouseCombo(2), (KeyCode{0x0E, 0x00, 0x00, 0x00})) << "still the LED mode";
}

TEST(ComboOptionTest, TheGunKeyOptionIsForTheGameProfileOnly) {
    // kGun sits in all three profiles so the test can tell which profiles each control rewrites.
    Editing e(Mouse({{{kLeft, kGun}, {kLeft, kGun, kMiddle}, {kGun}}}));
    EXPECT_EQ(e.editor.ToggleComboOption(8, 1).outcome, EditResult::Outcome::Ignored);
    // Hold middle is switched on in profile 2 before option 8 is tried there.
    ASSERT_TRUE(e.editor.ToggleComboOption(2, 2).ok());  // hold middle
    ASSERT_TRUE(e.editor.ToggleComboOption(8, 2).ok());
    EXPECT_TRUE(e.editor.Combo().gunFireMode);
    // With option 8 on, the gun code carries mask 0x08 in its fourth byte.
    EXPECT_EQ(e.MouseSlot(2, 2), (KeyCode{0x0B, 0x00, 0x01, 0x08}));
    EXPECT_EQ(e.MouseSlot(1, 2), kGun) << "the option touches profile 2 only";
    // The engineer's check box applies the rule to all three profiles.
    ASSERT_TRUE(e.editor.SetGunFireMode(true).ok());
    EXPECT_EQ(e.MouseSlot(3, 1), (KeyCode{0x0B, 0x00, 0x01, 0x08}));
}

TEST(ComboOptionTest, TheStateIsReadBackFromTheImage) {
    Editing e(Mouse({{{kLeft, kBack, kMiddle}, {}, {}}}));
    ASSERT_TRUE(e.editor.ToggleComboOption(1, 1).ok());
    ASSERT_TRUE(e.editor.ToggleComboOption(2, 1).ok());
    const ComboState shown = e.editor.Combo();
    // A new editor on the same image and context derives an equal state, so the state follows from
    // the image bytes alone.
    KeyEditor fresh(e.rig.image(), e.rig.transfer(), e.editor.Context());
    EXPECT_EQ(fresh.Combo(), shown);
}

// A redraw rebuilds the state only from an image that changed: the choices the codes cannot show
// are the user's until then.
TEST(ComboOptionTest, ARedrawOfTheSameImageKeepsTheChoices) {
    Editing e(Mouse({{{kLeft, kMiddle}, {kLeft, kGun}, {}}}));
    ASSERT_TRUE(e.editor.SetGunFireMode(true).ok());  // no switch on: the gun keys keep mask 0
    // Refresh of an unchanged image keeps gunFireMode, although no code in the image shows it.
    e.editor.Refresh();
    EXPECT_TRUE(e.editor.Combo().gunFireMode);
    ASSERT_TRUE(e.editor.ToggleComboOption(2, 1).ok());
    e.editor.SetComboOffset(0x3A);  // typed, applied with the next switch
    ASSERT_TRUE(e.editor.AssignCode(Page(1, 2), kKeyA).ok());  // the last middle button goes
    e.editor.Refresh();
    // The fire function item and the typed offset both survive a Refresh after the editor's own
    // edits.
    EXPECT_EQ(e.editor.Combo().fireFun, 1);
    EXPECT_EQ(e.editor.Combo().offset, 0x3A);
    ASSERT_TRUE(e.editor.SetFireFun(1).ok());
    // SetFireFun applies the kept offset 0x3A to combo slot 4.
    EXPECT_EQ(e.MouseCombo(4), (KeyCode{0x07, 0xD1, 0xF0, 0x3A}));

    // Another image (a read): rebuilt from its codes.
    EXPECT_EQ(e.MouseSlot(2, 2), (KeyCode{0x0B, 0x00, 0x01, 0x08}));
    // Changing the image directly, outside the editor, makes the next Refresh rebuild from codes:
    // a cleared combo 4 and an unmasked gun code give fireFun 0 and gunFireMode false.
    e.rig.image().SetComboKey(4, kOff);
    e.rig.image().SetSlotCode(2, 2, kGun);
    e.editor.Refresh();
    EXPECT_EQ(e.editor.Combo().fireFun, 0);
    EXPECT_FALSE(e.editor.Combo().gunFireMode);
}

// ---------------------------------------------------------------------------------------------
// Recoil offsets

TEST(RecoilOffsetTest, TypedTextIsCorrectedAndWrittenAsASignedByte) {
    struct Case {
        const char* typed;
        const char* shown;
        int written;  // -1000: nothing written
    };
    // 200 and the long digit string clamp to 127 and -200 to -128 (0x80); -5 is written as 256 - 5
    // = 0xFB; empty text shows and writes 0; a lone or trailing minus is shown as typed and
    // nothing is sent.
    const Case cases[] = {
        {"200", "127", 0x7F}, {"-200", "-128", 0x80}, {"-", "-", -1000},           {"", "0", 0x00},
        {"-5", "-5", 0xFB},   {"12-", "12-", -1000},  {"99999999999", "127", 0x7F}};
    for (const Case& c : cases) {
        Editing e(Mouse({{{kLeft}, {}, {}}}));
        // Returns the corrected text to show; for these arguments the write goes to image byte
        // 173.
        EXPECT_EQ(e.editor.SetRecoilOffset(false, 3, c.typed), c.shown) << c.typed;
        const auto sets = e.rig.Sets();
        if (c.written == -1000) {
            EXPECT_TRUE(sets.empty()) << c.typed;
        } else {
            ASSERT_EQ(sets.size(), 1u) << c.typed;
            EXPECT_EQ(sets[0],
                      testing::WriteFieldReport(173, static_cast<std::uint8_t>(c.written)));
            // The image byte is compared with the unsigned value, e.g. 0xFB for -5.
            EXPECT_EQ(e.rig.image().Byte(173), c.written) << "the image keeps what was sent";
        }
    }
}

}  // namespace
}  // namespace tkmv
