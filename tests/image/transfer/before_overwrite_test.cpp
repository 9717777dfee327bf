// The transfer tells its owner before every store that replaces more than the edited field, with
// the image held before the operation began: what the history of the mouse keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/profile_file.h"
#include "image/transfer/image_transfer.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// One BeforeOverwrite notice: the operation's words, the image held before it began, and whether
// the store replaces the whole image.
struct Told {
    std::string operation;
    ImageBytes before;
    bool wholeImage;
};

class BeforeOverwriteTest : public ::testing::Test {
  protected:
    // The zero restart delay lets whole-image stores, which restart the mouse, find it again at
    // once. read keeps the image held at connect for comparisons and for Undo.
    BeforeOverwriteTest() {
        rig.Connect();
        read = rig.image().HeldImage();
        registration = rig.session.Observe(listener);
        rig.mouse.SetRestartDelay(Clock::Duration{0});
    }
    // Records every BeforeOverwrite the session tells.
    struct Listener : SessionObserver {
        std::vector<Told>& told;
        explicit Listener(std::vector<Told>& t) : told(t) {}
        void BeforeOverwrite(const std::string& op, const ImageBytes& before,
                             bool whole) override {
            told.push_back({op, before, whole});
        }
    };
    SessionRig rig;
    ImageBytes read{};
    std::vector<Told> told;
    // told is declared before listener, so the reference the listener binds to is already built.
    Listener listener{told};
    // Declared last so it is destroyed first, ending the observation before the listener and
    // vector go away.
    ObserverRegistration registration;
};

// Each case must produce exactly one notice carrying the image held just before that store. Only
// restore, factory restore and undo flag the whole image.
TEST_F(BeforeOverwriteTest, EveryStoreBeyondOneFieldIsToldFirstAndFieldWritesAreNot) {
    ImageTransfer& t = rig.transfer();
    const struct {
        const char* words;
        std::function<void()> store;
        bool wholeImage = false;
    } cases[] = {
        {"Store the vendor section and the profiles", [&] { t.WriteVendorSection(); }},
        {"Store the user section", [&] { t.WriteUserSection(); }},
        {"Store the profiles", [&] { t.SaveProfiles(); }},
        {"Store the profiles and the identity block", [&] { t.SaveProfilesAndIdentity(); }},
        {"Store the device macros", [&] { t.StoreDeviceMacroArea(); }},
        {"Store patch code", [&] { t.StorePatchCode(); }},
        {"Store the fire macros", [&] { t.StoreFireMacroArea(); }},
        {"Store the identity block", [&] { t.StoreIdentityBlock(); }},
        {"Restore defaults (image 2)", [&] { t.ResetToDefault(2); }, true},
        {"Factory restore", [&] { t.FactoryRestore({}); }, true},
        {"Undo", [&] { t.RestoreImage(read, "Undo"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        told.clear();
        const ImageBytes held = rig.image().HeldImage();
        c.store();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].operation, c.words);
        EXPECT_EQ(told[0].before, held);
        EXPECT_EQ(told[0].wholeImage, c.wholeImage);
    }
    // Single field, code and byte-range writes replace only what was edited, so they produce no
    // notice.
    told.clear();
    t.WriteField(kUserSection.offset + 2);
    t.WriteCode(SlotOffset(1, 1));
    t.WriteFieldBytes(word::kLower, 2);
    EXPECT_TRUE(told.empty());

    // Nothing is told when the store sends nothing.
    rig.session.Link().SetBusyReading(true);
    // While the link is busy reading, SaveProfiles sends nothing, and so no notice is given.
    t.SaveProfiles();
    rig.session.Link().SetBusyReading(false);
    EXPECT_TRUE(told.empty());
}

// Inside an Operation scope, the edit happens before the store, yet the notice carries the image
// from when the scope opened. A second store in the same scope is not told again.
TEST_F(BeforeOverwriteTest, AnOperationKeepsTheImageFromBeforeItsEditAndIsToldOnce) {
    ImageTransfer& t = rig.transfer();
    {
        ImageTransfer::Operation op(t, "Assign profile 2 button 4");
        rig.image().SetSlotCode(2, 4, {0x02, 0x00, 0x3E, 0x00});
        t.WriteCode(SlotOffset(2, 4));
        t.SaveProfiles();
        t.StoreFireMacroArea();  // a second store of the same operation
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].operation, "Assign profile 2 button 4");
    EXPECT_EQ(told[0].before, read);

    // Without words the store names itself; an inner scope's words name the outer's image.
    told.clear();
    const ImageBytes held = rig.image().HeldImage();
    {
        // The outer scope has no words, so the inner scope's words are used. The image is still
        // the one held before the outer scope's edit.
        ImageTransfer::Operation outer(t, "");
        rig.image().SetByte(SlotOffset(1, 2), 0x07);
        {
            ImageTransfer::Operation inner(t, "Delete device macro Run");
            t.StoreDeviceMacroArea();
        }
    }
    {
        // An unnamed scope around a store falls back to the store's own words.
        ImageTransfer::Operation unnamed(t, "");
        t.ResetToDefault(1);
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].operation, "Delete device macro Run");
    EXPECT_EQ(told[0].before, held);
    EXPECT_EQ(told[1].operation, "Restore defaults (image 1)");

    // A read inside the operation, before its store, gives the image the mouse holds.
    told.clear();
    ImageBytes two{};
    ASSERT_TRUE(LoadDefaultImage(2, two).ok());
    {
        // The mouse's EEPROM is swapped for image 2 and read back inside the scope. The notice
        // then holds what the mouse held, not what the image held before, and RestoreImage's own
        // words yield to the scope's.
        ImageTransfer::Operation op(t, "Load profile file x.bin");
        rig.mouse.SetEeprom(two);
        t.BtnRead();
        t.RestoreImage(read, "ignored: the scope names it");
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].operation, "Load profile file x.bin");
    EXPECT_EQ(told[0].before, two);
    EXPECT_EQ(rig.mouse.Eeprom(), read);
}

}  // namespace
}  // namespace tkmv
