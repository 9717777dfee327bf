// tkmvctl's commands for the LED and breathing light: each calls the light editor as the light
// page or the engineer's light controls do, so that it sends exactly what the window sends.

#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

#include "cli/verbs.h"
#include "settings/light_editor.h"
#include "skin/org_options.h"

namespace tkmv::cli {

namespace {

// A short name for LightEditorOf within this file.
LightEditor& Light(Session& s) {
    return LightEditorOf(s);
}

bool AllDigits(const std::string& text) {
    // Allows at most nine digits, so std::stol on a text that passes stays well inside a long. An
    // empty text is not a number.
    if (text.empty() || text.size() > 9) return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
    }
    return true;
}

std::optional<LightType> ParseType(const std::string& text) {
    // Compares case-insensitively with each type's display text, so "sync" matches whatever case
    // that text uses.
    for (LightType t : {LightType::Rgb, LightType::Sync, LightType::Nt}) {
        std::string a = LightTypeText(t), b = text;
        for (char& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (a == b) return t;
    }
    return std::nullopt;
}

// The outcome of a light edit: whether every write reached the mouse.
int Sent(Session& s, const LightResult& r, std::uint64_t failuresBefore, const std::string& what) {
    // The session is marked as having sent before the outcome is judged, so a failed send still
    // counts as sent.
    s.MarkSent();
    // The send fails when the editor says its writes were not sent, or when the failure counter
    // has moved since failuresBefore.
    if (!r.sent || s.health().Failures() != failuresBefore) {
        s.Error("the mouse did not take " + what + " (device I/O failure)");
        return kExitDeviceIo;
    }
    return kExitOk;
}

void Print(Session& s, const LightView& v, const ConfigImage& image) {
    std::ostream& out = s.Out();
    out << "type      " << LightTypeText(v.type);
    // The view holds the LED count as a 0-based item, so item 3 prints as 4 LEDs. Only the NT type
    // shows it.
    if (v.type == LightType::Nt) out << ", " << v.ledCountItem + 1 << " LEDs";
    out << "\n";
    const int code = image.BreMode();
    const std::string name = EffectName(v.type, code);
    out << "effect    " << (name.empty() ? "none" : name) << " (code " << code << ", LED byte "
        << Hex2(image.Byte(field::kBreMode.offset)) << ")\n";
    out << "enabled   ";
    // separator stays empty until the first enabled effect is printed, which is how the line ends
    // in "none" when no effect is enabled.
    const char* separator = "";
    for (int c : EffectCodes(v.type)) {
        if (!image.Mode(c)) continue;
        out << separator << c << " " << EffectName(v.type, c);
        separator = ", ";
    }
    out << (*separator ? "\n" : "none\n");
    out << "breathing lower " << v.breathing[0] << ", upper " << v.breathing[1] << ", lower time "
        << v.breathing[2] << ", upper time " << v.breathing[3] << ", step " << v.breathing[4]
        << " (speed " << v.speedLevel << ")\n";
    out << "colours  ";
    for (const Colour& c : v.colours) out << " " << ColourText(c);
    out << "\n";
    const auto colourName = [](int item) {
        // kFixedColourItem reads "fixed" and negative items read "none"; the others print 1-based,
        // so item 0 is colour 1.
        return item == kFixedColourItem ? std::string("fixed")
               : item < 0               ? std::string("none")
                                        : std::to_string(item + 1);
    };
    out << "flash     "
        << (v.buttonFlashItem == 1   ? "on"
            : v.buttonFlashItem == 0 ? "off"
                                     : "?")
        << "\n";
    out << "profile   " << v.profileItem + 1 << ", colour " << colourName(v.profileColourItem)
        << "\n";
    out << "switch    colours " << colourName(v.profileColourItems[0]) << " "
        << colourName(v.profileColourItems[1]) << " " << colourName(v.profileColourItems[2])
        << (v.returnToZero ? ", RTZ" : "") << (v.adjustXY ? ", AXY" : "")
        << (v.changeColour ? ", CC" : "") << "\n";
}

// light's document: what its lines show, by name.
Json LightDocument(const LightView& v, const ConfigImage& image) {
    // Breathing values are held as texts. All-digit ones become JSON numbers ("300" gives 300);
    // the others stay strings.
    const auto number = [](const std::string& text) {
        return AllDigits(text) ? Json(std::stol(text)) : Json(text);
    };
    const auto colourItem = [](int item) {
        // Uses the same mapping as the colour names in the text output, with null in place of
        // "none".
        return item == kFixedColourItem ? Json("fixed") : item < 0 ? Json(nullptr) : Json(item + 1);
    };
    const int code = image.BreMode();
    const std::string name = EffectName(v.type, code);
    Json enabled = Json::array();
    for (int c : EffectCodes(v.type)) {
        if (image.Mode(c)) enabled.push_back({{"code", c}, {"name", EffectName(v.type, c)}});
    }
    Json colours = Json::array();
    for (const Colour& c : v.colours) colours.push_back(JsonColour(c));
    // Wherever the text output prints "none" or "?", the document has null.
    return {
        {"type", LightTypeText(v.type)},
        {"led_count", v.type == LightType::Nt ? Json(v.ledCountItem + 1) : Json(nullptr)},
        {"effect", {{"code", code}, {"name", name.empty() ? Json(nullptr) : Json(name)}}},
        {"led_byte", Hex2(image.Byte(field::kBreMode.offset))},
        {"enabled_effects", enabled},
        {"breathing",
         {{"lower", number(v.breathing[0])},
          {"upper", number(v.breathing[1])},
          {"lower_time", number(v.breathing[2])},
          {"upper_time", number(v.breathing[3])},
          {"step", number(v.breathing[4])},
          {"speed", v.speedLevel}}},
        {"colours", colours},
        {"button_flash", v.buttonFlashItem == 1   ? Json(true)
                         : v.buttonFlashItem == 0 ? Json(false)
                                                  : Json(nullptr)},
        {"profile", {{"profile", v.profileItem + 1}, {"colour", colourItem(v.profileColourItem)}}},
        {"switch",
         {{"colours", Json::array({colourItem(v.profileColourItems[0]),
                                   colourItem(v.profileColourItems[1]),
                                   colourItem(v.profileColourItems[2])})},
          {"return_to_zero", v.returnToZero},
          {"adjust_xy", v.adjustXY},
          {"change_colour", v.changeColour}}}};
}

int CheckLight(Command& c, Messages& m) {
    auto& a = c.args;
    // With no part given, the whole light is shown.
    if (a.empty()) return kExitOk;
    // The part name is lowered in place and "color" becomes "colour", so RunLight only has to
    // compare lower-case words with one spelling.
    a[0] = Lower(a[0]);
    if (a[0] == "color") a[0] = "colour";
    const std::string& what = a[0];
    if (what == "effect") {
        if (a.size() != 2) return m.Usage("light effect takes one NAME or code");
        return kExitOk;  // checked against the mouse's light type
    }
    if (what == "leds") {
        if (a.size() != 2) return m.Usage("light leds takes a count 1..8");
        long n = 0;
        if (const int code = NumberArgument(m, "LED count", a[1], 1, kLedCountMax, n)) return code;
        c.values = {n};
        return kExitOk;
    }
    if (what == "colour") {
        if (a.size() != 3) return m.Usage("light colour takes a colour number 1..10 and RRGGBB");
        // The colour is parsed here first, so RunLight can dereference ParseColour(a[2]) directly.
        if (!ParseColour(a[2])) {
            return m.Usage("colour \"" + a[2] +
                           "\" is not a colour (six hexadecimal digits RRGGBB or #RRGGBB)");
        }
        long n = 0;
        if (const int code = NumberArgument(m, "colour number", a[1], 1, kBaseColourCount, n))
            return code;
        c.values = {n};
        return kExitOk;
    }
    if (what == "breathing") {
        if (a.size() != 6) {
            return m.Usage("light breathing takes LOWER UPPER LOWER-TIME UPPER-TIME STEP");
        }
        static const char* const kNames[] = {"lower", "upper", "lower time", "upper time", "step"};
        // Only the digits are checked here. Values above their limits pass, because the editor
        // caps them and RunLight adds a note.
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (!AllDigits(a[i])) {
                return m.Usage(std::string(kNames[i - 1]) + " \"" + a[i] +
                               "\" is not a number (decimal digits)");
            }
        }
        return kExitOk;
    }
    if (what == "type") {
        if (a.size() != 2) return m.Usage("light type is RGB, Sync or NT");
        // Checking the type name here lets RunLight dereference ParseType(a[1]) directly.
        if (!ParseType(a[1])) {
            return m.Usage("light type is RGB, Sync or NT, not \"" + a[1] + "\"" +
                           DidYouMean(a[1], {"RGB", "Sync", "NT"}));
        }
        return kExitOk;
    }
    const std::vector<std::string> parts{"effect", "leds", "colour", "breathing", "type"};
    return m.Usage("light: unknown part \"" + a[0] + "\" (effect, leds, colour, breathing, type)" +
                   DidYouMean(a[0], parts));
}

int RunLight(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    LightEditor& e = Light(s);
    const auto& a = c.args;
    // The failure count is read once, before any write, so every breathing value's send is judged
    // against the same starting count.
    const std::uint64_t before = s.health().Failures();
    if (a.empty()) {
        if (c.AsJson()) {
            c.Emit(LightDocument(e.View(), s.image()));
        } else {
            Print(s, e.View(), s.image());
        }
        return kExitOk;
    }
    const LightType type = e.View().type;
    if (a[0] == "effect") {
        std::optional<int> effect = EffectCodeOfName(type, a[1]);
        // A name is tried first. Failing that, a single digit is taken as a code when the type has
        // an item for it, so "3" can select code 3 while "12" matches nothing.
        if (!effect && AllDigits(a[1]) && a[1].size() == 1 &&
            EffectItemOfCode(type, a[1][0] - '0') >= 0) {
            effect = a[1][0] - '0';
        }
        if (!effect) {
            std::string names;
            std::vector<std::string> known;
            for (int code : EffectCodes(type)) {
                names += (names.empty() ? "" : ", ") + std::to_string(code) + " " +
                         EffectName(type, code);
                known.push_back(EffectName(type, code));
            }
            const std::string text = "no effect \"" + a[1] + "\" for the " + LightTypeText(type) +
                                     " light" + (AllDigits(a[1]) ? "" : DidYouMean(a[1], known)) +
                                     " (" + names + ")";
            // A code the type lacks is out of range; a name it does not know a bad word.
            return AllDigits(a[1]) ? s.messages().OutOfRange(text) : s.messages().Usage(text);
        }
        // Effects are selected by their item in the type's list, which is found from the code.
        const LightResult r = e.SelectEffectItem(EffectItemOfCode(type, *effect));
        // A result that is not ok here means the effect is disabled, so nothing was sent.
        if (!r.ok()) {
            return s.messages().RuleRefused("the effect " + EffectName(type, *effect) +
                                            " is disabled (engineer page); nothing was sent");
        }
        if ((code = Sent(s, r, before, "the effect")) != kExitOk) return code;
        s.Out() << "effect " << EffectName(type, *effect) << " (LED byte "
                << Hex2(s.image().Byte(field::kBreMode.offset)) << ")" << std::endl;
        return kExitOk;
    }
    if (a[0] == "leds") {
        const LightResult r = e.SetLedCount(static_cast<int>(c.values[0]));
        // The editor refuses an LED count for every light type except NT.
        if (!r.ok()) {
            return s.messages().RuleRefused("only the NT light has an LED count (this one is " +
                                            std::string(LightTypeText(type)) +
                                            "); nothing was sent");
        }
        if ((code = Sent(s, r, before, "the LED count")) != kExitOk) return code;
        s.Out() << c.values[0] << " LEDs (LED byte " << Hex2(s.image().Byte(field::kBreMode.offset))
                << ")" << std::endl;
        return kExitOk;
    }
    if (a[0] == "colour") {
        const int k = static_cast<int>(c.values[0]);
        const LightResult r = e.SetColour(k, *ParseColour(a[2]));
        if ((code = Sent(s, r, before, "the colour")) != kExitOk) return code;
        // k counts colours from 1, while the view's colours are indexed from 0.
        s.Out() << "colour " << k << " = "
                << ColourText(e.View().colours[static_cast<std::size_t>(k - 1)]) << std::endl;
        return kExitOk;
    }
    if (a[0] == "breathing") {
        std::ostringstream shown;
        for (std::size_t i = 0; i < kBreathingValues.size(); ++i) {
            // The values are sent one at a time in the order of kBreathingValues. A failed send
            // stops the loop, and the values before it stay sent.
            const LightResult r = e.SetBreathing(kBreathingValues[i], a[i + 1]);
            if ((code = Sent(s, r, before, "the breathing values")) != kExitOk) return code;
            // A non-empty shownText means the value was capped; the note gives the text that now
            // stands.
            if (!r.shownText.empty()) {
                s.messages().Note("\"" + a[i + 1] + "\" is above the limit: " + r.shownText);
            }
        }
        const LightView& v = e.View();
        s.Out() << "breathing lower " << v.breathing[0] << ", upper " << v.breathing[1]
                << ", lower time " << v.breathing[2] << ", upper time " << v.breathing[3]
                << ", step " << v.breathing[4] << " (speed " << v.speedLevel << ")" << std::endl;
        return kExitOk;
    }
    // type
    return ChangeLightType(s, *ParseType(a[1]));
}

}  // namespace

LightEditor& LightEditorOf(Session& s) {
    // The setup callback ties the editor to the session's image: whenever an image is shown,
    // Refresh updates the view. ChangeLightType depends on this after the mouse is read back.
    return s.Prepared<LightEditor>(s.pages().Light(), [&s](LightEditor& e) {
        s.OnImageShown([&e] { e.Refresh(); });
    });
}

int ChangeLightType(Session& s, LightType wanted) {
    LightEditor& e = Light(s);
    const LightType type = e.View().type;
    // Asking for the type the light already has sends nothing and exits successfully.
    if (wanted == type) {
        s.Out() << "the light is " << LightTypeText(type) << " already; nothing was sent"
                << std::endl;
        return kExitOk;
    }
    // Counting the image reads started before the change shows whether the restart led to a fresh
    // read of the mouse.
    const int reads = s.link().ImageReadsStarted();
    e.ChangeType(wanted);
    s.MarkSent();
    // Success needs both a new image read begun and an accepted link afterwards.
    if (s.link().ImageReadsStarted() == reads || !s.link().Accepted()) {
        s.Error("the mouse did not come back after the factory restore");
        return kExitDeviceIo;
    }
    s.MarkAccepted();
    // The type is printed from the view after the read-back, so it is the type the mouse now
    // reports.
    s.Out() << "light type " << LightTypeText(e.View().type)
            << ": factory image restored; the mouse restarted and was read back" << std::endl;
    return kExitOk;
}

std::vector<Verb> LightVerbs() {
    return {
        {"light", CheckLight, RunLight,
         R"(  light                the LED and breathing light: type, effect, enabled effects, breathing
                       values, the ten colours, button flash, profile colours
  light effect NAME|N  select an effect by name ("Fixed", "CPI Breath"...) or code 0..5 of
                       the mouse's light type; a disabled effect is refused
  light leds N         the LED count 1..8 (NT light only)
  light colour N RRGGBB
                       base colour N (1..10), as the colour dialog sends it (RRGGBB or
                       #RRGGBB)
  light breathing LOWER UPPER LOWER-TIME UPPER-TIME STEP
                       the breathing values (decimal); above its limit a value becomes the
                       limit (65535, 65535, 4094, 65535, 255)
  light type RGB|Sync|NT
                       change the light type: every effect of the type enabled, its default
                       effect selected, then the factory image for the type (device macros
                       emptied); the mouse restarts and is read back
)"}};
}

}  // namespace tkmv::cli
