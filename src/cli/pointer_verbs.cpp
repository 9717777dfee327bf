// tkmvctl's commands for the desktop's pointer settings. They change the desktop, not the mouse:
// no mouse is opened. The desktop is the one the window uses (XDG_CURRENT_DESKTOP, or
// TKMV_POINTER_DESKTOP=gnome|kde|none).

#include <cstdlib>
#include <sstream>

#include "cli/verbs.h"
#include "settings/host/pointer_settings.h"

namespace tkmv::cli {

namespace {

using host::ApplyResult;
using host::BarState;
using host::PointerEditor;

// The factory builds a PointerEditor on the desktop backend chosen from environment variables read
// through getenv. It refreshes the editor at once, so View holds the desktop's current values
// before anything is printed or set.
host::PointerEditor& Editor(Session& s) {
    return s.EditorOf<PointerEditor>([](Session&) {
        auto editor = std::make_unique<PointerEditor>(
            host::MakeDesktopBackend([](const char* name) { return std::getenv(name); }));
        editor->Refresh();
        return editor;
    });
}

// An unsupported bar prints "not supported (HINT)". Otherwise it prints the level or "no level",
// plus the raw value with its unit when one exists, for example "scroll: level 3 (3 lines)".
std::string BarLine(const std::string& name, const BarState& b, const std::string& unit) {
    std::string line = name + ": ";
    if (!b.enabled) return line + "not supported (" + b.hint + ")";
    line += b.level ? "level " + std::to_string(*b.level) : std::string("no level");
    if (b.value) line += " (" + std::to_string(*b.value) + unit + ")";
    return line;
}

void PrintView(Session& s, const PointerEditor& e) {
    const host::PointerView& v = e.View();
    std::ostream& out = s.Out();
    out << "desktop: " << v.backend << "\n";
    std::string speed = BarLine("speed", v.speed, "");
    // Speed adds the editor's own speed value, formatted by the stream, after the bar's level, and
    // only when the desktop supports speed.
    if (v.speed.enabled && e.Speed()) {
        std::ostringstream value;
        value << *e.Speed();
        speed += " (" + value.str() + ")";
    }
    out << speed << "\n";
    out << "acceleration: "
        << (v.acceleration.enabled ? (v.acceleration.on ? "on" : "off")
                                   : "not supported (" + v.acceleration.hint + ")")
        << "\n";
    out << BarLine("double-click", v.doubleClick, " ms") << "\n";
    out << BarLine("scroll", v.scroll, " lines") << "\n";
    out << "one-screen: "
        << (v.oneScreen.enabled ? (v.oneScreen.on ? "on" : "off")
                                : "not supported (" + v.oneScreen.hint + ")")
        << std::endl;
}

// pointer's document: each setting with whether the desktop offers it.
Json PointerDocument(const PointerEditor& e) {
    // A missing level or value becomes JSON null. A hint appears only for an unsupported setting,
    // and the unit doubles as the key of the raw value ("ms" or "lines").
    const host::PointerView& v = e.View();
    const auto bar = [](const BarState& b, const char* unit) {
        Json j{{"supported", b.enabled},
               {"level", b.level ? Json(*b.level) : Json(nullptr)},
               {unit, b.value ? Json(*b.value) : Json(nullptr)}};
        if (!b.enabled) j["hint"] = b.hint;
        return j;
    };
    const auto toggle = [](const host::SwitchState& t) {
        Json j{{"supported", t.enabled}, {"on", t.enabled ? Json(t.on) : Json(nullptr)}};
        if (!t.enabled) j["hint"] = t.hint;
        return j;
    };
    // Speed is built apart from `bar` because its value comes from e.Speed(), not from the bar
    // state.
    Json speed{{"supported", v.speed.enabled},
               {"level", v.speed.level ? Json(*v.speed.level) : Json(nullptr)},
               {"value", v.speed.enabled && e.Speed() ? Json(*e.Speed()) : Json(nullptr)}};
    if (!v.speed.enabled) speed["hint"] = v.speed.hint;
    return {{"desktop", v.backend},
            {"speed", speed},
            {"acceleration", toggle(v.acceleration)},
            {"double_click", bar(v.doubleClick, "ms")},
            {"scroll", bar(v.scroll, "lines")},
            {"one_screen", toggle(v.oneScreen)}};
}

// A failed change exits kExitBadFile for a file failure and kExitRuleRefused otherwise. A
// successful one prints the whole settings view again, as text or JSON, so the new state is shown.
int Done(Session& s, const Command& c, const ApplyResult& r) {
    if (!r.applied) {
        s.Error(r.message);
        return r.fileFailure ? kExitBadFile : kExitRuleRefused;
    }
    if (c.AsJson()) {
        c.Emit(PointerDocument(Editor(s)));
    } else {
        PrintView(s, Editor(s));
    }
    return kExitOk;
}

// Parsing is done entirely here: the choice is stored in c.on or c.number, and RunPointer only
// dispatches. No arguments means print the settings.
int CheckPointer(Command& c, Messages& m) {
    auto& a = c.args;
    if (a.empty()) return kExitOk;
    a[0] = Lower(a[0]);
    const std::string& what = a[0];
    if (what == "acceleration") {
        if (a.size() != 2) return m.Usage("pointer acceleration needs on or off");
        // WordArgument returns the index of the matching word, so "on" (index 0) sets c.on to
        // true.
        const std::optional<std::size_t> on = WordArgument(m, "acceleration", a[1], {"on", "off"});
        if (!on) return kExitUsage;
        c.on = *on == 0;
        return kExitOk;
    }
    // Acceleration is listed only so that DidYouMean can suggest it; it was already handled above.
    const std::vector<std::string> known{"speed", "acceleration", "double-click", "scroll"};
    if (what != "speed" && what != "double-click" && what != "scroll") {
        return m.Usage("pointer: unknown setting \"" + what + "\"" + DidYouMean(what, known));
    }
    if (a.size() != 2) return m.Usage("pointer " + what + " needs one number");
    if (what == "double-click") {
        // A time is set as the bar's level for it, as the window can set it.
        long ms = 0;
        // The time must lie in 100..900 ms and is stored as the level LevelOfDoubleClick gives it.
        // The help text gives level 1 at 900 ms down to level 11 at 200 ms.
        if (const int code = NumberArgument(m, "double-click time (ms)", a[1], 100, 900, ms))
            return code;
        c.number = *host::LevelOfDoubleClick(static_cast<int>(ms));
        return kExitOk;
    }
    long n = 0;
    // Speed and scroll take the level directly, from 1 to host::kLevelCount.
    if (const int code = NumberArgument(m, what == "speed" ? "speed level" : "scroll lines", a[1],
                                        1, host::kLevelCount, n))
        return code;
    c.number = static_cast<int>(n);
    return kExitOk;
}

int RunPointer(Session& s, const Command& c) {
    PointerEditor& e = Editor(s);
    if (c.args.empty()) {
        if (c.AsJson()) {
            c.Emit(PointerDocument(e));
        } else {
            PrintView(s, e);
        }
        return kExitOk;
    }
    const std::string& what = c.args[0];
    if (what == "speed") return Done(s, c, e.SetSpeedLevel(c.number));
    if (what == "double-click") return Done(s, c, e.SetDoubleClickLevel(c.number));
    if (what == "scroll") return Done(s, c, e.SetScrollLevel(c.number));
    // After CheckPointer, the only remaining setting is acceleration.
    return Done(s, c, e.SetAcceleration(c.on));
}

}  // namespace

std::vector<Verb> PointerVerbs() {
    return {
        {"pointer", CheckPointer, RunPointer,
         "  pointer              print the desktop's pointer settings (GNOME, KDE or none) as\n"
         "                       the advanced page's bars show them (levels 1..11)\n"
         "  pointer speed N      set the desktop's pointer speed to level N (1..11)\n"
         "  pointer acceleration on|off\n"
         "                       turn the desktop's pointer acceleration on or off\n"
         "  pointer double-click MS\n"
         "                       set the desktop's double-click time to the level MS falls in\n"
         "                       (100..900; level 1 = 900 ms .. level 11 = 200 ms)\n"
         "  pointer scroll LINES set the desktop's wheel scroll lines (1..11; not on GNOME)\n"}};
}

}  // namespace tkmv::cli
