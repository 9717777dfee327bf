#include "image/transfer/device_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/section_defaults.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// Hands the session's mouse events to the test's callbacks; an empty one is not called.
struct Views : SessionObserver {
    std::function<void()> noMouse;
    std::function<void(std::uint8_t)> cpiLevel;
    std::function<void(int)> profile;

    void NoMouse() override {
        if (noMouse) noMouse();
    }
    void CpiLevelChanged(std::uint8_t level) override {
        if (cpiLevel) cpiLevel(level);
    }
    void ProfileChanged(int p) override {
        if (profile) profile(p);
    }
};

// The mouse's own buttons change the level and the profile in its EEPROM; the session brings the
// image up to date before the views hear of it, so that a later write of the user section does
// not send the old values back.
TEST(DeviceSessionTest, StatusChangesReachTheImageBeforeTheViews) {
    SessionRig rig;
    rig.Connect();
    ConfigImage& image = rig.image();
    std::vector<std::string> seen;
    Views views;
    const ObserverRegistration registration = rig.session.Observe(views);
    views.cpiLevel = [&](std::uint8_t level) {
        seen.push_back("cpi " + std::to_string(level) + " image " +
                       std::to_string(image.CurrentCPI()));
    };
    views.profile = [&](int profile) {
        seen.push_back("profile " + std::to_string(profile) + " image " +
                       std::to_string(image.Profile()));
    };
    image.SetProfileColor(2);

    rig.mouse.PressCpiButton(1, 4);  // the mouse stores level index 4
    rig.session.Link().RefreshCurrentDPIStatus();
    rig.mouse.PressProfileButton(2);
    rig.session.Link().RefreshCurrentProfileStatus();

    EXPECT_EQ(seen, (std::vector<std::string>{"cpi 4 image 4", "profile 3 image 2"}));
    EXPECT_EQ(image.ProfileColor(), rig.mouse.Eeprom()[164] >> 4);
}

TEST(DeviceSessionTest, AnUnknownLevelLeavesTheImageAlone) {
    SessionRig rig;
    rig.Connect();
    rig.image().SetCurrentCPI(3);
    int heard = -1;
    Views views;
    views.cpiLevel = [&](std::uint8_t level) { heard = level; };
    const ObserverRegistration registration = rig.session.Observe(views);
    rig.session.CpiLevelChanged(0xFF);
    EXPECT_EQ(heard, 0xFF);
    EXPECT_EQ(rig.image().CurrentCPI(), 3);
}

TEST(DeviceSessionTest, NoMouseShowsTheBuiltInDefaults) {
    SessionRig rig;
    rig.image().SetSlotCode(1, 1, {0x00, 0x00, 0x00, 0x00});
    bool shown = false;
    Views views;
    views.noMouse = [&] { shown = true; };
    const ObserverRegistration registration = rig.session.Observe(views);
    ASSERT_TRUE(rig.session.ShowDefaults().ok());
    rig.session.NoMouse();
    EXPECT_TRUE(shown);
    EXPECT_EQ(KeyCodeText(rig.image().SlotCode(1, 1)), "01010000");
    EXPECT_FALSE(rig.session.Link().BusyReading());
}

}  // namespace
}  // namespace tkmv

namespace tkmv {
namespace {

// A profile section with a bad checksum is rebuilt from the default keys of the package the
// image's vendor section names: saving afterwards must not store the damaged codes as valid.
TEST(DeviceSessionTest, ADamagedProfileIsRebuiltWithItsPackagesDefaultKeys) {
    ImageBytes bytes{};
    ASSERT_TRUE(LoadDefaultImage(1, bytes).ok());
    const std::size_t slot3 = SlotOffset(2, 3);
    bytes[slot3] = 0x02;  // damaged: the checksum no longer matches
    bytes[slot3 + 2] = 0x29;
    testing::SessionRig rig(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    rig.Connect();
    ASSERT_TRUE(rig.session.LastRead()->repairs.repaired[static_cast<int>(Section::Profile2)]);
    for (int s = 1; s <= kSlotsPerProfile; ++s) {
        EXPECT_EQ(rig.image().SlotCode(2, s), kDefaultProfileCodes[static_cast<std::size_t>(s - 1)])
            << s;
    }
    ASSERT_TRUE(rig.transfer().SaveProfiles());
    const auto e = rig.mouse.Eeprom();
    ConfigImage stored;
    std::copy(e.begin(), e.end(), stored.Bytes().begin());
    EXPECT_TRUE(stored.SectionValid(Section::Profile2));
    EXPECT_EQ(stored.SlotCode(2, 3), kDefaultProfileCodes[2]);
}

}  // namespace
}  // namespace tkmv
