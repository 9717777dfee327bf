// The engineer-mode lock: the fifth double-click asks, the two codes, locking again.
#include "engineer/engineer_unlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tkmv {
namespace {

using Click = EngineerUnlock::Click;
using Code = EngineerUnlock::Code;

// Keeps each result in call order, so index i is the (i+1)th double-click and a test can check
// exactly which call asked.
std::vector<Click> DoubleClicks(EngineerUnlock& lock, int n) {
    std::vector<Click> out;
    for (int i = 0; i < n; ++i) out.push_back(lock.DoubleClick());
    return out;
}

TEST(EngineerUnlockTest, EveryFifthDoubleClickAsksWhileLocked) {
    EngineerUnlock lock;
    const std::vector<Click> clicks = DoubleClicks(lock, 10);
    for (int i = 0; i < 10; ++i) {
        // Indices 4 and 9 are the fifth and tenth double-clicks, so asking repeats every five
        // while locked. Every other double-click is Ignored, and none of them turns the flag on.
        EXPECT_EQ(clicks[i], (i == 4 || i == 9) ? Click::AskCode : Click::Ignored) << i;
    }
    EXPECT_FALSE(lock.FlagOn());
}

TEST(EngineerUnlockTest, CodesSetTheFlagAndShowOnlyWithTheFullCode) {
    struct Case {
        const char* text;
        bool fullAccepted;
        Code code;
        bool flag;
        bool shown;
    };
    // Each case starts from a new lock that has just asked. The second field is the argument that
    // says whether the full code is accepted. Matching is exact: a lowercase text, an empty text
    // or a text one character short all give Wrong. The longer code gives Wrong when it is not
    // accepted.
    const Case cases[] = {
        {"KorvanxTB", true, Code::Flag, true, false},
        {"KorvanxTBQWL", true, Code::Full, true, true},
        {"KorvanxTBQWL", false, Code::Wrong, false, false},
        {"korvanxtb", true, Code::Wrong, false, false},
        {"", true, Code::Wrong, false, false},
        {"KorvanxTBQW", true, Code::Wrong, false, false},
    };
    for (const Case& c : cases) {
        EngineerUnlock lock;
        DoubleClicks(lock, 4);
        ASSERT_EQ(lock.DoubleClick(), Click::AskCode);
        EXPECT_EQ(lock.Enter(c.text, c.fullAccepted), c.code) << c.text;
        EXPECT_EQ(lock.FlagOn(), c.flag) << c.text;
        EXPECT_EQ(lock.Shown(), c.shown) << c.text;
    }
}

TEST(EngineerUnlockTest, ADoubleClickWithTheFlagOnLocksAndTheCountGoesOn) {
    EngineerUnlock lock;
    DoubleClicks(lock, 5);
    lock.Enter("KorvanxTBQWL");
    EXPECT_EQ(lock.DoubleClick(), Click::Locked);
    EXPECT_FALSE(lock.FlagOn());
    EXPECT_FALSE(lock.Shown());
    // The lock's double-click is not counted: the tenth counted one asks again.
    const std::vector<Click> clicks = DoubleClicks(lock, 5);
    EXPECT_EQ(clicks.back(), Click::AskCode);
    // The lock's own double-click is skipped, so clicks[3] is the ninth counted double-click, and
    // Ignored, while clicks[4] is the tenth and asks.
    EXPECT_EQ(clicks[3], Click::Ignored);
}

TEST(EngineerUnlockTest, AWrongCodeKeepsTheCount) {
    EngineerUnlock lock;
    DoubleClicks(lock, 5);
    EXPECT_EQ(lock.Enter("nope"), Code::Wrong);
    // The count stays at five after a wrong code, so five more double-clicks reach ten and ask
    // again.
    EXPECT_EQ(DoubleClicks(lock, 5).back(), Click::AskCode);
}

}  // namespace
}  // namespace tkmv
