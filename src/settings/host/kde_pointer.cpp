// KDE Plasma's pointer settings: the files its Mouse and General Behaviour panels write, and the
// D-Bus signal its running programs (KWin, the Qt platform theme) reload them on.

#include <filesystem>
#include <system_error>

#include "files/host_file.h"
#include "settings/host/kde_config.h"
#include "settings/host/pointer_settings.h"

#if TKMV_HAVE_GIO
#include <gio/gio.h>
#endif

namespace tkmv::host {

namespace {

// What KDE uses where the file holds no value.
constexpr double kDefaultSpeed = 0.0;
constexpr int kDefaultDoubleClick = 400;
constexpr int kDefaultWheelLines = 3;

struct Place {
    const char* file;
    const char* group;
    const char* key;
};
constexpr Place kSpeed{"kcminputrc", "Mouse", "XLbInptPointerAcceleration"};
constexpr Place kFlat{"kcminputrc", "Mouse", "XLbInptAccelProfileFlat"};
constexpr Place kDoubleClick{"kdeglobals", "KDE", "DoubleClickInterval"};
constexpr Place kWheelLines{"kdeglobals", "KDE", "WheelScrollLines"};

class KdeBackend : public PointerBackend {
  public:
    KdeBackend(std::string configHome, std::function<void()> notify)
        : home_(std::move(configHome)), notify_(std::move(notify)) {}

    std::string Name() const override { return "KDE"; }

    Support Supports(PointerSetting setting) const override {
        if (setting == PointerSetting::OneScreen) return {false, OneScreenHint()};
        return {true, {}};
    }

    Reading Read() override {
        Reading r;
        const auto value = [this](const Place& p, bool& readable) -> std::optional<std::string> {
            bool missing = false;
            const std::optional<std::string> text = ReadTextFile(Path(p), &missing);
            readable = text.has_value() || missing;
            return text ? KdeValue(*text, p.group, p.key) : std::nullopt;
        };
        // A value the file lacks is KDE's default; one that is there but not a number has none.
        bool readable = false;
        const std::optional<std::string> speed = value(kSpeed, readable);
        if (readable) r.speed = speed ? ParseKdeDouble(*speed) : kDefaultSpeed;
        const std::optional<std::string> flat = value(kFlat, readable);
        if (readable) {
            const std::optional<bool> f = flat ? ParseKdeBool(*flat) : false;
            if (f) r.acceleration = !*f;
        }
        const std::optional<std::string> dc = value(kDoubleClick, readable);
        if (readable) r.doubleClickMs = dc ? ParseKdeInt(*dc) : kDefaultDoubleClick;
        const std::optional<std::string> lines = value(kWheelLines, readable);
        if (readable) r.wheelLines = lines ? ParseKdeInt(*lines) : kDefaultWheelLines;
        return r;
    }

    bool WriteSpeed(double speed) override { return Write(kSpeed, KdeNumber(speed)); }
    bool WriteAcceleration(bool on) override { return Write(kFlat, on ? "false" : "true"); }
    bool WriteDoubleClick(int ms) override { return Write(kDoubleClick, std::to_string(ms)); }
    bool WriteWheelLines(int lines) override { return Write(kWheelLines, std::to_string(lines)); }

    WriteFailure LastFailure() const override { return failure_; }

  private:
    std::string Path(const Place& p) const { return home_ + "/" + p.file; }

    bool Fail(std::string why, bool file) {
        failure_ = {std::move(why), file};
        return false;
    }

    // One read-change-replace of the file, under its lock: another program that takes the lock
    // (a second window, tkmvctl) never loses its lines to this write, nor this one to it.
    bool Write(const Place& p, const std::string& value) {
        failure_ = {};
        const std::string path = Path(p);
        std::error_code ec;
        std::filesystem::create_directories(home_, ec);
        HostFileLock lock;
        if (std::string why = LockHostFile(path, lock); !why.empty()) return Fail(why, true);
        bool missing = false;
        std::string why;
        const std::optional<std::string> text = ReadTextFile(path, &missing, &why);
        if (!text && !missing) return Fail(why, true);
        const std::optional<std::string> changed =
            WithKdeValue(text.value_or(std::string()), p.group, p.key, value);
        if (!changed) {
            return Fail(
                "\"" + path + "\" marks " + p.group + " " + p.key + " as not to be changed ([$i])",
                false);
        }
        if (std::string error = WriteTextFile(path, *changed); !error.empty())
            return Fail(error, true);
        if (notify_) notify_();
        return true;
    }

    std::string home_;
    std::function<void()> notify_;
    WriteFailure failure_;
};

}  // namespace

std::unique_ptr<PointerBackend> MakeKdeBackend(const std::string& configHome,
                                               std::function<void()> notify) {
    return std::make_unique<KdeBackend>(configHome, std::move(notify));
}

void NotifyKdeMouseSettingsChanged() {
#if TKMV_HAVE_GIO
    // KGlobalSettings::notifyChange(SettingsChanged = 3, SETTINGS_MOUSE = 0), as the Mouse panel
    // sends it: KWin applies the pointer settings again, every KDE program its double-click time
    // and wheel lines.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    g_dbus_connection_emit_signal(bus, nullptr, "/KGlobalSettings", "org.kde.KGlobalSettings",
                                  "notifyChange", g_variant_new("(ii)", 3, 0), nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
#endif
    // Without GIO (the static tkmvctl) the files are written and take effect when the desktop
    // next reads them.
}

}  // namespace tkmv::host
