#pragma once

// The desktop's own pointer settings: pointer speed and acceleration, double-click time and wheel
// scroll lines. These are not mouse settings; they are the values the desktop's settings panel
// shows, read from and written to the desktop's settings store by one backend per desktop
// (GNOME: GSettings, KDE: its configuration files). A setting the desktop does not have is
// reported as unsupported with a hint, never faked.
//
// The advanced page shows each setting as a bar of eleven levels; the functions below map a
// level to the desktop's scale and back.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tkmv::host {

inline constexpr int kLevelCount = 11;

enum class PointerSetting { Speed, Acceleration, DoubleClick, WheelLines, OneScreen };

// Whether the desktop has a setting; `hint` tells the user why not.
struct Support {
    bool supported = false;
    std::string hint;
};

// The values read from the desktop; nullopt where it has no such setting or it could not be
// read.
struct Reading {
    std::optional<double> speed;  // -1 (slowest) .. 1 (fastest), 0 is the desktop's default
    std::optional<bool> acceleration;
    std::optional<int> doubleClickMs;
    std::optional<int> wheelLines;
};

// Why a write failed, as a backend tells it.
struct WriteFailure {
    std::string why;    // empty: the backend has nothing to add
    bool file = false;  // a file of the desktop's could not be read or written
};

// One desktop's settings store.
class PointerBackend {
  public:
    virtual ~PointerBackend() = default;

    // "GNOME", "KDE" or "none".
    virtual std::string Name() const = 0;
    virtual Support Supports(PointerSetting setting) const = 0;
    virtual Reading Read() = 0;
    // Each writes one setting and makes the desktop apply it; false when it could not.
    virtual bool WriteSpeed(double speed) = 0;
    virtual bool WriteAcceleration(bool on) = 0;
    virtual bool WriteDoubleClick(int ms) = 0;
    virtual bool WriteWheelLines(int lines) = 0;
    // Why the last write that returned false failed.
    virtual WriteFailure LastFailure() const { return {}; }
};

// Level <-> desktop scale. Levels are 1..11; a value without a level gives nullopt.
// Speed: the libinput scale both desktops use, level 6 = 0 (the default), steps of 0.2.
std::optional<double> SpeedOfLevel(int level);
std::optional<int> LevelOfSpeed(double speed);
// Double-click time: level 1 = 900 ms down to level 11 = 200 ms in steps of 70 ms; a time is
// shown at the level of the band it falls in (900 -> 1, 830..899 -> 2, ..., 100..269 -> 11).
std::optional<int> DoubleClickOfLevel(int level);
std::optional<int> LevelOfDoubleClick(int ms);
// Wheel lines: level L = L lines.
std::optional<int> WheelLinesOfLevel(int level);
std::optional<int> LevelOfWheelLines(int lines);

// Whether this build reads and writes GSettings (the static tkmvctl does not).
bool HaveGSettings();

// The hint of a setting no desktop has.
std::string OneScreenHint();

// The backend that says every setting is unsupported, with `why` as the hint.
std::unique_ptr<PointerBackend> MakeUnsupportedBackend(const std::string& why);
// GSettings (org.gnome.desktop.peripherals.mouse). Without GIO in this build, or without the
// schema, the unsupported backend with the reason.
std::unique_ptr<PointerBackend> MakeGnomeBackend();
// KDE's files in `configHome` (kcminputrc, kdeglobals); `notify` tells the running desktop that
// its mouse settings changed (the D-Bus signal org.kde.KGlobalSettings.notifyChange).
std::unique_ptr<PointerBackend> MakeKdeBackend(const std::string& configHome,
                                               std::function<void()> notify);
// The D-Bus notification KDE listens for (SettingsChanged, mouse), sent on the session bus.
void NotifyKdeMouseSettingsChanged();

// The backend for the current desktop: TKMV_POINTER_DESKTOP ("gnome", "kde", "none") when set,
// otherwise XDG_CURRENT_DESKTOP (a list separated by ':'). `getenv` is the environment. KDE's
// files are in XDG_CONFIG_HOME, or in ~/.config when that is unset or not an absolute path.
std::unique_ptr<PointerBackend> MakeDesktopBackend(
    const std::function<const char*(const char*)>& getenv);

// What a bar shows.
struct BarState {
    bool enabled = false;
    std::string hint;          // why the bar is disabled
    std::optional<int> level;  // 1..11; nullopt: the desktop's value has no level (undrawn)
    std::optional<int> value;  // the desktop's value where it is a number of ms or lines
};

struct SwitchState {
    bool enabled = false;
    std::string hint;
    bool on = false;
};

struct PointerView {
    std::string backend;
    BarState speed;
    BarState doubleClick;
    BarState scroll;
    SwitchState acceleration;
    SwitchState oneScreen;
};

struct ApplyResult {
    bool applied = false;
    std::string message;       // why not
    bool fileFailure = false;  // a file of the desktop's could not be read or written
};

// The advanced page's host bars over one backend: shows what the desktop holds, and applies a
// level only when the desktop has the setting and the level maps to a value.
class PointerEditor {
  public:
    explicit PointerEditor(std::unique_ptr<PointerBackend> backend);

    // Reads the desktop's values again.
    const PointerView& Refresh();
    const PointerView& View() const { return view_; }
    const PointerBackend& Backend() const { return *backend_; }
    // The double-click time last read or applied.
    std::optional<int> DoubleClickMs() const { return reading_.doubleClickMs; }
    std::optional<double> Speed() const { return reading_.speed; }

    ApplyResult SetSpeedLevel(int level);
    ApplyResult SetDoubleClickLevel(int level);
    ApplyResult SetScrollLevel(int level);
    ApplyResult SetAcceleration(bool on);
    ApplyResult ToggleAcceleration();

  private:
    ApplyResult Check(PointerSetting setting) const;
    // A write the backend failed: `what` with the backend's reason.
    ApplyResult NotTaken(const std::string& what) const;
    void Show();

    std::unique_ptr<PointerBackend> backend_;
    Reading reading_;
    PointerView view_;
};

}  // namespace tkmv::host
