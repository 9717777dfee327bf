// GNOME's keys through GSettings' memory backend with the installed schema.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/host/pointer_settings.h"

#if TKMV_HAVE_GIO
#include <gio/gio.h>

namespace tkmv::host {
namespace {

// Schema holding the desktop's mouse keys; the tests read and write it directly to compare with
// what the editor shows and writes.
constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

class GnomeBackendTest : public ::testing::Test {
  protected:
    // Runs once before any test creates a GSettings object, so the memory backend is in place
    // before GIO chooses one; the final 1 overwrites any value already set.
    static void SetUpTestSuite() {
        // Never the user's dconf, also when the test runs outside CTest.
        setenv("GSETTINGS_BACKEND", "memory", 1);
    }

    // Skips the test when the schema is not installed. The memory backend lives for the whole
    // process, so the three keys are reset to keep one test's writes out of the next.
    void SetUp() override {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
        if (!schema) GTEST_SKIP() << "the schema " << kSchema << " is not installed";
        g_settings_schema_unref(schema);
        settings_ = g_settings_new(kSchema);
        for (const char* key : {"speed", "accel-profile", "double-click"})
            g_settings_reset(settings_, key);
    }
    // settings_ stays null when SetUp skipped, so only a created object is released.
    void TearDown() override {
        if (settings_) g_object_unref(settings_);
    }

    GSettings* settings_ = nullptr;
};

// Speed -0.4 shows as level 4, and level 9 writes 0.6 below: five levels over 1.0, two tenths per
// level. The flat profile shows acceleration off with the control still enabled.
TEST_F(GnomeBackendTest, ShowsTheKeysTheDesktopHolds) {
    g_settings_set_double(settings_, "speed", -0.4);
    g_settings_set_string(settings_, "accel-profile", "flat");
    g_settings_set_int(settings_, "double-click", 500);
    PointerEditor editor(MakeGnomeBackend());
    const PointerView& v = editor.Refresh();
    EXPECT_EQ(v.backend, "GNOME");
    EXPECT_EQ(v.speed.level, 4);
    EXPECT_TRUE(v.acceleration.enabled);
    EXPECT_FALSE(v.acceleration.on);
    EXPECT_EQ(v.doubleClick.level, 7);
    EXPECT_EQ(v.doubleClick.value, 500);
}

// Reset keys give speed level 6, acceleration on from the default profile, and double-click level
// 9.
TEST_F(GnomeBackendTest, DefaultsShowAsTheMiddleSpeedWithAccelerationOn) {
    PointerEditor editor(MakeGnomeBackend());
    const PointerView& v = editor.Refresh();
    EXPECT_EQ(v.speed.level, 6);
    EXPECT_TRUE(v.acceleration.on);     // "default"
    EXPECT_EQ(v.doubleClick.level, 9);  // 400 ms
}

TEST_F(GnomeBackendTest, WritesTheMappedValues) {
    PointerEditor editor(MakeGnomeBackend());
    editor.Refresh();
    // Each setter reports whether it reached the backend, and the values are then read back
    // through GSettings itself.
    ASSERT_TRUE(editor.SetSpeedLevel(9).applied);
    ASSERT_TRUE(editor.SetDoubleClickLevel(3).applied);
    // The first toggle turns the default profile into flat and the second turns it back.
    ASSERT_TRUE(editor.ToggleAcceleration().applied);
    EXPECT_DOUBLE_EQ(g_settings_get_double(settings_, "speed"), 0.6);
    EXPECT_EQ(g_settings_get_int(settings_, "double-click"), 760);
    gchar* profile = g_settings_get_string(settings_, "accel-profile");
    EXPECT_STREQ(profile, "flat");
    g_free(profile);
    ASSERT_TRUE(editor.ToggleAcceleration().applied);
    profile = g_settings_get_string(settings_, "accel-profile");
    EXPECT_STREQ(profile, "default");
    g_free(profile);
}

// Scrolling has no GNOME key, so the control is disabled with a hint, and setting it fails with
// that same hint as its message.
TEST_F(GnomeBackendTest, WheelLinesAndOneScreenAreDisabledNotFaked) {
    PointerEditor editor(MakeGnomeBackend());
    const PointerView& v = editor.Refresh();
    EXPECT_FALSE(v.scroll.enabled);
    EXPECT_EQ(v.scroll.level, std::nullopt);
    EXPECT_THAT(v.scroll.hint, ::testing::HasSubstr("GNOME has no setting"));
    EXPECT_FALSE(v.oneScreen.enabled);
    const ApplyResult r = editor.SetScrollLevel(3);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.message, v.scroll.hint);
}

}  // namespace
}  // namespace tkmv::host

#endif
