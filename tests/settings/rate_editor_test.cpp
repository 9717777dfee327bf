/*
 * Tests RateEditor against a simulated mouse session. Each RateRig builds a mouse from default
 * image 1 with chosen option bytes 4 and 6, connects it, and gives the editor the session's image,
 * transfer and a busy-reading check. The tests then call SetRate or SetRotation and check the
 * feature reports sent, the mouse's working bytes, its restart count and the editor's view.
 */
#include "settings/rate_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SessionRig;
using testing::WriteFieldReport;

// rig must be declared before editor, because members start in declaration order and editor's
// initializer reads rig.image() and rig.transfer(). The lambda captures this, so the busy state is
// read at each call rather than once at construction.
struct RateRig {
    SessionRig rig;
    RateEditor editor;

    // A mouse whose option bytes 4 and 6 are `byte4` and `byte6`.
    RateRig(std::uint8_t byte4, std::uint8_t byte6)
        : rig(Mouse(byte4, byte6)),
          editor(rig.image(), rig.transfer(), [this] { return rig.session.Link().BusyReading(); }) {
        rig.Connect();
    }
    static std::vector<std::uint8_t> Mouse(std::uint8_t byte4, std::uint8_t byte6) {
        ImageBytes bytes{};
        EXPECT_TRUE(LoadDefaultImage(1, bytes).ok());
        ConfigImage img;
        std::copy(bytes.begin(), bytes.end(), img.Bytes().begin());
        img.SetByte(field::kRepRate.offset, byte4);
        img.SetByte(field::kSensorRotation.offset, byte6);
        // Bytes 4 and 6 were changed after loading, so the vendor-section checksum is stored again
        // before the bytes go to the mouse.
        img.StoreSectionChecksum(Section::Vendor);
        return {img.Bytes().begin(), img.Bytes().end()};
    }
};

TEST(RateEditorTest, ItemsOfRatesAndOrientations) {
    EXPECT_EQ(ReportRateItem(125), 0);
    EXPECT_EQ(ReportRateItem(1000), 3);
    EXPECT_EQ(ReportRateItem(300), std::nullopt);
    EXPECT_EQ(SensorRotationItem(270), 0);
    EXPECT_EQ(SensorRotationItem(0), 3);
    EXPECT_EQ(SensorRotationItem(45), std::nullopt);
}

TEST(RateEditorTest, ShowsTheImage) {
    // The rate sits in bits 5..4 and the orientation in bits 7..6. For 0xA7 (1010 0111), bits 5..4
    // are 10, giving item 2 and 500 Hz. For 0x95 (1001 0101), bits 7..6 are 10, giving item 2 and
    // 90 degrees.
    RateRig r(0xA7, 0x95);  // rate bits 10, orientation bits 10
    const RateState v = r.editor.View();
    EXPECT_EQ(v.rateItem, 2);
    EXPECT_EQ(v.rateHz, 500);
    EXPECT_EQ(v.rotationItem, 2);
    EXPECT_EQ(v.rotationDegrees, 90);
}

TEST(RateEditorTest, ARateRestartsTheMouseOnlyWhenItChanged) {
    struct Case {
        const char* what;
        int item;
        std::uint8_t byte;
        int restarts;
    };
    // 0xF7 has bits 5..4 set to 11. Item 2 clears bit 4 and gives 0xE7, while item 0 clears both
    // bits and gives 0xC7. Item 3 writes 0xF7 again, with no restart.
    const Case cases[] = {
        {"the same rate", 3, 0xF7, 0},
        {"500 Hz from 1000 Hz", 2, 0xE7, 1},
        {"125 Hz", 0, 0xC7, 1},
    };
    for (const Case& c : cases) {
        RateRig r(0xF7, 0x00);  // 1000 Hz; the other bits are kept
        const RateResult res = r.editor.SetRate(c.item);
        EXPECT_TRUE(res.sent) << c.what;
        EXPECT_EQ(res.restarted, c.restarts == 1) << c.what;
        EXPECT_EQ(r.rig.mouse.RestartCount(), c.restarts) << c.what;
        const auto sets = r.rig.Sets();
        ASSERT_FALSE(sets.empty()) << c.what;
        EXPECT_EQ(sets.front(), WriteFieldReport(4, c.byte)) << c.what;
        if (c.restarts) {
            // This report follows the byte-4 write only when the rate changed, and it goes with
            // the single counted restart.
            EXPECT_EQ(sets[1], "40 0E 00 00 00 00 00 00") << c.what;
            EXPECT_TRUE(res.foundAgain) << c.what;  // found and read again
        } else {
            EXPECT_EQ(sets.size(), 1u) << c.what;
        }
    }
}

TEST(RateEditorTest, OrientationKeepsTheOtherBits) {
    RateRig r(0xF7, 0x15);
    r.editor.SetRotation(*SensorRotationItem(0));  // "0 °" sets bits 7..6 to 11
    EXPECT_THAT(r.rig.Sets(), ElementsAre(WriteFieldReport(6, 0xD5)));
    EXPECT_EQ(r.rig.mouse.Working()[6], 0xD5);
    EXPECT_EQ(r.editor.View().rotationDegrees, 0);
}

TEST(RateEditorTest, NothingWhileBusyOrWithoutAMouse) {
    RateRig r(0xF7, 0x00);
    r.rig.session.Link().SetBusyReading(true);
    EXPECT_EQ(r.editor.SetRate(0).outcome, RateResult::Outcome::Ignored);
    r.rig.session.Link().SetBusyReading(false);
    EXPECT_THAT(r.rig.Sets(), IsEmpty());
    // The ignored call left the image's rate at item 3.
    EXPECT_EQ(r.rig.image().RepRate(), 3);
    // Gone: the choice is kept in the image, and there is nothing to restart.
    r.rig.session.Link().InvalidateHandles();
    const RateResult res = r.editor.SetRate(1);
    // Item 1 differs from the stored rate, yet with the handles gone nothing is sent and no
    // restart is counted.
    EXPECT_FALSE(res.sent);
    EXPECT_FALSE(res.restarted);
    EXPECT_EQ(r.rig.mouse.RestartCount(), 0);
}

}  // namespace
}  // namespace tkmv
