/*
 * Tests for ImageTransfer::FactoryRestore. It builds a default image for the given light type,
 * stores it to the mouse, restarts the mouse and waits for it to be found again. RestoreRig
 * records every change in the factory buttons' state together with the restart count at that
 * moment, which shows the buttons are disabled before anything is sent and enabled only after the
 * restart. The tests also cover a mouse that never comes back and a session with no open device.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "image/section_defaults.h"
#include "image/transfer/image_transfer.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

// Hands FactoryRestoreRunning to a callback as the engineer page's buttons see it: disabled
// (false) while the restore runs, enabled (true) after it.
struct FactoryButtons : SessionObserver {
    std::function<void(bool enabled)> enabled;
    void FactoryRestoreRunning(bool running) override {
        if (enabled) enabled(!running);
    }
};

struct RestoreRig : SessionRig {
    std::vector<std::pair<bool, int>> buttons;  // enabled, restarts so far
    FactoryButtons factoryButtons;
    ObserverRegistration registration;
    RestoreRig() {
        Connect();
        // Pairing each button change with the restart count shows whether it came before or after
        // the mouse restarted.
        factoryButtons.enabled = [this](bool on) { buttons.emplace_back(on, mouse.RestartCount()); };
        registration = session.Observe(factoryButtons);
    }
};

// For each light type, the stored EEPROM must hold that type's bytes 5, 7 and 42 and zeroed device
// macros at 496 to 1007. It must also hold the fire names and a valid checksum in every section.
TEST(FactoryRestore, StoresTheBuiltImageForEachLightTypeAndRestarts) {
    struct Case {
        LightType light;
        std::uint8_t byte5, byte7, byte42;
    };
    const Case cases[] = {
        {LightType::Rgb, 0xFF, 0x7F, 0x3F},
        {LightType::Sync, 0x3F, 0xBF, 0x07},
        {LightType::Nt, 0x3F, 0xCF, 0x37},
    };
    for (const Case& c : cases) {
        RestoreRig rig;
        const std::string name = LightTypeText(c.light);
        // A Sync restore keeps the colours the mouse had.
        const Colour before = rig.image().BaseColour(2);
        rig.image().SetByte(kDeviceMacroArea.offset + 5, 0x44);
        const ImageStoreResult r =
            rig.transfer().FactoryRestore({c.light, PackagePosition::RgbLed, MemoryKind::Other});
        ASSERT_TRUE(r.ok()) << name;
        EXPECT_TRUE(r.writeComplete) << name;
        EXPECT_TRUE(r.foundAgain) << name;
        EXPECT_EQ(rig.mouse.RestartCount(), 1) << name;

        const auto e = rig.mouse.Eeprom();
        EXPECT_EQ(e[5], c.byte5) << name;
        EXPECT_EQ(e[7], c.byte7) << name;
        EXPECT_EQ(e[42], c.byte42) << name;
        // MemoryKind::Other is passed, yet byte 4 and the mark at 495 hold the I2C values.
        EXPECT_EQ(e[4], 0xBF) << name;  // the mouse is an EEPROM mouse, whatever was passed
        EXPECT_EQ(e[495], kI2cMemTypeMark) << name;
        EXPECT_TRUE(std::all_of(e.begin() + 496, e.begin() + 1008, [](auto b) { return b == 0; }))
            << name;
        EXPECT_EQ(e[kFireNamesOffset + 1], 'M') << name;
        for (Section s : kAllSections) {
            const Area a = SectionArea(s);
            EXPECT_TRUE(SectionChecksumValid(std::span(e).subspan(a.offset, a.size))) << name;
        }
        if (c.light == LightType::Sync) {
            EXPECT_EQ(rig.image().BaseColour(2), before);
        }
        // Disabled before anything was sent, enabled again only after the restart.
        EXPECT_THAT(rig.buttons, ::testing::ElementsAre(std::pair{false, 0}, std::pair{true, 1}))
            << name;
        EXPECT_FALSE(rig.session.Link().BusyReading());
        EXPECT_TRUE(rig.session.Link().DevTimerEnabled());
    }
}

// With an hour's restart delay the mouse is not found again. The write is still reported, and the
// busy state and buttons are restored all the same.
TEST(FactoryRestore, AMouseThatDoesNotComeBackLeavesTheBusyStateBehind) {
    RestoreRig rig;
    rig.mouse.SetRestartDelay(std::chrono::hours(1));
    const ImageStoreResult r =
        rig.transfer().FactoryRestore({LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c});
    EXPECT_TRUE(r.written);
    EXPECT_FALSE(r.foundAgain);
    EXPECT_FALSE(rig.session.Link().BusyReading());
    EXPECT_TRUE(rig.session.Link().DevTimerEnabled());
    ASSERT_EQ(rig.buttons.size(), 2u);
    EXPECT_TRUE(rig.buttons.back().first);
}

// With no open device nothing is sent, no button change is reported and the message stays empty.
// Only the NoDevice outcome comes back.
TEST(FactoryRestore, WithoutHandlesNothingHappens) {
    SessionRig rig;  // never opened
    bool called = false;
    FactoryButtons factoryButtons;
    factoryButtons.enabled = [&](bool) { called = true; };
    const ObserverRegistration registration = rig.session.Observe(factoryButtons);
    const ImageStoreResult r = rig.transfer().FactoryRestore({});
    EXPECT_EQ(r.outcome, ImageStoreResult::Outcome::NoDevice);
    EXPECT_TRUE(r.message.empty());
    EXPECT_FALSE(called);
    EXPECT_TRUE(rig.Sets().empty());
}

}  // namespace
}  // namespace tkmv
