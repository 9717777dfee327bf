// The bars' levels against the desktops' scales, the editor's refusals and the choice of the
// backend.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "settings/host/pointer_settings.h"
#include "support/fake_pointer_backend.h"

namespace tkmv::host {
namespace {

// One bar level with the speed and double-click time it maps to; wheel lines equal the level.
struct LevelCase {
    int level;
    double speed;
    int doubleClickMs;
};

// Each level maps to one desktop value and that value shows the same level again.
TEST(PointerLevels, EveryLevelMapsToItsValueAndBack) {
    // Speed rises 0.2 per level from -1.0 and the time falls 70 ms per level from 900: level 7 is
    // -1.0 + 6 × 0.2 = 0.2 and 900 − 6 × 70 = 480.
    const LevelCase cases[] = {
        {1, -1.0, 900}, {2, -0.8, 830}, {3, -0.6, 760}, {4, -0.4, 690},
        {5, -0.2, 620}, {6, 0.0, 550},  {7, 0.2, 480},  {8, 0.4, 410},
        {9, 0.6, 340},  {10, 0.8, 270}, {11, 1.0, 200},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(SpeedOfLevel(c.level));
        // EXPECT_NEAR because the speed is computed in floating point.
        EXPECT_NEAR(*SpeedOfLevel(c.level), c.speed, 1e-9);
        EXPECT_EQ(LevelOfSpeed(*SpeedOfLevel(c.level)), c.level);
        EXPECT_EQ(DoubleClickOfLevel(c.level), c.doubleClickMs);
        EXPECT_EQ(LevelOfDoubleClick(c.doubleClickMs), c.level);
        EXPECT_EQ(WheelLinesOfLevel(c.level), c.level);
        EXPECT_EQ(LevelOfWheelLines(c.level), c.level);
    }
}

// Values the desktop may hold that were not written by a bar, and values without a level.
TEST(PointerLevels, DesktopValuesShowTheirBandOrNoLevel) {
    // Speeds go to the nearest level, split halfway between two: -0.91 is level 1 and -0.89 level
    // 2, 0.09 is 6 and 0.11 is 7; anything outside -1..1, and NaN, has none.
    const std::vector<std::pair<double, std::optional<int>>> speeds = {{-1.0, 1},
                                                                       {-0.91, 1},
                                                                       {-0.89, 2},
                                                                       {0.09, 6},
                                                                       {0.11, 7},
                                                                       {0.95, 11},
                                                                       {1.0, 11},
                                                                       {1.01, std::nullopt},
                                                                       {-1.5, std::nullopt},
                                                                       {NAN, std::nullopt}};
    for (const auto& [speed, level] : speeds) EXPECT_EQ(LevelOfSpeed(speed), level) << speed;

    // A time shows the level whose value is the largest one not above it: 899 is still level 2
    // (830), 829 drops to level 3 (760), 500 is level 7 (480); level 11 reaches down to 100, and
    // times above 900 or below 100 have no level.
    const std::vector<std::pair<int, std::optional<int>>> times = {{900, 1},
                                                                   {899, 2},
                                                                   {830, 2},
                                                                   {829, 3},
                                                                   {500, 7},
                                                                   {480, 7},
                                                                   {479, 8},
                                                                   {400, 9},
                                                                   {340, 9},
                                                                   {339, 10},
                                                                   {270, 10},
                                                                   {269, 11},
                                                                   {100, 11},
                                                                   {99, std::nullopt},
                                                                   {901, std::nullopt},
                                                                   {2500, std::nullopt}};
    for (const auto& [ms, level] : times) EXPECT_EQ(LevelOfDoubleClick(ms), level) << ms;

    // Wheel lines are levels only from 1 to 11.
    const std::vector<std::pair<int, std::optional<int>>> lines = {
        {1, 1}, {3, 3}, {11, 11}, {0, std::nullopt}, {-1, std::nullopt}, {12, std::nullopt}};
    for (const auto& [n, level] : lines) EXPECT_EQ(LevelOfWheelLines(n), level) << n;
}

TEST(PointerLevels, NoValueForALevelOutsideTheBar) {
    // A level outside 1..11 has no value on any bar.
    for (int level : {0, -1, 12}) {
        EXPECT_FALSE(SpeedOfLevel(level));
        EXPECT_FALSE(DoubleClickOfLevel(level));
        EXPECT_FALSE(WheelLinesOfLevel(level));  // never 0 wheel lines
    }
}

using Fake = testing::FakePointerBackend;

// A fake desktop and the state it keeps.
std::pair<std::unique_ptr<Fake>, std::shared_ptr<Fake::State>> MakeFake(host::Reading held) {
    auto state = std::make_shared<Fake::State>();
    state->held = held;
    // Backend and test share the State, so the test can still read writes and change has after the
    // backend moves into the editor.
    return {std::make_unique<Fake>(state), state};
}

TEST(PointerEditor, ShowsTheDesktopsValuesAndUndrawnBarsForValuesWithoutALevel) {
    // 0.2 is level 7, while 1200 ms and 20 lines lie beyond their bars: those bars stay enabled
    // without a level, and the double-click time is still shown.
    auto [backend, fake] = MakeFake({0.2, false, 1200, 20});
    PointerEditor editor(std::move(backend));
    const PointerView& v = editor.Refresh();
    EXPECT_EQ(v.speed.level, 7);
    EXPECT_TRUE(v.speed.enabled);
    EXPECT_TRUE(v.acceleration.enabled);
    EXPECT_FALSE(v.acceleration.on);
    EXPECT_TRUE(v.doubleClick.enabled);
    EXPECT_EQ(v.doubleClick.level, std::nullopt);
    EXPECT_EQ(v.doubleClick.value, 1200);
    EXPECT_TRUE(v.scroll.enabled);
    EXPECT_EQ(v.scroll.level, std::nullopt);
    EXPECT_FALSE(v.oneScreen.enabled);
}

// The fake records each write in call order; level 3 sends -0.6 and the toggle from on sends off.
TEST(PointerEditor, WritesOnlyTheMappedValueOfTheClickedBar) {
    auto [backend, fake] = MakeFake({0.0, true, 400, 3});
    PointerEditor editor(std::move(backend));
    editor.Refresh();
    EXPECT_TRUE(editor.SetSpeedLevel(3).applied);
    EXPECT_TRUE(editor.SetDoubleClickLevel(7).applied);
    EXPECT_TRUE(editor.SetScrollLevel(5).applied);
    EXPECT_TRUE(editor.ToggleAcceleration().applied);
    EXPECT_THAT(fake->writes, ::testing::ElementsAre("speed -0.600000", "double-click 480",
                                                     "lines 5", "accel off"));
    // View follows the writes without another Refresh.
    EXPECT_EQ(editor.View().speed.level, 3);
    EXPECT_EQ(editor.View().doubleClick.level, 7);
    EXPECT_EQ(editor.DoubleClickMs(), 480);
    EXPECT_EQ(editor.View().scroll.level, 5);
    EXPECT_FALSE(editor.View().acceleration.on);
}

TEST(PointerEditor, RefusesLevelsWithoutAValueAndSettingsTheDesktopLacks) {
    auto [backend, fake] = MakeFake({0.0, std::nullopt, 400, std::nullopt});
    // Set before the editor takes the backend, so Refresh already sees the setting as missing.
    fake->has[PointerSetting::WheelLines] = false;
    PointerEditor editor(std::move(backend));
    const PointerView& v = editor.Refresh();
    EXPECT_FALSE(v.scroll.enabled);
    EXPECT_EQ(v.scroll.hint, "no such setting");
    EXPECT_FALSE(v.acceleration.enabled);  // never read

    // Each refusal must send nothing: the missing setting, levels 0 and 12 outside the bar, and
    // the toggle of an acceleration never read, which still explains itself in its message.
    EXPECT_FALSE(editor.SetScrollLevel(3).applied);
    EXPECT_FALSE(editor.SetSpeedLevel(0).applied);
    EXPECT_FALSE(editor.SetDoubleClickLevel(12).applied);
    const ApplyResult toggle = editor.ToggleAcceleration();
    EXPECT_FALSE(toggle.applied);
    EXPECT_FALSE(toggle.message.empty());
    EXPECT_TRUE(fake->writes.empty());
}

TEST(PointerEditor, UnsupportedDesktopDisablesEverythingWithTheReason) {
    // The reason given to MakeUnsupportedBackend becomes every bar's hint and the message of a
    // refused write.
    PointerEditor editor(MakeUnsupportedBackend("why not"));
    const PointerView& v = editor.Refresh();
    EXPECT_EQ(v.backend, "none");
    for (const BarState* b : {&v.speed, &v.doubleClick, &v.scroll}) {
        EXPECT_FALSE(b->enabled);
        EXPECT_EQ(b->hint, "why not");
        EXPECT_FALSE(b->level);
    }
    EXPECT_FALSE(v.acceleration.enabled);
    EXPECT_EQ(editor.SetDoubleClickLevel(5).message, "why not");
}

// TKMV_POINTER_DESKTOP wins in any letter case, "none" included; otherwise XDG_CURRENT_DESKTOP
// decides, where a known name after a colon is also found, and an unknown or absent desktop gives
// none.
TEST(PointerBackendChoice, FollowsTheOverrideThenTheCurrentDesktop) {
    struct Case {
        const char* override_;
        const char* current;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "GNOME", "GNOME"}, {nullptr, "ubuntu:GNOME", "GNOME"},
        {nullptr, "KDE", "KDE"},     {nullptr, "XFCE", "none"},
        {nullptr, nullptr, "none"},  {"kde", "GNOME", "KDE"},
        {"none", "KDE", "none"},     {"KDE", nullptr, "KDE"},
    };
    for (const Case& c : cases) {
        // MakeDesktopBackend looks variables up through env, so each row sets them without
        // changing the process environment; the config home names a path that does not exist.
        const auto env = [&](const char* name) -> const char* {
            if (std::string(name) == "TKMV_POINTER_DESKTOP") return c.override_;
            if (std::string(name) == "XDG_CURRENT_DESKTOP") return c.current;
            if (std::string(name) == "XDG_CONFIG_HOME") return "/nonexistent";
            return nullptr;
        };
        const std::string name = MakeDesktopBackend(env)->Name();
        // Without gsettings the GNOME rows expect none.
        if (!HaveGSettings() && std::string(c.expected) == "GNOME") {
            EXPECT_EQ(name, "none");
            continue;
        }
        EXPECT_EQ(name, c.expected)
            << (c.override_ ? c.override_ : "") << " / " << (c.current ? c.current : "");
    }
}

}  // namespace
}  // namespace tkmv::host
