/*
 * Tests RecoilMacroEditor, a line view over the fire bodies held by a RecoilEditor. The fixture
 * connects a SessionRig, refreshes the recoil editor and wraps it in the line editor. Each test
 * selects a macro by its 1-based number, so Select(1) edits Bodies()[0] and Select(3) edits
 * Bodies()[2]. The tests check that insertions and left-button recording stay inside the 32-byte
 * slot, and that the neighbouring body is left unchanged.
 */
#include "fire/recoil_macro_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

class RecoilMacroEditorTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so rig exists before recoil takes its image and
    // transfer, and recoil exists before lines wraps it; Refresh runs only after Connect.
    RecoilMacroEditorTest() : recoil(rig.image(), rig.transfer(), RecoilContext{}), lines(recoil) {
        rig.Connect();
        recoil.Refresh();
    }
    SessionRig rig;
    RecoilEditor recoil;
    RecoilMacroEditor lines;
};

TEST_F(RecoilMacroEditorTest, ShowsTheBodyAsLines) {
    lines.Select(1);
    EXPECT_THAT(lines.Rows(),
                ::testing::ElementsAre("LeftKey", "40 ms", "Rep-Start  0", "X: 0  Y: 5", "50 ms",
                                       "Rep-Stop", "LeftKey", "40 ms"));
}

TEST_F(RecoilMacroEditorTest, InsertionsStopAtTheThirtyTwoByteSlot) {
    lines.Select(1);  // 18 bytes with its 0x00
    // This is a copy of the second macro's body, taken before any inserts, so that a spill out of
    // the first slot would show at the end.
    const FireBody next = recoil.Bodies()[1];
    int done = 0;
    LineEditResult r;
    while ((r = lines.Insert(InsertChoice::DelayBack, 0, 10)).ok()) ++done;
    EXPECT_EQ(done, 4);  // 18 + 4 x 3 = 30; one more would need 33
    EXPECT_EQ(r.outcome, LineEditResult::Outcome::TooLong);
    EXPECT_TRUE(lines.Insert(InsertChoice::RepeatStop, 0, 0).ok());  // 31
    EXPECT_TRUE(lines.Insert(InsertChoice::RepeatStop, 0, 0).ok());  // 32
    EXPECT_FALSE(lines.Insert(InsertChoice::RepeatStop, 0, 0).ok());
    EXPECT_EQ(lines.Lines().ByteLength(), 32u);
    EXPECT_EQ(recoil.Bodies()[0][31], 0x00);
    EXPECT_EQ(recoil.Bodies()[1], next);
    // Once the slot is full, a KeyFront insertion is refused with NotEditable, an outcome distinct
    // from the TooLong given for delays.
    EXPECT_EQ(lines.Insert(InsertChoice::KeyFront, 0, 0).outcome,
              LineEditResult::Outcome::NotEditable);
}

TEST_F(RecoilMacroEditorTest, RecordingStopsBeforeTheSlotIsFull) {
    lines.Select(3);
    lines.StartRecording({DelayMode::Record, 50});
    int recorded = 0;
    std::uint64_t t = 0;
    MacroRecorder::Verdict v = MacroRecorder::Verdict::Recorded;
    // The cap of 100 ends the loop if recording never stops by itself; presses and releases
    // alternate, 30 time units apart, and only Recorded verdicts are counted.
    while (v != MacroRecorder::Verdict::Stop && recorded < 100) {
        v = lines.LeftButton(recorded % 2 == 0, t += 30);
        if (v == MacroRecorder::Verdict::Recorded) ++recorded;
    }
    EXPECT_FALSE(lines.Recording());
    EXPECT_LE(lines.Lines().ByteLength(), kFireBodySize);
    EXPECT_GT(recorded, 4);
    // What was recorded is the macro's body in the edit copy, and decodes back to the same lines.
    const FireBody& body = recoil.Bodies()[2];
    EXPECT_EQ(MacroLines::Decode(body, RecoilBodyLength(body)).Events(), lines.Lines().Events());
}

}  // namespace
}  // namespace tkmv
