/*
 * Drives DeviceMacroEditor against a simulated mouse session, where each edit changes the macro
 * area and profile sections of the configuration image and then stores them to the mouse. The
 * tests read back the editor's list, the image and the mouse's EEPROM. They filter the "40 07"
 * write reports to check that a successful change sends exactly the three expected writes and a
 * refused one sends nothing.
 */
#include "macros/device_macro_editor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;
using Bytes = std::vector<std::uint8_t>;
using O = MacroResult::Outcome;

// Button codes used below are two key codes and the all-zero Key Off code; macro codes start with
// 0x10 instead.
constexpr KeyCode kForward{0x01, 0x10, 0x00, 0x00};
constexpr KeyCode kLeft{0x01, 0x01, 0x00, 0x00};
constexpr KeyCode kOff{0x00, 0x00, 0x00, 0x00};

// The name is encoded from UTF-8 and the stream copied to the front of the body. The default
// stream is the five-byte body also used in the area tests.
LibraryRecord Macro(const std::string& name, Bytes stream = {0x82, 0x04, 0x02, 0x04, 0x00}) {
    LibraryRecord r;
    r.name = EncodeNameFieldUtf8(name);
    std::copy(stream.begin(), stream.end(), r.body.begin());
    return r;
}

// The mouse's EEPROM writes ("40 07 ..." command reports), in order.
std::vector<std::string> EepromWrites(const SessionRig& rig) {
    std::vector<std::string> out;
    for (const std::string& s : rig.Sets()) {
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (s.rfind("40 07", 0) == 0) out.push_back(s);
    }
    return out;
}

// The starts and lengths of the three writes match the layout: 147 bytes at 0xC0 (192) for the
// profiles, then the two 256-byte halves of the macro area at 0x1F0 (496) and 0x2F0 (752).
const std::vector<std::string> kSaveWrites{"40 07 00 C0 00 93 00 00", "40 07 01 F0 01 00 00 00",
                                           "40 07 02 F0 01 00 00 00"};

class DeviceMacroEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.Connect();
        // The context gets two callbacks: one checks whether the link reports memory type "I2C",
        // and one stores the macro area through the transfer.
        editor = std::make_unique<DeviceMacroEditor>(
            rig.image(), rig.transfer(),
            DeviceMacroContext{[this] { return rig.session.Link().DevMemType() == "I2C"; },
                               [this] { return rig.transfer().StoreDeviceMacroArea(); }});
    }
    // What the mouse holds in its macro memory and profile sections equals the image.
    void ExpectMouseHoldsImage() {
        // The area is compared at EEPROM offset 496, and the three profile sections as one
        // 147-byte block at 192.
        const auto eeprom = rig.mouse.Eeprom();
        const auto area = rig.image().Piece(kDeviceMacroArea);
        EXPECT_TRUE(std::equal(area.begin(), area.end(), eeprom.begin() + 496));
        const auto profiles = rig.image().Piece({192, 147});
        EXPECT_TRUE(std::equal(profiles.begin(), profiles.end(), eeprom.begin() + 192));
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> out;
        for (const DeviceMacro& m : editor->List()) out.push_back(m.Name());
        return out;
    }

    SessionRig rig;
    std::unique_ptr<DeviceMacroEditor> editor;
};

TEST_F(DeviceMacroEditorTest, AddStoresTheProfilesAndTheAreaHalves) {
    ASSERT_TRUE(editor->List().empty());
    const MacroResult r = editor->Add(Macro("Run"));
    ASSERT_TRUE(r.ok());
    // The first macro sits at 0x0200, so its code is 10 02 00 00, and Lines(0) decodes its stream
    // back to the same five bytes.
    EXPECT_EQ(r.selected, 0);
    EXPECT_EQ(editor->CodeOf(0), (KeyCode{0x10, 0x02, 0x00, 0x00}));
    EXPECT_EQ(EepromWrites(rig), kSaveWrites);
    ExpectMouseHoldsImage();
    EXPECT_EQ(editor->Lines(0).Encode(), (Bytes{0x82, 0x04, 0x02, 0x04, 0x00}));

    rig.mouse.ClearReports();
    // A second "Run" is refused with message Str106 and sends nothing to the mouse.
    EXPECT_EQ(editor->Add(Macro("Run")).messageKey, "Str106");
    EXPECT_TRUE(rig.Sets().empty());
}

TEST_F(DeviceMacroEditorTest, AddKeepsTheLimitsAndChangesNothingWhenRefused) {
    // 15 macros of 17 bytes + 5: the 16th is ignored.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(editor->Add(Macro("M" + std::to_string(i))).ok());
    rig.mouse.ClearReports();
    // Fifteen macros fill the list, so the sixteenth is ignored without a write.
    EXPECT_EQ(editor->Add(Macro("M15")).outcome, O::Ignored);
    EXPECT_TRUE(rig.Sets().empty());
    ASSERT_TRUE(editor->Delete(14).ok());

    // Records of 16 + 5 = 21 bytes: 14 of them take 294; a body that brings the total to 513 is
    // refused, one that brings it to 512 taken.
    const std::size_t used = 14 * 21;
    const auto delays = [](std::size_t streamLength) {
        // delays(n) gives n bytes, n - 1 one-byte events and the end; for n = 0 it still gives one
        // byte.
        Bytes s;
        while (s.size() + 1 < streamLength) s.push_back(0xFC);
        s.push_back(0x00);
        return s;
    };
    Bytes area(rig.image().Piece(kDeviceMacroArea).begin(),
               rig.image().Piece(kDeviceMacroArea).end());
    rig.mouse.ClearReports();
    const MacroResult tooLong = editor->Add(Macro("Big", delays(513 - used - 16)));
    EXPECT_EQ(tooLong.messageKey, "Str103");
    EXPECT_EQ(Bytes(rig.image().Piece(kDeviceMacroArea).begin(),
                    rig.image().Piece(kDeviceMacroArea).end()),
              area);
    EXPECT_TRUE(rig.Sets().empty());
    EXPECT_TRUE(editor->Add(Macro("Big", delays(512 - used - 16))).ok());
    EXPECT_EQ(ParseMacroArea(ConstMacroAreaSpan(rig.image().Piece(kDeviceMacroArea).first<512>()))
                  .TotalLength(),
              512u);
}

// Buttons follow their macro by code in all three profiles; a macro named "Forward" leaves the
// forward button alone; buttons of a deleted macro become Key Off.
TEST_F(DeviceMacroEditorTest, DeleteRepointsMacroButtonsByCodeInAllProfiles) {
    ASSERT_TRUE(editor->Add(Macro("Forward")).ok());
    ASSERT_TRUE(editor->Add(Macro("Second")).ok());
    ASSERT_TRUE(editor->Add(Macro("Third")).ok());
    const KeyCode forwardMacro = *editor->CodeOf(0);
    const KeyCode second = *editor->CodeOf(1);
    const KeyCode third = *editor->CodeOf(2);
    // Each record here is 21 bytes, so the second macro is at 0x0215 and its code carries 0x15.
    EXPECT_EQ(second, (KeyCode{0x10, 0x02, 0x15, 0x00}));
    // SetSlotCode takes profile, button and code. The forward button gets a key code, and button 5
    // gets the code of the macro named "Forward".
    rig.image().SetSlotCode(1, 1, kLeft);
    rig.image().SetSlotCode(1, 4, kForward);
    rig.image().SetSlotCode(1, 5, forwardMacro);
    rig.image().SetSlotCode(2, 6, second);
    rig.image().SetSlotCode(3, 7, third);
    rig.image().SetSlotCode(3, 4, kForward);
    rig.mouse.ClearReports();

    const MacroResult r = editor->Delete(0);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.selected, 0);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Second", u"Third"}));
    // Only macro codes move. The key code on the forward buttons stays, the deleted macro's button
    // becomes Key Off, and the later macros' buttons follow them down by 21 bytes.
    EXPECT_EQ(rig.image().SlotCode(1, 4), kForward);
    EXPECT_EQ(rig.image().SlotCode(3, 4), kForward);
    EXPECT_EQ(rig.image().SlotCode(1, 5), kOff);
    EXPECT_EQ(rig.image().SlotCode(2, 6), (KeyCode{0x10, 0x02, 0x00, 0x00}));
    EXPECT_EQ(rig.image().SlotCode(3, 7), (KeyCode{0x10, 0x02, 0x15, 0x00}));
    EXPECT_EQ(EepromWrites(rig), kSaveWrites);
    ExpectMouseHoldsImage();
    // Rewriting the button codes still leaves all three profile sections valid.
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(rig.image().SectionValid(ProfileSection(p)));

    // An index past the end of the list is ignored rather than refused.
    EXPECT_EQ(editor->Delete(5).outcome, O::Ignored);
}

TEST_F(DeviceMacroEditorTest, TheAreaFileRoundTripsAndShortFilesChangeNothing) {
    ASSERT_TRUE(editor->Add(Macro("One")).ok());
    char tmpl[] = "/tmp/tkmv-area-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    ASSERT_TRUE(editor->ExportArea(dir / "area.bin").ok());
    EXPECT_EQ(std::filesystem::file_size(dir / "area.bin"), 512u);
    ASSERT_TRUE(editor->Delete(0).ok());

    {
        // Each temporary stream is closed at the end of its statement, so the files are complete
        // before the import.
        std::ofstream(dir / "short.bin", std::ios::binary) << std::string(511, '\0');
        std::ofstream(dir / "junk.bin", std::ios::binary) << std::string(512, 'A');
    }
    rig.mouse.ClearReports();
    // A 511-byte file, a file of 512 'A' bytes and a missing file are all refused; the list stays
    // empty and nothing is sent.
    for (const char* name : {"short.bin", "junk.bin", "missing.bin"}) {
        const MacroResult r = editor->ImportArea(dir / name);
        EXPECT_EQ(r.outcome, O::Refused) << name;
        EXPECT_TRUE(editor->List().empty());
    }
    EXPECT_TRUE(rig.Sets().empty());
    ASSERT_TRUE(editor->ImportArea(dir / "area.bin").ok());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"One"}));
    ExpectMouseHoldsImage();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tkmv
