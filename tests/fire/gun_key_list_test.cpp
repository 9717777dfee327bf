/*
 * Tests the four-byte gun-key code built from a list entry, the list file of up to ten such codes,
 * and which buttons get the gun-fire mask. A fixture points XDG_DATA_HOME at a temporary folder
 * named by process id, so each test reads and writes a scratch copy of the list file. The fixture
 * restores the variable afterwards. The mask test builds an image with SetProfiles, connects a
 * SessionRig and drives a KeyEditor whose context carries the list.
 */
#include "fire/gun_key_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fire_fixture.h"
#include "keys/key_editor.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// The cases show the layout. Byte 0 is 0x0B. For a macro entry, byte 1 is the start, with 0x10
// added when the second flag is set (7 becomes 0x17), and byte 2 is the count, cut so that start
// plus count stays within ten (start 8 with count 5 gives 2). When the first flag is set, byte 1
// is 0x80 plus the colour, except that colour 10 gives 0x8F, and byte 2 is 0.
TEST(GunKeyCodes, SpecGivesTheEntryCode) {
    struct Case {
        const char* what;
        GunKeyEntry entry;
        KeyCode code;
    };
    const Case cases[] = {
        {"start 2, three macros", {false, false, 2, 3, 0}, {0x0B, 0x02, 0x03, 0x00}},
        {"keeps the left key", {false, true, 7, 2, 0}, {0x0B, 0x17, 0x02, 0x00}},
        {"ends at the tenth macro", {false, false, 9, 1, 0}, {0x0B, 0x09, 0x01, 0x00}},
        {"cut at the tenth macro", {false, false, 8, 5, 0}, {0x0B, 0x08, 0x02, 0x00}},
        {"all ten", {false, false, 0, 10, 0}, {0x0B, 0x00, 0x0A, 0x00}},
        {"colour 4", {true, false, 0, 1, 4}, {0x0B, 0x84, 0x00, 0x00}},
        {"user colour", {true, false, 0, 1, 10}, {0x0B, 0x8F, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GunKeyCodeOf(c.entry), c.code) << c.what;
        const GunKeyEntry back = GunKeyEntryOf(c.code);
        // Decoding and encoding again must give the same code, so GunKeyEntryOf must keep every
        // field that GunKeyCodeOf uses.
        EXPECT_EQ(GunKeyCodeOf(back), c.code) << c.what;
    }
}

class GunKeyListFile : public ::testing::Test {
  protected:
    // Removing the folder first clears leftovers from an earlier run with the same process id. The
    // old value is saved so TearDown can put it back.
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("tkmv_gunkeys_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldXdg_ = old;
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    }
    // Restores XDG_DATA_HOME exactly, unsetting it when it had no value before, so later tests in
    // the process see the environment they started with.
    void TearDown() override {
        if (oldXdg_) {
            ::setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    // Empty when XDG_DATA_HOME was unset at SetUp.
    std::optional<std::string> oldXdg_;
};

TEST_F(GunKeyListFile, LivesInTheUsersDataFolder) {
    EXPECT_EQ(GunKeyListPath(), dir_ / "tkmv745x" / "Fire Macro.bin");
}

TEST_F(GunKeyListFile, EditsAreWrittenAndReadBack) {
    GunKeyList list;
    // A missing file is no error: Load returns an empty message and the list is not marked
    // present.
    EXPECT_EQ(list.Load(GunKeyListPath()), "");
    EXPECT_FALSE(list.Present());
    for (int start : {0, 3, 5}) {
        EXPECT_TRUE(list.Add(GunKeyCodeOf({false, false, start, 2, 0})));
    }
    EXPECT_EQ(list.Save(GunKeyListPath()), "");
    // Forty bytes for three entries: the file holds ten four-byte codes, and the unused ones are
    // zero, as Entries()[9] shows below.
    EXPECT_EQ(std::filesystem::file_size(GunKeyListPath()), 40u);

    GunKeyList read;
    EXPECT_EQ(read.Load(GunKeyListPath()), "");
    EXPECT_TRUE(read.Present());
    // The file holds only codes, so the names come from position and are numbered from 1.
    EXPECT_THAT(read.Names(), ::testing::ElementsAre("Fire Macro1", "Fire Macro2", "Fire Macro3"));

    // Removing the second moves the third up and selects the first.
    EXPECT_EQ(read.Remove(2), 1);
    EXPECT_EQ(read.Count(), 2);
    // Entry is 1-based, and entry 2 is now the code that was added with start 5.
    EXPECT_EQ(read.Entry(2), (KeyCode{0x0B, 0x05, 0x02, 0x00}));
    EXPECT_EQ(read.Entries()[9], (KeyCode{0, 0, 0, 0}));
    // Removing past the count returns no selection.
    EXPECT_EQ(read.Remove(3), std::nullopt);
}

TEST_F(GunKeyListFile, TenEntriesAtMostAndOnlyFortyByteFiles) {
    GunKeyList list;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(list.Add(GunKeyCodeOf({false, false, i, 1, 0})));
    // An eleventh Add is refused with false.
    EXPECT_FALSE(list.Add(GunKeyCodeOf({false, false, 0, 1, 0})));

    std::filesystem::create_directories(GunKeyListPath().parent_path());
    // The file is 39 bytes, one short of forty. Load must return an error and leave the list not
    // present, whatever the bytes are.
    std::ofstream(GunKeyListPath(), std::ios::binary) << std::string(39, '\x0B');
    GunKeyList bad;
    EXPECT_NE(bad.Load(GunKeyListPath()), "");
    EXPECT_FALSE(bad.Present());
}

// Two writers (the window and a tkmvctl run) change the list at once, each from its own copy: every
// change is made on what the file holds then, so none is lost.
TEST_F(GunKeyListFile, TwoWritersAtOnceLoseNoEntry) {
    const std::filesystem::path path = GunKeyListPath();
    std::atomic<int> failures{0};
    // Each writer keeps its own list and makes five Update calls. The second thread sets the
    // keep-left flag, so its codes differ from the first thread's.
    auto writer = [&](bool keepLeft) {
        GunKeyList mine;
        for (int i = 0; i < 5; ++i) {
            // The callback's bool decides whether Update writes. An empty string means success.
            const std::string error = mine.Update(path, [&](GunKeyList& list) {
                return list.Add(GunKeyCodeOf({false, keepLeft, i, 1, 0}));
            });
            if (!error.empty()) ++failures;
        }
    };
    std::thread a(writer, false), b(writer, true);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    GunKeyList read;
    ASSERT_EQ(read.Load(path), "");
    // Five entries come from each thread, so fewer than ten would mean one Update saved a list it
    // had read before the other thread's save.
    EXPECT_EQ(read.Count(), 10);

    // A change refused by the list, or by a file that is no list, writes nothing.
    GunKeyList stale;
    // The list is full, so Add returns false. Update reports no error but writes nothing, yet
    // stale still ends up with the file's ten entries although it started empty.
    EXPECT_EQ(stale.Update(path, [](GunKeyList& list) { return list.Add({0x0B, 0, 1, 0}); }), "");
    EXPECT_EQ(stale.Count(), 10);
    // Five bytes replace the list file. Update must return an error on it and leave the file as it
    // is, which its size confirms.
    std::ofstream(path, std::ios::binary) << "short";
    EXPECT_NE(stale.Update(path, [](GunKeyList& list) { return list.Remove(1).has_value(); }), "");
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
}

// Gun keys are known by their code: the masks go to the list's entries and the presets, never to
// a device macro whose name reads like a preset, nor to the "exit" key.
TEST(GunKeyMasks, GoOnlyToButtonsWhoseCodeIsAGunKey) {
    constexpr KeyCode kLeft{0x01, 0x01, 0x00, 0x00};
    constexpr KeyCode kListEntry{0x0B, 0x12, 0x03, 0x00};
    constexpr KeyCode kNotInList{0x0B, 0x04, 0x01, 0x00};
    constexpr KeyCode kExit{0x0B, 0x8F, 0x00, 0x00};
    constexpr KeyCode kMacro{0x10, 0x02, 0x00, 0x00};
    constexpr KeyCode kMiddle{0x01, 0x04, 0x00, 0x00};
    // Profile 2 holds one button of each kind. Combo keys 1 to 9 are then cleared and the vendor
    // section's checksum is stored again after that change.
    ConfigImage img = testing::DefaultConfig();
    testing::SetProfiles(
        img, {{{kLeft}, {kLeft, kListEntry, kNotInList, kExit, kMacro, kMiddle}, {kLeft}}});
    for (int n = 1; n <= 9; ++n) img.SetComboKey(n, testing::kNoKey);
    img.StoreSectionChecksum(Section::Vendor);
    SessionRig rig(testing::BytesOf(img));
    rig.Connect();
    KeyEditorContext context;
    // The list's only entry has the same code as button 2 of profile 2.
    FireMacroList list{};
    list[0] = {0x0B, 0x12, 0x03, 0x00};
    context.fireMacroFile = list;
    KeyEditor keys(rig.image(), rig.transfer(), context);

    keys.SetFireFun(1);  // hold the middle button: game profile
    keys.SetGunFireMode(true);

    // Byte 3 of the listed gun key becomes 0x08. The unlisted gun code, the code with 0x8F and the
    // device macro keep all four bytes.
    EXPECT_EQ(rig.image().SlotCode(2, 2)[3], 0x08);
    EXPECT_EQ(rig.image().SlotCode(2, 3), kNotInList);
    EXPECT_EQ(rig.image().SlotCode(2, 4), kExit);
    EXPECT_EQ(rig.image().SlotCode(2, 5), kMacro);
}

}  // namespace
}  // namespace tkmv
