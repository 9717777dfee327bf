// tkmvctl's rapid-fire, recoil and gun-key commands: fire, recoil, gunkeys.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cli/tkmvctl.h"
#include "cli/tkmvctl_fixture.h"
#include "fire/rapid_fire.h"
#include "fire/recoil_editor.h"
#include "image/image.h"
#include "support/session_rig.h"

namespace tkmv::cli {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Runs the fire, recoil and gun-key verbs on the fixture's mouse, with XDG_DATA_HOME pointed under
// the test directory.
class FireCommandsTest : public TkmvctlTest {
  protected:
    // Saves any XDG_DATA_HOME here and restores or unsets it in TearDown, so each test gets its
    // own data directory under dir.
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldXdg_ = old;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override {
        if (oldXdg_) {
            ::setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    std::vector<std::string> Sets() const {
        // Same filter as in the engineer tests: only "S " set reports after the connection's read,
        // with the prefix cut off.
        std::vector<std::string> sets;
        for (const std::string& r : WireAfterConnect()) {
            if (r.rfind("S ", 0) == 0) sets.push_back(r.substr(2));
        }
        return sets;
    }
    // Writes the script to script.txt, overwriting it each time, and runs it as one batch so its
    // lines act together.
    int Batch(const std::string& script) {
        const std::string path = File("script.txt");
        std::ofstream(path) << script;
        return Ctl({"batch", path});
    }
    // Empty when XDG_DATA_HOME was unset.
    std::optional<std::string> oldXdg_;
};

TEST_F(FireCommandsTest, FirePrintsTheKeysAndThePresets) {
    ASSERT_EQ(Ctl({"fire"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Fire Key1: count 3, interval 60 ms"));
    EXPECT_THAT(out.str(), HasSubstr("Fire Key3: count 8, interval 60 ms, nohold"));
    EXPECT_THAT(out.str(), HasSubstr("preset 1: AKM Fire (code 0B0001)"));
    EXPECT_THAT(out.str(), HasSubstr("preset 7: 7.62mm Fire (code 0B0703)"));
}

TEST_F(FireCommandsTest, FireKeySendsWhatTheAdvancedPageSends) {
    // The advanced page's edit of the same key on the same mouse.
    testing::SessionRig rig;
    // A separate rig session edits Fire Key3 through the advanced page, giving the reports the
    // command must reproduce.
    rig.Connect();
    RapidFireEditor window(rig.image(), rig.transfer());
    // Profile() counts from 0, as SetProfile(0) making profile 1 current shows below, hence the
    // +1.
    window.Refresh(rig.image().Profile() + 1);
    // Count 8, interval 80 ms, no hold: the same values as the command line below.
    ASSERT_TRUE(window.Apply(3, {8, 80, false}));

    ASSERT_EQ(Ctl({"fire", "key", "3", "8", "80", "nohold"}), kExitOk) << err.str();
    // The sequence must match report for report, in the same order.
    EXPECT_THAT(Sets(), ElementsAreArray(rig.Sets()));
    const auto eeprom = mouse.Eeprom();
    // Both buttons that carried Fire Key3 (profiles 1 and 2, button 9) follow it.
    for (int p : {1, 2}) {
        EXPECT_EQ(eeprom[SlotOffset(p, 9) + 1], 0x17) << p;
        // The fourth byte of each carrying slot takes the new 80 ms interval.
        EXPECT_EQ(eeprom[SlotOffset(p, 9) + 3], 80) << p;
    }
    EXPECT_EQ(eeprom[494], 80);
}

TEST_F(FireCommandsTest, FireKeyKeepsEachButtonsHoldFlagUnlessHoldOrNoholdIsSaid) {
    // Profile 1 is current and carries no rapid-fire key; profile 2's button 2 holds Fire Key3
    // (8 shots every 200 ms) with the hold flag.
    ConfigImage img;
    const auto eeprom = mouse.Eeprom();
    std::copy_n(eeprom.begin(), img.Bytes().size(), img.Bytes().begin());
    for (int p = 1; p <= kProfileCount; ++p) {
        // Clears buttons 2 and up in every profile, keeping button 1, then stores that profile's
        // checksum again so it matches the edited bytes.
        for (int s = 2; s <= kSlotsPerProfile; ++s) img.SetSlotCode(p, s, {0, 0, 0, 0});
        img.StoreSectionChecksum(ProfileSection(p));
    }
    // 0xC8 is 200, matching the interval set below, and 0x97 carries the hold flag.
    img.SetSlotCode(2, 2, {0x06, 0x97, 0x00, 0xC8});
    img.StoreSectionChecksum(ProfileSection(2));
    img.SetFireCount(3, 7);
    img.SetFireTime(3, 200);
    img.SetProfile(0);
    img.StoreSectionChecksum(Section::User);
    mouse.SetEeprom(img.Bytes());
    // Reads the four stored bytes of profile 2, button 2 after each command.
    const auto stored = [this] {
        const auto e = mouse.Eeprom();
        const std::size_t at = SlotOffset(2, 2);
        return KeyCode{e[at], e[at + 1], e[at + 2], e[at + 3]};
    };

    ASSERT_EQ(Ctl({"fire", "key", "3", "8", "150"}), kExitOk) << err.str();
    // Without hold or nohold the existing flag is kept (0x97), while the last byte becomes 0x96 =
    // 150.
    EXPECT_EQ(stored(), (KeyCode{0x06, 0x97, 0x00, 0x96}));
    ASSERT_EQ(Ctl({"fire", "key", "3", "8", "150", "nohold"}), kExitOk) << err.str();
    // nohold clears the top bit, so 0x97 becomes 0x17.
    EXPECT_EQ(stored(), (KeyCode{0x06, 0x17, 0x00, 0x96}));
    ASSERT_EQ(Ctl({"fire", "key", "3", "8", "150", "hold"}), kExitOk) << err.str();
    // hold sets the bit again.
    EXPECT_EQ(stored(), (KeyCode{0x06, 0x97, 0x00, 0x96}));
}

TEST_F(FireCommandsTest, RecoilPrintsTheStages) {
    ASSERT_EQ(Ctl({"recoil"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(),
                HasSubstr("stage 1 (macro 1): count 0, x 0, y 5, delay 50 ms, offset 0/0"));
    EXPECT_THAT(out.str(), HasSubstr("stage 3 (macro 10)"));
}

TEST_F(FireCommandsTest, RecoilSetAndConfirmInABatchWriteTheBodyAndTheButton) {
    // Both lines run in one batch: set writes stage 1's body, and confirm puts it on a button.
    ASSERT_EQ(Batch("recoil set 1 1 3 -2 6 40\nrecoil confirm 1 7 keepleft\n"), kExitOk)
        << err.str();
    const auto eeprom = mouse.Eeprom();
    const std::size_t body = kFireBodiesOffset;
    EXPECT_EQ(eeprom[body + 5], 3);
    // -2 is stored as the two's-complement byte 0xFE.
    EXPECT_EQ(eeprom[body + 7], 0xFE);
    EXPECT_EQ(eeprom[body + 8], 6);
    EXPECT_EQ(eeprom[body + 11], 40);
    // The confirm writes profile 2's button 7, and the output names that profile and the code.
    EXPECT_EQ(eeprom[SlotOffset(2, 7)], 0x0B);
    EXPECT_EQ(eeprom[SlotOffset(2, 7) + 1], 0x10);
    EXPECT_EQ(eeprom[SlotOffset(2, 7) + 2], 0x01);
    EXPECT_THAT(out.str(), HasSubstr("AKM Fire 0B100100 on button 7 of profile 2"));
}

TEST_F(FireCommandsTest, RecoilImportRefusesAShortFileAndExportWritesTheArea) {
    WriteBytes(File("short.bin"), std::vector<std::uint8_t>(100, 0x11));
    // A 100-byte file is refused as a bad file and nothing is sent.
    EXPECT_EQ(Ctl({"recoil", "import", File("short.bin")}), kExitBadFile);
    EXPECT_THAT(err.str(), HasSubstr("nothing changed"));
    EXPECT_TRUE(Sets().empty());

    ASSERT_EQ(Ctl({"recoil", "export", File("area.bin")}), kExitOk) << err.str();
    std::ifstream f(File("area.bin"), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    const auto eeprom = mouse.Eeprom();
    // The exported area is 480 bytes, taken from the EEPROM at kFireNamesOffset.
    ASSERT_EQ(bytes.size(), 480u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), eeprom.begin() + kFireNamesOffset));

    std::vector<std::uint8_t> changed = bytes;
    // Byte 160 of the area is the first body byte: the check below relies on kFireBodiesOffset
    // lying 160 bytes past kFireNamesOffset.
    changed[160] = 0x21;
    WriteBytes(File("changed.bin"), changed);
    ASSERT_EQ(Ctl({"recoil", "import", File("changed.bin")}), kExitOk) << err.str();
    EXPECT_EQ(mouse.Eeprom()[kFireBodiesOffset], 0x21);
}

TEST_F(FireCommandsTest, GunKeyListEditsAndAssignment) {
    // add takes a first macro and a count, so 3 and 2 give macros 3..4.
    ASSERT_EQ(Ctl({"gunkeys", "add", "3", "2", "keepleft"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"gunkeys", "add", "1", "1"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"gunkeys"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Fire Macro1: 0B120200 (macros 3..4, keeps the left key)"));
    EXPECT_THAT(out.str(), HasSubstr("Fire Macro2: 0B000100 (macros 1..1)"));

    ASSERT_EQ(Ctl({"gunkeys", "assign", "1", "3", "4"}), kExitOk) << err.str();
    // Assigning entry 1 to profile 3, button 4 stores 0x12 in that slot's second byte, as in its
    // code 0B120200.
    EXPECT_EQ(mouse.Eeprom()[SlotOffset(3, 4) + 1], 0x12);
    // The key page now names the button by the list.
    ASSERT_EQ(Ctl({"keys", "3"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Fire Macro1"));

    // Deleting entry 1 moves the second entry up, so it becomes Fire Macro1 and no Fire Macro2 is
    // left.
    ASSERT_EQ(Ctl({"gunkeys", "delete", "1"}), kExitOk) << err.str();
    ASSERT_EQ(Ctl({"gunkeys"}), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Fire Macro1: 0B000100"));
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("Fire Macro2")));
}

TEST_F(FireCommandsTest, BadArgumentsAreRefusedBeforeTheMouseIsOpened) {
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"fire", "key", "4", "3", "60"}, kExitOutOfRange},
        {{"fire", "key", "1", "16", "60"}, kExitOutOfRange},
        {{"fire", "key", "1", "3", "4095"}, kExitOutOfRange},
        {{"fire", "key", "1", "3", "60", "maybe"}, kExitUsage},
        {{"recoil", "set", "1", "2", "0", "0", "0", "0"}, kExitOutOfRange},
        {{"recoil", "set", "7", "3", "0", "128", "0", "0"}, kExitOutOfRange},
        {{"recoil", "confirm", "8"}, kExitOutOfRange},
        {{"recoil", "import"}, kExitUsage},
        {{"gunkeys", "add", "9", "3"}, kExitOutOfRange},
        {{"gunkeys", "delete", "0"}, kExitOutOfRange},
        {{"gunkeys", "assign", "1", "4", "1"}, kExitOutOfRange},
        {{"recoil", "paint"}, kExitUsage},
    };
    for (const auto& [args, code] : cases) {
        EXPECT_EQ(Ctl(args), code) << args[0] << " " << args[1];
        // No reports at all means each refusal came before the mouse was opened.
        EXPECT_TRUE(mouse.Reports().empty()) << args[0] << " " << args[1];
    }
}

}  // namespace
}  // namespace tkmv::cli
