// GNOME's pointer settings through GSettings: the keys the Mouse & Touchpad panel shows.

#include "settings/host/pointer_settings.h"

#if TKMV_HAVE_GIO
#include <gio/gio.h>

#include <cstring>
#endif

namespace tkmv::host {

#if TKMV_HAVE_GIO

namespace {

constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";

// Holds the schema reference it is given and a GSettings object made from it. The destructor
// releases both, and copying is deleted so neither is released twice.
class GnomeBackend : public PointerBackend {
  public:
    GnomeBackend(GSettingsSchema* schema) : schema_(schema) {
        // A null backend and path give GSettings' default backend and the schema's own path.
        settings_ = g_settings_new_full(schema_, nullptr, nullptr);
    }
    ~GnomeBackend() override {
        g_object_unref(settings_);
        g_settings_schema_unref(schema_);
    }
    GnomeBackend(const GnomeBackend&) = delete;
    GnomeBackend& operator=(const GnomeBackend&) = delete;

    std::string Name() const override { return "GNOME"; }

    // Speed, Acceleration and DoubleClick are supported exactly when the installed schema has
    // their key. WheelLines never is. OneScreen falls through to the shared hint.
    Support Supports(PointerSetting setting) const override {
        switch (setting) {
            case PointerSetting::Speed:
                return Key("speed");
            case PointerSetting::Acceleration:
                return Key("accel-profile");
            case PointerSetting::DoubleClick:
                return Key("double-click");
            case PointerSetting::WheelLines:
                return {false, "GNOME has no setting for the wheel scroll lines"};
            case PointerSetting::OneScreen:
                break;
        }
        return {false, OneScreenHint()};
    }

    // Only fields whose key the schema has are filled; the others keep Reading's defaults.
    Reading Read() override {
        Reading r;
        if (Has("speed")) r.speed = g_settings_get_double(settings_, "speed");
        if (Has("accel-profile")) {
            gchar* profile = g_settings_get_string(settings_, "accel-profile");
            // "default" is the device's own profile, adaptive for a mouse.
            r.acceleration = std::strcmp(profile, "flat") != 0;
            // g_settings_get_string returns a newly allocated string that the caller frees.
            g_free(profile);
        }
        if (Has("double-click")) r.doubleClickMs = g_settings_get_int(settings_, "double-click");
        return r;
    }

    bool WriteSpeed(double speed) override {
        // The schema is checked for the key before setting, and false is returned without a write
        // when it is missing.
        return Has("speed") && Done(g_settings_set_double(settings_, "speed", speed));
    }
    bool WriteAcceleration(bool on) override {
        // On is what the panel's "Recommended" sets; off its "Flat".
        return Has("accel-profile") &&
               Done(g_settings_set_string(settings_, "accel-profile", on ? "default" : "flat"));
    }
    bool WriteDoubleClick(int ms) override {
        return Has("double-click") && Done(g_settings_set_int(settings_, "double-click", ms));
    }
    // There is no GNOME key for this, so the write always fails.
    bool WriteWheelLines(int) override { return false; }

  private:
    bool Has(const char* key) const { return g_settings_schema_has_key(schema_, key); }
    Support Key(const char* key) const {
        if (Has(key)) return {true, {}};
        return {false, std::string("This GNOME has no key ") + kMouseSchema + " " + key};
    }
    // The sync runs even when the set failed; the result is still the set's own.
    static bool Done(gboolean set) {
        // Written through to dconf before the call returns, so that another program (or the
        // next read) sees it.
        g_settings_sync();
        return set;
    }

    GSettingsSchema* schema_;
    GSettings* settings_;
};

}  // namespace

// In a build with GIO, GSettings is always reported as present.
bool HaveGSettings() {
    return true;
}

std::unique_ptr<PointerBackend> MakeGnomeBackend() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // The default source can be null when no schemas are installed. TRUE also searches the parent
    // sources. A found schema comes back as a reference that GnomeBackend then releases.
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, kMouseSchema, TRUE) : nullptr;
    // A missing schema gives a backend that reports every setting as unsupported with this reason.
    if (!schema) {
        return MakeUnsupportedBackend(std::string("The GSettings schema ") + kMouseSchema +
                                      " is not installed");
    }
    return std::make_unique<GnomeBackend>(schema);
}

#else

// Without GIO, every GNOME request goes to the unsupported backend.
bool HaveGSettings() {
    return false;
}

std::unique_ptr<PointerBackend> MakeGnomeBackend() {
    return MakeUnsupportedBackend("This build has no GSettings support for GNOME");
}

#endif

}  // namespace tkmv::host
