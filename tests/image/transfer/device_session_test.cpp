#include "image/transfer/device_session.h"

#include <gtest/gtest.h>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// The mouse's own buttons change the level and the profile in its EEPROM; the session brings the
// image up to date before the views hear of it, so that a later write of the user section does
// not send the old values back.
TEST(DeviceSessionTest, StatusChangesReachTheImageBeforeTheViews) {
    SessionRig rig;
    rig.Connect();
    ConfigImage& image = rig.image();
    std::vector<std::string> seen;
    rig.session.Views().cpiLevel = [&](std::uint8_t level) {
        seen.push_back("cpi " + std::to_string(level) + " image " +
                       std::to_string(image.CurrentCPI()));
    };
    rig.session.Views().profile = [&](int profile) {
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
    rig.session.Views().cpiLevel = [&](std::uint8_t level) { heard = level; };
    rig.session.CpiLevelChanged(0xFF);
    EXPECT_EQ(heard, 0xFF);
    EXPECT_EQ(rig.image().CurrentCPI(), 3);
}

TEST(DeviceSessionTest, NoMouseShowsTheBuiltInDefaults) {
    SessionRig rig;
    rig.image().SetSlotCode(1, 1, {0x00, 0x00, 0x00, 0x00});
    bool shown = false;
    rig.session.Views().noMouse = [&] { shown = true; };
    ASSERT_TRUE(rig.session.ShowDefaults().ok());
    rig.session.NoMouse();
    EXPECT_TRUE(shown);
    EXPECT_EQ(KeyCodeText(rig.image().SlotCode(1, 1)), "01010000");
    EXPECT_FALSE(rig.session.Link().BusyReading());
}

}  // namespace
}  // namespace tkmv
