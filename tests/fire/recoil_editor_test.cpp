/*
 * Tests RecoilEditor, which shows a preset's stages decoded from the image's fire-macro bodies and
 * edits them in its own copy of the bodies. Those bodies reach the image and the mouse only
 * through Confirm, while offset edits are written at once. Each editor works on a SessionRig's
 * image and transfer with a context from Context(), and tests compare the image, the mouse's
 * EEPROM or working memory, and the reports sent. Import and export move a 480-byte area of ten
 * 16-byte names followed by ten 32-byte bodies.
 */
#include "fire/recoil_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fire_fixture.h"
#include "macros/name_field.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// Every editor here gets a context whose devMemI2C callback returns true.
RecoilContext Context() {
    RecoilContext c;
    c.devMemI2C = [] { return true; };
    return c;
}

constexpr KeyCode kLeft{0x01, 0x01, 0x00, 0x00};

TEST(RecoilEditor, PresetOneOnTheDefaultImageShowsTheExampleBody) {
    ConfigImage img = testing::DefaultConfig();
    img.SetXOffset(1, -3);
    img.SetYOffset(1, 4);
    img.StoreSectionChecksum(Section::User);
    SessionRig rig(testing::BytesOf(img));
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    // Preset 1 has one stage, on macro 1, decoded from the default body as count 0, x 0, y 5 and
    // delay 50, the same numbers as kDefault1 in the recoil body tests. Its offsets are preset 1's
    // values set in the image above.
    editor.ChoosePreset(1);
    const std::vector<RecoilStageView> stages = editor.Stages();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].macro, 1);
    EXPECT_EQ(stages[0].count, 0);
    EXPECT_EQ(stages[0].x, 0);
    EXPECT_EQ(stages[0].y, 5);
    EXPECT_EQ(stages[0].delay, 50);
    EXPECT_EQ(stages[0].xOffset, -3);
    EXPECT_EQ(stages[0].yOffset, 4);
    EXPECT_EQ(stages[0].colour, rig.image().BaseColour(1));

    // Preset 7 has three stages, the last on macro 10.
    editor.ChoosePreset(7);
    ASSERT_EQ(editor.Stages().size(), 3u);
    EXPECT_EQ(editor.Stages()[2].macro, 10);
}

TEST(RecoilEditor, StageEditsStayInTheEditCopyAndOffsetsGoOutAtOnce) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    editor.ChoosePreset(2);
    const FireBody before = rig.image().FireBodies()[1];

    EXPECT_EQ(editor.EditXOffset(1, "50"), "50");
    // The returned texts are clamped by the recoil corrections: x 100 becomes 77, count 300
    // becomes 255 and delay 70000 becomes 65535.
    EXPECT_EQ(editor.EditX(1, "100"), "77");
    EXPECT_EQ(editor.EditCount(1, "300"), "255");
    EXPECT_EQ(editor.EditDelay(1, "70000"), "65535");

    EXPECT_EQ(rig.image().FireBodies()[1], before);  // nothing confirmed yet
    // Bodies() is the edit copy, and decoding it shows the clamped values held there.
    const RecoilStage st = DecodeRecoilBody(editor.Bodies()[1]);
    EXPECT_EQ(st.count, 255);
    EXPECT_EQ(st.x, 77);
    EXPECT_EQ(st.delay, 65535);
    // The X offset reaches the image and the mouse's working memory at once, as one report for
    // field 172 and nothing else.
    EXPECT_EQ(rig.image().XOffset(2), 50);
    EXPECT_EQ(rig.mouse.Working()[AdjustOffsetOffset(false, 2)], 50);
    EXPECT_THAT(rig.Sets(), ::testing::ElementsAre(testing::WriteFieldReport(172, 50)));
}

// The window redraws every page after an edit elsewhere (a colour, a button): edits not yet
// confirmed stay while the image's fire macros are unchanged; a new image replaces them.
TEST(RecoilEditor, ARedrawKeepsUnconfirmedEditsAndANewImageReplacesThem) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    editor.ChoosePreset(2);
    const FireBody before = rig.image().FireBodies()[1];
    editor.EditCount(1, "9");
    const FireBody edited = editor.Bodies()[1];
    ASSERT_NE(edited, before);

    // Refresh with unchanged fire bodies keeps the edit copy.
    editor.Refresh();
    EXPECT_EQ(editor.Bodies()[1], edited);

    rig.image().FireBodies()[0][0] ^= 0x01;  // a read brought other fire macros
    editor.Refresh();
    // Any change to the image's bodies, even one bit of another macro, replaces the whole edit
    // copy with the image's bodies.
    EXPECT_EQ(editor.Bodies()[1], before);
}

TEST(RecoilEditor, ConfirmOnProfileTwoStoresTheCodeAndWritesEverything) {
    ConfigImage img = testing::DefaultConfig();
    // A gun key already carries the hold mask: the new one takes it too.
    testing::SetProfiles(img, {{{kLeft}, {kLeft, {0x0B, 0x00, 0x01, 0x08}}, {kLeft}}});
    SessionRig rig(testing::BytesOf(img));
    rig.Connect();
    RecoilContext context = Context();
    // gun7Num is set to 2 here; the code Confirm builds below is checked with this context.
    context.gun7Num = 2;
    RecoilEditor editor(rig.image(), rig.transfer(), context);
    editor.ChoosePreset(7);
    editor.SetKeepLeftKey(true);
    editor.EditY(3, "9");

    // Confirm on profile 2 stores the code in button 5 and writes the edited bodies. Byte 1 of the
    // code carries the keep-left 0x10, and byte 3 is 0x08, like the gun key already on the
    // profile.
    const ConfirmResult r = editor.Confirm(2, 5);
    EXPECT_TRUE(r.stored);
    EXPECT_TRUE(r.sent);
    EXPECT_EQ(r.code, (KeyCode{0x0B, 0x17, 0x02, 0x08}));
    EXPECT_EQ(rig.image().SlotCode(2, 5), r.code);
    const auto eeprom = rig.mouse.Eeprom();
    EXPECT_EQ(eeprom[SlotOffset(2, 5) + 1], 0x17);
    // The edited body reached the fire macro area of the mouse.
    EXPECT_EQ(eeprom[kFireBodiesOffset + 32 * 9 + 8], 9);
    const std::vector<std::string> sets = rig.Sets();
    // Ten colour writes of three bytes come first, each as one report.
    ASSERT_GE(sets.size(), 10u);
    // The first report is the first colour write, and the last writes field 164 back to the
    // image's value, as after a rapid-fire edit.
    EXPECT_EQ(sets[0], "40 05 00 39 FF 00 00 03");
    EXPECT_EQ(sets.back(), testing::WriteFieldReport(164, rig.image().Byte(164)));
}

TEST(RecoilEditor, NothingChangesWhileTheImageIsBeingRead) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    editor.ChoosePreset(1);
    // The edit copy differs from the image before the read starts.
    editor.EditY(1, "9");
    const std::vector<std::uint8_t> before = testing::BytesOf(rig.image());
    rig.session.Link().SetBusyReading(true);
    // The colour and Confirm are refused while reading. The offset text is still corrected and
    // returned, but no report goes out and the image is unchanged.
    EXPECT_FALSE(editor.SetColour(1, {1, 2, 3}));
    EXPECT_EQ(editor.EditXOffset(1, "7"), "7");
    const ConfirmResult r = editor.Confirm(2, 5);
    EXPECT_FALSE(r.stored);
    EXPECT_FALSE(r.sent);
    rig.session.Link().SetBusyReading(false);
    EXPECT_TRUE(rig.Sets().empty());
    EXPECT_TRUE(testing::BytesOf(rig.image()) == before);
}

TEST(RecoilEditor, ConfirmOnAnotherProfileOnlyNamesTheButton) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    editor.ChoosePreset(3);
    const KeyCode before = rig.image().SlotCode(1, 5);
    const ConfirmResult r = editor.Confirm(1, 5);
    EXPECT_FALSE(r.stored);
    // On profile 1, Confirm stores nothing and only returns preset 3's code: start 2 with one
    // macro in the gun-key layout. The button keeps its code.
    EXPECT_EQ(r.code, (KeyCode{0x0B, 0x02, 0x01, 0x00}));
    EXPECT_EQ(rig.image().SlotCode(1, 5), before);
}

TEST(RecoilEditor, ACpiLevelTheMouseChangedBeforeConfirmSurvivesIt) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    const std::uint8_t shown = rig.image().CurrentCPI();
    // A level other than the shown one, so a change can be seen.
    const std::uint8_t level = shown == 3 ? 4 : 3;
    // The mouse's own CPI button; nothing told the program (no listener runs here).
    rig.mouse.PressCpiButton(0x01, level);
    ASSERT_EQ(rig.image().CurrentCPI(), shown);

    editor.ChoosePreset(1);
    // After Confirm, the mouse's working byte 166 still holds the level the mouse chose, and the
    // image has taken it over.
    editor.Confirm(2, 6);

    EXPECT_EQ(rig.mouse.Working()[166], level);
    EXPECT_EQ(rig.image().CurrentCPI(), level);
}

TEST(RecoilEditor, AnErasedFireAreaDecodesToNothingAndTakesNoEdits) {
    ConfigImage img = testing::DefaultConfig();
    auto area = img.Piece(kFireMacroArea);
    // Every byte of the fire macro area becomes 0xFF.
    std::fill(area.begin(), area.end(), 0xFF);
    SessionRig rig(testing::BytesOf(img));
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    editor.ChoosePreset(6);
    for (const RecoilStageView& v : editor.Stages()) {
        EXPECT_EQ(v.count, 0);
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.delay, 0);
    }
    // Nothing was decoded, so these edits have nowhere to go: bodies 6 and 7 stay erased and no
    // report is sent.
    editor.EditCount(1, "5");
    editor.EditX(2, "5");
    editor.EditDelay(2, "5");
    FireBody erased;
    erased.fill(0xFF);
    EXPECT_EQ(editor.Bodies()[5], erased);
    EXPECT_EQ(editor.Bodies()[6], erased);
    EXPECT_TRUE(rig.Sets().empty());
}

TEST(RecoilEditor, AnEditAfterTheBodyChangedDecodesItAgain) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    editor.ChoosePreset(1);
    // Re-recorded: the count now sits further back, where the old position holds a move.
    FireBody body{};
    const std::uint8_t events[] = {0xA1, 0xFE, 0x00, 0x10, 0x04, 0x02,
                                   0x03, 0xFD, 0x06, 0xFC, 0x21, 0x00};
    std::copy(std::begin(events), std::end(events), body.begin());
    // SetBody replaces macro 1's body in the edit copy after ChoosePreset had decoded the old one.
    editor.SetBody(1, body);
    // EditCount decodes again, so the count goes to byte 8 after the 0xFD. Byte 5, which now holds
    // the move's x of 0x02, keeps it.
    editor.EditCount(1, "9");
    FireBody expected = body;
    expected[8] = 9;
    EXPECT_EQ(editor.Bodies()[0], expected);
}

// Writes the bytes to a file in the system temp folder named by process id. The ofstream is a
// temporary, so it is closed and flushed at the end of the statement, before the path is returned.
std::filesystem::path TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                    ("tkmv_fire_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
}

TEST(RecoilEditor, ImportTakesTheNamesAndBodiesIntoTheImageAndTheMouse) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    // Names take bytes 0 to 159, 16 per macro. Bodies follow from byte 160, 32 each, and here each
    // body starts with 0xA1 and the macro's index.
    std::vector<std::uint8_t> file(480, 0x00);
    for (int k = 0; k < 10; ++k) {
        const NameField n = EncodeNameFieldUtf8("Gun" + std::to_string(k));
        std::copy(n.begin(), n.end(), file.begin() + 16 * k);
        file[160 + 32 * static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(0xA1);
        file[161 + 32 * static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    }
    const auto path = TempFile("area.bin", file);
    EXPECT_EQ(editor.ImportFile(path), "");
    std::filesystem::remove(path);

    // Names are 1-based, so macro 3 carries Gun2.
    EXPECT_EQ(editor.Name(3), u"Gun2");
    const auto eeprom = rig.mouse.Eeprom();
    // All 480 bytes land in the EEPROM from kFireNamesOffset, names and bodies together, and
    // export gives back exactly the imported bytes.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), eeprom.begin() + kFireNamesOffset));
    EXPECT_EQ(rig.image().FireBodies()[4][1], 4);
    EXPECT_EQ(editor.ExportBytes(), file);
}

TEST(RecoilEditor, AShortAreaFileIsRefusedAndChangesNothing) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    const auto before = editor.ExportBytes();
    // 479 bytes, one short of the area's size.
    const auto path = TempFile("short.bin", std::vector<std::uint8_t>(479, 0x11));
    EXPECT_NE(editor.ImportFile(path), "");
    std::filesystem::remove(path);
    EXPECT_EQ(editor.ExportBytes(), before);
    // The image's first body still equals the exported area from byte 160.
    EXPECT_TRUE(std::equal(rig.image().FireBodies()[0].begin(), rig.image().FireBodies()[0].end(),
                           before.begin() + 160));
    EXPECT_TRUE(rig.Sets().empty());
}

TEST(RecoilEditor, RenameRefusesANameAnotherMacroHas) {
    SessionRig rig;
    rig.Connect();
    RecoilEditor editor(rig.image(), rig.transfer(), Context());
    // Macro2 is macro 2's name, so renaming macro 1 to it is refused and the old name stays.
    EXPECT_FALSE(editor.Rename(1, u"Macro2"));
    EXPECT_EQ(editor.Name(1), u"Macro1");
    EXPECT_TRUE(editor.Rename(1, u"AKM"));
    EXPECT_EQ(editor.Name(1), u"AKM");
}

}  // namespace
}  // namespace tkmv
