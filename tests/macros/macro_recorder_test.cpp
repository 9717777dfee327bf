/*
 * Runs MacroRecorder against a MacroLines it was started on, whether for a fresh recording or an
 * insert at a row. Each Key or Button call returns a Verdict and may add events, spaced by the
 * header's delay mode. The tests cover the three delay modes, the byte limit that ends a
 * recording, and insert recording.
 */
#include "macros/macro_recorder.h"

#include <gtest/gtest.h>

namespace tkmv {
namespace {

using V = MacroRecorder::Verdict;
using Bytes = std::vector<std::uint8_t>;

// kCtrl sets the first field and pairs it with a modifier code, while kA is a plain usage.
constexpr RecordedKey kA{false, 0x04};
constexpr RecordedKey kCtrl{true, kMacroModifierCtrl};

TEST(MacroRecorder, DelayModesSpaceTheEvents) {
    struct Case {
        DelayHeader header;
        Bytes bytes;
    };
    // With Record, the 100 ms between the press at 1000 and the release at 1100 becomes FE 00 64.
    // Fixed writes its own 30 (1E), and None writes no delay.
    const Case cases[] = {
        {{DelayMode::Record, 50}, {0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0x00}},
        {{DelayMode::Fixed, 30}, {0x82, 0x04, 0xFE, 0x00, 0x1E, 0x02, 0x04, 0x00}},
        {{DelayMode::None, 50}, {0x82, 0x04, 0x02, 0x04, 0x00}},
    };
    for (const Case& c : cases) {
        MacroLines lines;
        MacroRecorder rec;
        rec.Start(lines, c.header);
        EXPECT_EQ(rec.Key(kA, true, 1000), V::Recorded);
        EXPECT_EQ(rec.Key(kA, true, 1050), V::Ignored);  // auto-repeat
        EXPECT_EQ(rec.Key(kA, false, 1100), V::Recorded);
        EXPECT_EQ(lines.Encode(), c.bytes);
        EXPECT_EQ(lines.Header(), c.header);
    }
}

TEST(MacroRecorder, StopsBeforeTheCounterPasses245) {
    MacroLines lines;
    MacroRecorder rec;
    rec.Start(lines, {DelayMode::None, 50});
    V v = V::Recorded;
    int presses = 0;
    // The cap of 200 presses stops the loop should the recorder never answer Stop.
    while (v == V::Recorded && presses < 200) {
        v = rec.Key(kCtrl, true, 0);
        if (v == V::Recorded) v = rec.Key(kCtrl, false, 0);
        ++presses;
    }
    EXPECT_EQ(v, V::Stop);
    EXPECT_LE(rec.Counter(), MacroRecorder::kByteLimit);
    // Once stopped, the recorder refuses everything, even a button, with Stop.
    EXPECT_LE(lines.ByteLength(), 246u);
    // After a stop nothing more is taken.
    EXPECT_EQ(rec.Button(kMacroButtonLeft, true, 0), V::Stop);
}

TEST(MacroRecorder, InsertRecordingAddsAtTheRowAndKeepsTheMacro) {
    MacroLines lines;
    lines.Append(MacroEvent::KeyPress(0x05));
    lines.Append(MacroEvent::KeyRelease(0x05));
    MacroRecorder rec;
    // With row 0 and true, the right button's press and release land between the B press and
    // release, and LastRow is 2. After Stop, input is Ignored rather than Stop.
    ASSERT_TRUE(rec.StartInsert(lines, 0, true, {DelayMode::None, 50}));
    EXPECT_EQ(rec.Button(kMacroButtonRight, true, 0), V::Recorded);
    EXPECT_EQ(rec.Button(kMacroButtonRight, false, 0), V::Recorded);
    EXPECT_EQ(lines.Encode(), (Bytes{0x82, 0x05, 0xA2, 0x22, 0x02, 0x05, 0x00}));
    EXPECT_EQ(rec.LastRow(), 2);
    rec.Stop();
    EXPECT_EQ(rec.Key(kA, true, 0), V::Ignored);

    MacroLines empty;
    // An empty macro cannot take an insert recording. At 240 bytes of events the insert is allowed
    // with no delays but refused in Record mode.
    EXPECT_FALSE(rec.StartInsert(empty, 0, false, {DelayMode::None, 50}));
    MacroLines nearlyFull;
    for (int i = 0; i < 120; ++i) nearlyFull.Append(MacroEvent::KeyPress(0x04));  // 240 bytes
    EXPECT_TRUE(rec.StartInsert(nearlyFull, 0, false, {DelayMode::None, 50}));
    EXPECT_FALSE(rec.StartInsert(nearlyFull, 0, false, {DelayMode::Record, 50}));
}

}  // namespace
}  // namespace tkmv
