/*
 * Tests the rapid-fire key codes and RapidFireEditor, which keeps three key definitions (repeat,
 * interval, hold) and rewrites the buttons carrying each key's code in all three profiles. Pure
 * functions build a code from a definition, recognise a key from a code and correct typed texts.
 * Editor tests build an image with SetFireCount, SetFireTime and SetProfiles, connect a
 * SessionRig, and check the image, the EEPROM and the reports sent. Edits keep each button's own
 * hold flag unless a hold change is asked for, and change nothing while the link is busy reading.
 */
#include "fire/rapid_fire.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fire_fixture.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// Returns the three definitions in key order, so a is Fire Key 1.
FireKeyDefs Defs(FireKeyDef a, FireKeyDef b, FireKeyDef c) {
    return {a, b, c};
}

// A code belongs to the key whose repeat and interval both match. Byte 1 is 0x10 plus repeat minus
// one, with 0x80 added for hold, and bytes 2 and 3 hold the interval high byte first, so repeat 2
// at 60 ms gives 11 00 3C. Hold takes no part in the match, the first matching key wins, 0 means
// none, and byte 0 must be 0x06.
TEST(RapidFireCodes, RecognitionComparesRepeatAndIntervalInKeyOrder) {
    struct Case {
        const char* what;
        KeyCode code;
        FireKeyDefs defs;
        int key;
    };
    const FireKeyDefs usual = Defs({2, 60}, {4, 120}, {8, 200});
    const Case cases[] = {
        {"key 1", {0x06, 0x11, 0x00, 0x3C}, usual, 1},
        {"key 2 with hold", {0x06, 0x93, 0x00, 0x78}, usual, 2},
        {"key 3", {0x06, 0x17, 0x00, 0xC8}, usual, 3},
        {"repeat of 1, interval of 2", {0x06, 0x11, 0x00, 0x78}, usual, 0},
        {"no key has R 3, T 100", {0x06, 0x12, 0x00, 0x64}, usual, 0},
        {"equal keys: the first wins",
         {0x06, 0x13, 0x00, 0x3C},
         Defs({4, 60}, {4, 60}, {4, 60}),
         1},
        {"not a rapid-fire code", {0x01, 0x11, 0x00, 0x3C}, usual, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RecogniseFireKey(c.code, c.defs), c.key) << c.what;
}

TEST(RapidFireCodes, CodeCarriesHoldRepeatAndInterval) {
    struct Case {
        FireKeyDef def;
        KeyCode code;
    };
    const Case cases[] = {
        {{2, 60, true}, {0x06, 0x91, 0x00, 0x3C}},
        {{8, 60, false}, {0x06, 0x17, 0x00, 0x3C}},
        {{15, 4094, false}, {0x06, 0x1E, 0x0F, 0xFE}},
        {{1, 1, true}, {0x06, 0x90, 0x00, 0x01}},
    };
    // For example, repeat 15 gives 0x10 + 14 = 0x1E, an interval of 4094 splits into 0x0F and
    // 0xFE, and repeat 1 with hold gives 0x80 + 0x10 = 0x90.
    for (const Case& c : cases) EXPECT_EQ(FireKeyCode(c.def), c.code) << c.def.repeat;
}

TEST(RapidFireCodes, TypedTextsAreCorrected) {
    struct Case {
        std::string typed, repeat, repeatOnLeave, interval;
    };
    const Case cases[] = {
        {"", "2", "2", "1"},          {"0", "0", "2", "1"},
        {"1", "1", "2", "1"},         {"7", "7", "7", "7"},
        {"16", "15", "15", "16"},     {"4094", "15", "15", "4094"},
        {"4095", "15", "15", "4094"}, {"99999999999999999999", "15", "15", "4094"},
    };
    // While typing, repeat is cut to 15 and empty text becomes 2, but 0 and 1 stay. Leaving the
    // edit raises anything below 2 to 2. The interval becomes 1 when empty or 0 and is cut to
    // 4094, even for a number too big for any integer type.
    for (const Case& c : cases) {
        EXPECT_EQ(CorrectRepeatText(c.typed), c.repeat) << c.typed;
        EXPECT_EQ(CorrectRepeatOnLeave(c.typed), c.repeatOnLeave) << c.typed;
        EXPECT_EQ(CorrectIntervalText(c.typed), c.interval) << c.typed;
    }
}

// Keys 1 and 2 share a repeat count (4); key 1 fires every 60 ms, key 2 every 120 ms.
constexpr KeyCode kKey1{0x06, 0x13, 0x00, 0x3C};
constexpr KeyCode kKey2{0x06, 0x13, 0x00, 0x78};
constexpr KeyCode kKey2Held{0x06, 0x93, 0x00, 0x78};
constexpr KeyCode kLeft{0x01, 0x01, 0x00, 0x00};

// SetFireCount stores repeat minus one, so count 3 means repeat 4, hence 0x13. Profile 1 has keys
// 1 and 2 on buttons 2 and 3, profile 2 has key 2 with hold on button 2, and profile 3 has key 1
// on button 2.
std::vector<std::uint8_t> TwoKeyMouse() {
    ConfigImage img = testing::DefaultConfig();
    img.SetFireCount(1, 3);
    img.SetFireTime(1, 60);
    img.SetFireCount(2, 3);
    img.SetFireTime(2, 120);
    testing::SetProfiles(img, {{{kLeft, kKey1, kKey2}, {kLeft, kKey2Held}, {kLeft, kKey1}}});
    return testing::BytesOf(img);
}

TEST(RapidFireEditor, IntervalEditRewritesTheKeysButtonsInEveryProfileAndSavesThem) {
    SessionRig rig(TwoKeyMouse());
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());

    // TypeInterval returns the corrected text, and 80 is in range, so it comes back unchanged.
    EXPECT_EQ(editor.TypeInterval(1, "80"), "80");

    const KeyCode key1At80{0x06, 0x13, 0x00, 0x50};
    // 80 ms is 0x50. Only key 1's buttons change, in profiles 1 and 3, while key 2's buttons keep
    // 0x78 and profile 2's hold bit.
    EXPECT_EQ(rig.image().SlotCode(1, 2), key1At80);
    EXPECT_EQ(rig.image().SlotCode(3, 2), key1At80);
    EXPECT_EQ(rig.image().SlotCode(1, 3), kKey2);
    EXPECT_EQ(rig.image().SlotCode(2, 2), kKey2Held);
    EXPECT_EQ(rig.image().FireTime(1), 80);
    // Profiles and the identity block are stored; the mouse then reloads its keys.
    const auto eeprom = rig.mouse.Eeprom();
    // The new slot bytes reach the mouse's EEPROM, and byte 488 there holds the new 80.
    EXPECT_EQ(eeprom[SlotOffset(3, 2) + 3], 0x50);
    EXPECT_EQ(eeprom[488], 80);
    const std::vector<std::string> sets = rig.Sets();
    ASSERT_GE(sets.size(), 2u);
    // The last two reports write 0x0F to field 164 and then the image's own value back. Their
    // order is checked, not only their presence.
    EXPECT_EQ(sets[sets.size() - 2], testing::WriteFieldReport(164, 0x0F));
    EXPECT_EQ(sets.back(), testing::WriteFieldReport(164, rig.image().Byte(164)));
}

TEST(RapidFireEditor, TypingThroughAnotherKeysIntervalKeepsTheKeysApart) {
    SessionRig rig(TwoKeyMouse());
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());

    // On the way to 1200, key 1's interval is 120 for a moment: its buttons then carry the very
    // code of key 2's buttons.
    for (const char* typed : {"1", "12", "120", "1200"}) editor.TypeInterval(1, typed);

    // 1200 is 0x04B0. Key 2's buttons keep 0x78 and are still read as key 2, so the 120 step did
    // not pull them along with key 1.
    const KeyCode key1At1200{0x06, 0x13, 0x04, 0xB0};
    EXPECT_EQ(rig.image().SlotCode(1, 2), key1At1200);
    EXPECT_EQ(rig.image().SlotCode(3, 2), key1At1200);
    EXPECT_EQ(rig.image().SlotCode(1, 3), kKey2);
    EXPECT_EQ(rig.image().SlotCode(2, 2), kKey2Held);
    // Button 3 of profile 1 is reported as key 2.
    EXPECT_EQ(editor.FireKeyOf(1, 3), 2);
}

TEST(RapidFireEditor, HoldFlagsComeFromTheShownProfilesButtons) {
    SessionRig rig(TwoKeyMouse());
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());

    // Refresh takes each key's hold flag from the given profile's buttons, and a key with no
    // button there shows clear.
    editor.Refresh(2);
    EXPECT_FALSE(editor.Defs()[0].hold);  // profile 2 has no Fire Key1 button
    EXPECT_TRUE(editor.Defs()[1].hold);
    // Profile 1's button of key 2 has no hold bit, so key 2 shows clear here although profile 2's
    // button has it.
    editor.Refresh(1);
    EXPECT_FALSE(editor.Defs()[1].hold);

    // Toggling writes the flag into every button of the key.
    editor.ToggleHold(2);
    // Key 2 was shown clear, so ToggleHold sets the bit on both of its buttons, and profile 2's
    // button, already set, stays set.
    EXPECT_EQ(rig.image().SlotCode(1, 3), kKey2Held);
    EXPECT_EQ(rig.image().SlotCode(2, 2), kKey2Held);
    editor.SetHold(2, false);
    // SetHold takes the wanted value and clears the bit on every button of key 2.
    EXPECT_EQ(rig.image().SlotCode(2, 2), kKey2);
}

// Profile 1 is current and has no rapid-fire button; button 2 of profile 2 holds Fire Key3 (8
// shots every 200 ms) with the hold flag.
constexpr KeyCode kKey3Held{0x06, 0x97, 0x00, 0xC8};

// A count of 7 means repeat 8 (0x17, or 0x97 with hold). SetProfile(0) makes profile 1 current,
// and the user section's checksum is stored again after that.
std::vector<std::uint8_t> HeldKeyElsewhereMouse() {
    ConfigImage img = testing::DefaultConfig();
    img.SetFireCount(3, 7);
    img.SetFireTime(3, 200);
    testing::SetProfiles(img, {{{kLeft}, {kLeft, kKey3Held}, {kLeft}}});
    img.SetProfile(0);
    img.StoreSectionChecksum(Section::User);
    return testing::BytesOf(img);
}

TEST(RapidFireEditor, EditsKeepTheHoldFlagOfEveryButtonWhateverProfileIsCurrent) {
    struct Case {
        const char* what;
        std::function<void(RapidFireEditor&)> edit;
        KeyCode stored;
    };
    const Case cases[] = {
        {"advanced page: interval",
         [](RapidFireEditor& e) { e.TypeInterval(3, "150"); },
         {0x06, 0x97, 0x00, 0x96}},
        {"advanced page: repeat",
         [](RapidFireEditor& e) { e.TypeRepeat(3, "5"); },
         {0x06, 0x94, 0x00, 0xC8}},
        {"advanced page: leaving the repeat edit with 1",
         [](RapidFireEditor& e) { e.LeaveRepeat(3, "1"); },
         {0x06, 0x91, 0x00, 0xC8}},
        {"engineer page: count list",
         [](RapidFireEditor& e) { e.SetCountItem(3, 3); },
         {0x06, 0x93, 0x00, 0xC8}},
        {"engineer page: interval",
         [](RapidFireEditor& e) { e.TypeEngineerInterval(3, "150"); },
         {0x06, 0x97, 0x00, 0x96}},
        {"tkmvctl fire key 3 8 150",
         [](RapidFireEditor& e) { e.Apply(3, {8, 150, e.Defs()[2].hold}); },
         {0x06, 0x97, 0x00, 0x96}},
    };
    // A new rig for each case, so every edit starts from the same mouse. Each edit keeps the 0x80
    // on profile 2's button although profile 1 shows the key clear. Interval 150 is 0x96, repeat 5
    // is 0x94, leaving with 1 stores repeat 2 (0x91), and count item 3 is 0x93. Apply, given the
    // shown flag false and no Hold argument, still leaves the bit set.
    for (const Case& c : cases) {
        SessionRig rig(HeldKeyElsewhereMouse());
        rig.Connect();
        RapidFireEditor editor(rig.image(), rig.transfer());
        editor.Refresh(1);
        EXPECT_FALSE(editor.Defs()[2].hold) << c.what;  // the advanced page shows profile 1
        EXPECT_TRUE(editor.EngineerHold(3)) << c.what;  // the engineer page all three

        c.edit(editor);

        // Both the EEPROM and the image are checked, so the edit was made and also sent.
        const auto eeprom = rig.mouse.Eeprom();
        const std::size_t at = SlotOffset(2, 2);
        EXPECT_EQ((KeyCode{eeprom[at], eeprom[at + 1], eeprom[at + 2], eeprom[at + 3]}), c.stored)
            << c.what;
        EXPECT_EQ(rig.image().SlotCode(2, 2), c.stored) << c.what;
        // The edit leaves the shown flag and the engineer flag as they were; only Refresh(2) shows
        // profile 2's set bit.
        EXPECT_FALSE(editor.Defs()[2].hold) << c.what;
        EXPECT_TRUE(editor.EngineerHold(3)) << c.what;
        editor.Refresh(2);
        EXPECT_TRUE(editor.Defs()[2].hold) << c.what;
    }
}

TEST(RapidFireEditor, AHoldChangeSetsTheFlagOfTheKeysButtonsInEveryProfile) {
    SessionRig rig(HeldKeyElsewhereMouse());
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());
    editor.Refresh(1);
    // The advanced page's mark (profile 1: no button, shown clear) is set: every button holds.
    editor.ToggleHold(3);
    EXPECT_EQ(rig.image().SlotCode(2, 2), kKey3Held);
    EXPECT_TRUE(editor.Defs()[2].hold);
    // The engineer page's box cleared: no button holds.
    editor.SetHold(3, false);
    // The result is 0x17 with 0xC8: only the hold bit went, while repeat 8 and 200 ms stay.
    EXPECT_EQ(rig.image().SlotCode(2, 2), (KeyCode{0x06, 0x17, 0x00, 0xC8}));
    EXPECT_FALSE(editor.EngineerHold(3));
    // tkmvctl's "hold" says so for every button too.
    editor.Apply(3, {8, 150, true}, RapidFireEditor::Hold::Set);
    EXPECT_EQ(rig.image().SlotCode(2, 2), (KeyCode{0x06, 0x97, 0x00, 0x96}));
}

TEST(RapidFireEditor, NothingChangesWhileTheImageIsBeingRead) {
    SessionRig rig(TwoKeyMouse());
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());
    const std::vector<std::uint8_t> before = testing::BytesOf(rig.image());
    // The link is marked busy reading, and every editor call below must leave the image and the
    // mouse alone.
    rig.session.Link().SetBusyReading(true);
    // The typed text is still corrected in the field.
    EXPECT_EQ(editor.TypeInterval(1, "5000"), "4094");
    // Edits refused while busy return false.
    EXPECT_FALSE(editor.SetCountItem(2, 5));
    EXPECT_FALSE(editor.ToggleHold(2));
    rig.session.Link().SetBusyReading(false);
    EXPECT_TRUE(rig.Sets().empty());
    EXPECT_TRUE(testing::BytesOf(rig.image()) == before);
    // The editor's own definition of key 1 also keeps 60 ms, so the 4094 typed above was not taken
    // in.
    EXPECT_EQ(editor.Defs()[0].interval, 60);
}

TEST(RapidFireEditor, CountsOutsideTheListSelectNothing) {
    ConfigImage img = testing::DefaultConfig();
    img.SetFireCount(1, 0xFF);
    img.SetFireCount(2, 15);
    img.SetFireCount(3, 14);
    SessionRig rig(testing::BytesOf(img));
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());
    // CountItem is the list index of the stored count, and the list holds 0 to 14. The values 15
    // and 0xFF fall outside it and give -1.
    EXPECT_EQ(editor.CountItem(1), -1);
    EXPECT_EQ(editor.CountItem(2), -1);
    EXPECT_EQ(editor.CountItem(3), 14);
}

TEST(RapidFireEditor, AButtonAssignedElsewhereIsRecognisedByItsCode) {
    SessionRig rig(TwoKeyMouse());
    rig.Connect();
    RapidFireEditor editor(rig.image(), rig.transfer());
    // The key page gives button 4 of profile 1 Fire Key2 after the editor remembered the codes.
    rig.image().SetSlotCode(1, 4, kKey2);
    // Count item 5 gives repeat 6, which is 0x15. A button given key 2's code after the editor was
    // made is changed too, so keys are matched by code when the edit happens. Key 1's button had
    // the same count but stays 0x13.
    editor.SetCountItem(2, 5);
    EXPECT_EQ(rig.image().SlotCode(1, 4), (KeyCode{0x06, 0x15, 0x00, 0x78}));
    EXPECT_EQ(rig.image().SlotCode(1, 2), kKey1);
}

}  // namespace
}  // namespace tkmv
