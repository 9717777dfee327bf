#include "settings/profile_switch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using ::testing::ElementsAreArray;
using testing::SessionRig;
using testing::WriteFieldReport;

struct SwitchCase {
    int profile;
    bool gun;
    int storedEft;              // button effect byte in the mouse: 0/1, or 4/5 (profile 2, gun)
    std::array<int, 5> values;  // sent to 167, 168, 169, 170, 164
};

class ProfileSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// The mouse holds profile colour 3 and the case's button effect; the switch takes both from the
// image (as the light page shows them) and sends the five user-section bytes in order.
TEST_P(ProfileSwitchTest, SendsTheFiveUserSectionWritesInOrder) {
    const SwitchCase& c = GetParam();
    SessionRig rig;
    {
        ConfigImage img;
        const auto e = rig.mouse.Eeprom();
        std::copy(e.begin(), e.end(), img.Bytes().begin());
        img.SetProfileColor(3);
        img.SetBtnEFT(static_cast<std::uint8_t>(c.storedEft));
        img.StoreSectionChecksum(Section::User);
        rig.mouse.SetEeprom(img.Bytes());
    }
    rig.Connect();
    const ProfileSwitchChoices choices = ProfileSwitchChoicesOf(rig.image(), c.gun);
    EXPECT_EQ(choices.buttonEffect, c.storedEft & 1);  // 4 and 5 read as off and on

    ProfileEditor(rig.transfer()).Switch(c.profile, choices);

    const std::size_t offsets[5] = {167, 168, 169, 170, 164};
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back(WriteFieldReport(offsets[i], static_cast<std::uint8_t>(c.values[i])));
    }
    EXPECT_THAT(rig.Sets(), ElementsAreArray(expected));
    // The bytes sent stay in the image, so that a later user-section write sends them again.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.image().Byte(offsets[i]), c.values[i]) << i;
    EXPECT_EQ(rig.image().Profile(), c.profile - 1);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileSwitchTest,
                         ::testing::Values(SwitchCase{1, true, 1, {1, 0x00, 0x00, 0x00, 0x30}},
                                           SwitchCase{2, true, 1, {5, 0x0F, 0x00, 0x20, 0xF1}},
                                           SwitchCase{2, false, 1, {1, 0x0F, 0x00, 0x20, 0x31}},
                                           SwitchCase{3, true, 1, {1, 0x00, 0x00, 0x00, 0x32}},
                                           SwitchCase{1, true, 5, {1, 0x00, 0x00, 0x00, 0x30}},
                                           SwitchCase{2, true, 4, {4, 0x0F, 0x00, 0x20, 0xF1}},
                                           SwitchCase{3, false, 4, {0, 0x00, 0x00, 0x00, 0x32}}));

TEST(ProfileSwitchWritesTest, ColourPositionsOutsideTheListAreSentAsTheUserColour) {
    for (int colour : {-1, 10, 11, 200}) {
        const auto w = ProfileSwitchWrites(3, {0, colour, false});
        EXPECT_EQ(w[4], (ByteWrite{164, 0xF2})) << colour;
    }
    EXPECT_EQ(ProfileSwitchWrites(1, {1, 9, false})[4], (ByteWrite{164, 0x90}));
}

TEST(ProfileSwitchWritesTest, NothingIsSentWhileTheImageIsBeingShown) {
    SessionRig rig;
    rig.Connect();
    rig.session.Link().SetBusyReading(true);
    ProfileEditor(rig.transfer()).Switch(2, {1, 10, false});
    EXPECT_TRUE(rig.Sets().empty());
}

}  // namespace
}  // namespace tkmv

namespace tkmv {
namespace {

// A later write of the whole user section (the light page's) sends the switch's bytes again, not
// the ones the image held before the switch.
TEST(ProfileSwitchWritesTest, ALaterUserSectionWriteKeepsTheSwitch) {
    testing::SessionRig rig;
    rig.Connect();
    ProfileEditor(rig.transfer()).Switch(2, {1, 3, false});
    ASSERT_TRUE(rig.transfer().WriteUserSection());
    const auto working = rig.mouse.Working();
    EXPECT_EQ(working[164], 0x31);
    EXPECT_EQ(working[167], 0x01);
    EXPECT_EQ(working[168], 0x0F);
    EXPECT_EQ(working[170], 0x20);
}

}  // namespace
}  // namespace tkmv
