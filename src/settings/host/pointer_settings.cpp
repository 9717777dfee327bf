/*
 * Maps the advanced page's eleven-level bars to the desktop's pointer values and back, picks the
 * backend from the environment, and keeps PointerEditor's view in step with what that backend
 * holds. PointerEditor keeps the backend's last Reading. Refresh replaces it with a fresh Read.
 * Each Set method checks support, converts the level, writes through the backend, then stores the
 * written value in the Reading and calls Show. A refused or failed write leaves both the Reading
 * and the view unchanged.
 */
#include "settings/host/pointer_settings.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace tkmv::host {

namespace {

// Every level-to-value function rejects anything outside 1..kLevelCount, so 0 and 12 give nullopt.
bool IsLevel(int level) {
    return level >= 1 && level <= kLevelCount;
}

// Used when no desktop store can be used: every setting reports `why` as its hint, Read gives a
// Reading that is all nullopt, and every write returns false with the base class's empty
// LastFailure.
class UnsupportedBackend : public PointerBackend {
  public:
    explicit UnsupportedBackend(std::string why) : why_(std::move(why)) {}

    std::string Name() const override { return "none"; }
    Support Supports(PointerSetting) const override { return {false, why_}; }
    Reading Read() override { return {}; }
    bool WriteSpeed(double) override { return false; }
    bool WriteAcceleration(bool) override { return false; }
    bool WriteDoubleClick(int) override { return false; }
    bool WriteWheelLines(int) override { return false; }

  private:
    std::string why_;
};

// Lowercases ASCII letters only, independent of the locale, so "KDE" or "GNOME" from the
// environment compares equal to "kde" or "gnome".
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

std::optional<double> SpeedOfLevel(int level) {
    if (!IsLevel(level)) return std::nullopt;
    // Level 6 gives 0 and each step is 0.2: level 1 gives -1.0, level 8 gives 0.4, level 11 gives
    // 1.0.
    return (level - 6) / 5.0;
}

std::optional<int> LevelOfSpeed(double speed) {
    if (!std::isfinite(speed) || speed < -1.0 || speed > 1.0) return std::nullopt;
    // Rounds to the nearest level, with halves away from zero: 0.3 gives lround(1.5) = 2, so level
    // 8, and -0.3 gives -2, so level 4.
    return static_cast<int>(std::lround(speed * 5.0)) + 6;
}

std::optional<int> DoubleClickOfLevel(int level) {
    if (!IsLevel(level)) return std::nullopt;
    // Level 4 gives 900 - 210 = 690 ms, and level 11 gives 200 ms.
    return 900 - 70 * (level - 1);
}

// Each level's own time maps back to it: 830 gives 2 + 69 / 70 = 2, and 500 gives 2 + 399 / 70 =
// 7.
std::optional<int> LevelOfDoubleClick(int ms) {
    if (ms == 900) return 1;
    if (ms > 900 || ms < 100) return std::nullopt;
    if (ms < 270) return kLevelCount;
    // 830..899 -> 2, 760..829 -> 3, ..., 270..339 -> 10.
    return 2 + (899 - ms) / 70;
}

std::optional<int> WheelLinesOfLevel(int level) {
    if (!IsLevel(level)) return std::nullopt;
    return level;
}

std::optional<int> LevelOfWheelLines(int lines) {
    // A desktop value such as 15 lines has no level, so Show leaves that bar enabled but undrawn.
    if (!IsLevel(lines)) return std::nullopt;
    return lines;
}

std::string OneScreenHint() {
    return "No Linux desktop has a setting for one screen per wheel notch";
}

std::unique_ptr<PointerBackend> MakeUnsupportedBackend(const std::string& why) {
    return std::make_unique<UnsupportedBackend>(why);
}

// The first entry of XDG_CURRENT_DESKTOP that is gnome or kde in any case is chosen, so
// "ubuntu:GNOME" gives the GNOME backend. An override other than gnome, kde or none falls through
// to the unsupported messages.
std::unique_ptr<PointerBackend> MakeDesktopBackend(
    const std::function<const char*(const char*)>& getenv) {
    // Maps an unset variable to an empty string, so unset and empty are treated alike.
    const auto env = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    std::string desktop = Lower(env("TKMV_POINTER_DESKTOP"));
    const std::string current = env("XDG_CURRENT_DESKTOP");
    if (desktop.empty()) {
        std::stringstream list(current);
        for (std::string item; std::getline(list, item, ':');) {
            const std::string d = Lower(item);
            if (d == "gnome" || d == "kde") {
                desktop = d;
                break;
            }
        }
    }
    if (desktop == "gnome") return MakeGnomeBackend();
    if (desktop == "kde") {
        // A relative path is not a configuration folder (it would depend on where the program
        // was started): it is ignored, as the XDG rules say.
        std::string home = env("XDG_CONFIG_HOME");
        if (home.empty() || home.front() != '/') home.clear();
        // For example, HOME=/home/u gives /home/u/.config.
        if (home.empty() && !env("HOME").empty() && env("HOME").front() == '/')
            home = env("HOME") + "/.config";
        if (home.empty()) {
            return MakeUnsupportedBackend(
                "No configuration folder (HOME is not set to an absolute path)");
        }
        return MakeKdeBackend(home, NotifyKdeMouseSettingsChanged);
    }
    // Only an empty XDG_CURRENT_DESKTOP with no usable override reaches the last message.
    if (desktop == "none" || !current.empty()) {
        return MakeUnsupportedBackend(
            "The desktop's pointer settings can be changed on GNOME and KDE only" +
            (current.empty() ? std::string() : " (this desktop is \"" + current + "\")"));
    }
    return MakeUnsupportedBackend(
        "The desktop's pointer settings can be changed on GNOME and KDE only (no desktop is "
        "named in XDG_CURRENT_DESKTOP)");
}

// The backend must not be null. The bars stay empty until the first Refresh.
PointerEditor::PointerEditor(std::unique_ptr<PointerBackend> backend)
    : backend_(std::move(backend)) {
    view_.backend = backend_->Name();
}

const PointerView& PointerEditor::Refresh() {
    reading_ = backend_->Read();
    Show();
    return view_;
}

void PointerEditor::Show() {
    view_.backend = backend_->Name();
    // A supported setting that could not be read gets the read-failure hint in place of the
    // backend's. A value that has no level, such as 1000 ms, keeps the bar enabled with no level.
    const auto bar = [this](PointerSetting s, const auto& value, auto levelOf) {
        BarState b;
        const Support support = backend_->Supports(s);
        b.hint = support.hint;
        b.enabled = support.supported && value.has_value();
        if (support.supported && !value) b.hint = "The desktop's value could not be read";
        if (b.enabled) b.level = levelOf(*value);
        return b;
    };
    view_.speed = bar(PointerSetting::Speed, reading_.speed, LevelOfSpeed);
    view_.doubleClick =
        bar(PointerSetting::DoubleClick, reading_.doubleClickMs, LevelOfDoubleClick);
    view_.doubleClick.value = reading_.doubleClickMs;
    view_.scroll = bar(PointerSetting::WheelLines, reading_.wheelLines, LevelOfWheelLines);
    view_.scroll.value = reading_.wheelLines;

    const Support accel = backend_->Supports(PointerSetting::Acceleration);
    view_.acceleration.enabled = accel.supported && reading_.acceleration.has_value();
    view_.acceleration.hint = accel.hint;
    view_.acceleration.on = reading_.acceleration.value_or(false);
    const Support oneScreen = backend_->Supports(PointerSetting::OneScreen);
    view_.oneScreen.enabled = false;
    // This switch is always disabled. The hint is the generic one even when a backend claims
    // support.
    view_.oneScreen.hint = oneScreen.supported ? OneScreenHint() : oneScreen.hint;
    view_.oneScreen.on = false;
}

ApplyResult PointerEditor::Check(PointerSetting setting) const {
    const Support s = backend_->Supports(setting);
    if (!s.supported) return {false, s.hint};
    return {true, {}};
}

// LastFailure is read right after the failed write, before any other write can replace it, e.g.
// "The desktop did not take the pointer speed: <why>".
ApplyResult PointerEditor::NotTaken(const std::string& what) const {
    const WriteFailure failure = backend_->LastFailure();
    ApplyResult r{false, what, failure.file};
    if (!failure.why.empty()) r.message += ": " + failure.why;
    return r;
}

// Support is checked before the level, so an unsupported setting reports its hint even for a bad
// level. After a successful write the stored value is the one written, not one read back from the
// desktop.
ApplyResult PointerEditor::SetSpeedLevel(int level) {
    if (ApplyResult r = Check(PointerSetting::Speed); !r.applied) return r;
    const std::optional<double> speed = SpeedOfLevel(level);
    if (!speed) return {false, "The pointer speed level is 1..11"};
    if (!backend_->WriteSpeed(*speed))
        return NotTaken("The desktop did not take the pointer speed");
    reading_.speed = speed;
    Show();
    return {true, {}};
}

ApplyResult PointerEditor::SetDoubleClickLevel(int level) {
    if (ApplyResult r = Check(PointerSetting::DoubleClick); !r.applied) return r;
    const std::optional<int> ms = DoubleClickOfLevel(level);
    if (!ms) return {false, "The double-click level is 1..11"};
    if (!backend_->WriteDoubleClick(*ms))
        return NotTaken("The desktop did not take the double-click time");
    reading_.doubleClickMs = ms;
    Show();
    return {true, {}};
}

ApplyResult PointerEditor::SetScrollLevel(int level) {
    if (ApplyResult r = Check(PointerSetting::WheelLines); !r.applied) return r;
    const std::optional<int> lines = WheelLinesOfLevel(level);
    if (!lines) return {false, "The wheel scroll lines are 1..11"};
    if (!backend_->WriteWheelLines(*lines))
        return NotTaken("The desktop did not take the wheel scroll lines");
    reading_.wheelLines = lines;
    Show();
    return {true, {}};
}

ApplyResult PointerEditor::SetAcceleration(bool on) {
    if (ApplyResult r = Check(PointerSetting::Acceleration); !r.applied) return r;
    if (!backend_->WriteAcceleration(on))
        return NotTaken("The desktop did not take the pointer acceleration");
    reading_.acceleration = on;
    Show();
    return {true, {}};
}

ApplyResult PointerEditor::ToggleAcceleration() {
    if (ApplyResult r = Check(PointerSetting::Acceleration); !r.applied) return r;
    // A switch whose state was never read is not turned over blindly.
    if (!reading_.acceleration) return {false, "The desktop's acceleration could not be read"};
    // Negates the stored reading, which matches the desktop only as long as nothing else changed
    // it since the last read or write.
    return SetAcceleration(!*reading_.acceleration);
}

}  // namespace tkmv::host
