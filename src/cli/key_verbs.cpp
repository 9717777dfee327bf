// tkmvctl's commands for the key page: the buttons' functions, the texts a function is named
// by, and the combination options. Each calls the key editor as the page's menus and clicks do.

#include <algorithm>
#include <string_view>

#include "cli/verbs.h"
#include "keys/function_text.h"
#include "keys/keyboard_keys.h"

namespace tkmv::cli {

namespace {

// The profile the key page shows: the image's Profile field (0..2 for profile 1..3); for another
// value the window keeps the page it shows, profile 1 at first.
int CurrentProfile(const ConfigImage& image) {
    // Profile values 0..2 become pages 1..3; any other value, 5 for instance, gives page 1.
    const int p = image.Profile();
    return p <= 2 ? p + 1 : 1;
}

// Characters of a UTF-8 text, for lining up columns.
std::size_t TextWidth(std::string_view text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", the two bytes C3
    // A9, counts as one character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Padded(const std::string& text, std::size_t width) {
    const std::size_t w = TextWidth(text);
    // Never cuts: a text as wide as the column or wider comes back unchanged.
    return w >= width ? text : text + std::string(width - w, ' ');
}

// keys [PROFILE]: values = {the profile, 0 for the current one}.
int CheckKeys(Command& c, Messages& m) {
    if (c.args.size() > 1) return m.Usage("keys takes one PROFILE (1, 2 or 3) at most");
    // p stays 0 when no profile is given, and RunKeys reads 0 as the current profile.
    long p = 0;
    if (c.args.size() == 1) {
        // NumberArgument returns a nonzero exit code for a bad or out-of-range number, and that
        // code ends the check.
        if (const int code = NumberArgument(m, "profile", c.args[0], 1, kProfileCount, p))
            return code;
    }
    c.values = {p};
    return kExitOk;
}

int RunKeys(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    int profile = static_cast<int>(c.values[0]);
    if (profile == 0) profile = CurrentProfile(s.image());
    // KeyTexts gives one text per button, indexed from 0, so button k is texts[k - 1].
    const auto texts = s.Keys().KeyTexts(profile);
    if (c.AsJson()) {
        Json buttons = Json::array();
        for (int k = 1; k <= kSlotsPerProfile; ++k) {
            buttons.push_back({{"button", k},
                               {"function", texts[static_cast<std::size_t>(k - 1)]},
                               {"code", FormatCode(s.image().SlotCode(profile, k))}});
        }
        c.Emit({{"profile", profile}, {"buttons", buttons}});
        return kExitOk;
    }
    std::size_t width = 0;
    // The column is as wide as the widest text counted in characters rather than bytes, so texts
    // with non-ASCII letters still line up.
    for (const std::string& t : texts) width = std::max(width, TextWidth(t));
    for (int k = 1; k <= kSlotsPerProfile; ++k) {
        // A space before one-digit numbers lines buttons 1..9 up with 10 and above.
        s.Out() << (k < 10 ? " " : "") << k << "  "
                << Padded(texts[static_cast<std::size_t>(k - 1)], width) << "  "
                << FormatCode(s.image().SlotCode(profile, k)) << "\n";
    }
    s.Out().flush();
    return kExitOk;
}

// assign PROFILE BUTTON FUNCTION: values = {profile, button}; the function is looked up on the
// mouse (its macros' names).
int CheckAssign(Command& c, Messages& m) {
    // Only the count and the two numbers are checked here; the function text needs the connected
    // mouse and is resolved in RunAssign.
    if (c.args.size() != 3) return m.Usage("assign needs PROFILE BUTTON FUNCTION");
    long p = 0, b = 0;
    if (const int code = NumberArgument(m, "profile", c.args[0], 1, kProfileCount, p)) return code;
    if (const int code = NumberArgument(m, "button", c.args[1], 1, kSlotsPerProfile, b))
        return code;
    c.values = {p, b};
    return kExitOk;
}

int RunAssign(Session& s, const Command& c) {
    const int profile = static_cast<int>(c.values[0]);
    const int button = static_cast<int>(c.values[1]);
    const std::string& function = c.args[2];
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    std::optional<NamedFunction> f;
    // The prefix is matched on a lowered copy, so "MACRO:" works too. substr(6) cuts the six
    // characters of the prefix from the text as given, so the macro name keeps its case.
    if (Lower(function).rfind("macro:", 0) == 0) {
        const int slot = s.DeviceMacros().Find(Utf8ToUtf16(function.substr(6)));
        // Find returns a negative slot when no macro has the name. The error then suggests the
        // closest of the mouse's macro names.
        if (slot < 0) {
            std::vector<std::string> names;
            for (const DeviceMacro& m : s.DeviceMacros().List())
                names.push_back(Utf16ToUtf8(m.Name()));
            s.Error("the mouse holds no macro named \"" + function.substr(6) + "\"" +
                    DidYouMean(function.substr(6), names));
            return kExitUsage;
        }
        NamedFunction named;
        named.kind = NamedFunction::Kind::DeviceMacro;
        // A device macro is assigned through the code of its slot, like any plain code.
        named.code = *s.DeviceMacros().CodeOf(slot);
        f = named;
    } else {
        // Without the prefix the text is resolved in the key page's text context; an empty result
        // means nothing matched.
        f = FunctionOfText(function, s.KeyTextContext());
    }
    if (!f) {
        return s.messages().Usage("unknown function \"" + function + "\"" +
                                  DidYouMean(function, FunctionNames(s.KeyTextContext())) +
                                  " ('" + std::string(kName) +
                                  " functions' lists the function texts, '" + kName +
                                  " keys' the buttons' functions)");
    }
    KeyEditor& keys = s.Keys();
    const KeyTarget target{KeyTarget::Kind::KeyPage, profile, button};
    // The failure counter is read before the edit so that CheckSent can tell whether any write of
    // this assignment failed.
    const std::uint64_t before = s.health().Failures();
    // A menu entry is assigned by its menu id; every other function is assigned by its code.
    const EditResult r = f->kind == NamedFunction::Kind::MenuEntry
                             ? keys.AssignMenuEntry(target, f->menuId)
                             : keys.AssignCode(target, f->code);
    // Refused and Ignored both return before anything is sent, with kExitRuleRefused.
    switch (r.outcome) {
        case EditResult::Outcome::Refused:
            s.Error(r.message + ": button " + std::to_string(button) +
                    " is the last Left Key of profile " + std::to_string(profile) +
                    "; nothing was sent");
            return kExitRuleRefused;
        case EditResult::Outcome::Ignored:
            s.Error("\"" + function + "\" gives no code now; nothing was sent");
            return kExitRuleRefused;
        case EditResult::Outcome::Done:
            break;
    }
    code = CheckSent(s, r, before, "the assignment");
    if (code != kExitOk) return code;
    // The text and code are read back after the send, so the line shows what the key page now
    // holds rather than echoing the argument.
    s.Out() << "profile " << profile << " button " << button << " = "
            << keys.KeyTexts(profile)[static_cast<std::size_t>(button - 1)] << " ("
            << FormatCode(s.image().SlotCode(profile, button)) << ")" << std::endl;
    return kExitOk;
}

// A key name of the keyboard (the first usage of a name), with the code to write for it where
// the name alone gives a menu entry rather than the key.
struct KeyName {
    // The lowest usage that carries this name.
    int usage;
    std::string_view name;
    // Set only when the name alone does not give the keyboard key.
    std::optional<KeyCode> code;
};

std::vector<KeyName> KeyNames(const CodeTextContext& context) {
    std::vector<KeyName> keys;
    // Usage 0 is never visited. Each usage 1..255 with a non-empty name is taken unless an earlier
    // usage had the same name, so every name keeps its lowest usage.
    for (int usage = 1; usage <= 0xFF; ++usage) {
        const auto u = static_cast<std::uint8_t>(usage);
        const std::string_view name = UsageName(u);
        if (name.empty() || std::any_of(keys.begin(), keys.end(),
                                        [&](const KeyName& k) { return k.name == name; }))
            continue;
        const std::optional<NamedFunction> f = FunctionOfText(name, context);
        std::optional<KeyCode> code;
        // When the name resolves to nothing, or to something other than a keyboard key (such as a
        // menu entry with the same text), the list carries the keyboard code built from the usage
        // byte, and assign takes that code.
        if (!f || f->kind != NamedFunction::Kind::Keyboard) {
            code = KeyCode{code_type::kKeyboard, 0x00, u, 0x00};
        }
        keys.push_back({usage, name, code});
    }
    return keys;
}

// functions' document: the menu entries and the key names, as its lines list them.
Json FunctionsDocument(const CodeTextContext& context) {
    Json entries = Json::array();
    for (const MenuEntry& e : MenuEntries()) {
        const std::string text = context.text(e.textKey);
        const std::optional<NamedFunction> byText = FunctionOfText(text, context);
        entries.push_back({{"text", text},
                           {"name", e.name},
                           {"text_gives", byText && byText->menuId != e.id
                                              ? Json(FindMenuEntry(byText->menuId)->name)
                                              : Json(nullptr)}});
    }
    Json keys = Json::array();
    for (const KeyName& k : KeyNames(context)) {
        keys.push_back({{"name", std::string(k.name)},
                        {"usage", k.usage},
                        {"code", k.code ? Json(FormatCode(*k.code)) : Json(nullptr)}});
    }
    return {{"menu_entries", entries}, {"keys", keys}};
}

int RunFunctions(const Command& c, Environment& env, Messages&) {
    // Runs without connecting: it loads the built-in language table and takes every text from
    // language 1.
    const Languages languages = Languages::LoadBuiltIn();
    CodeTextContext context;
    context.text = [&languages](std::string_view key) { return languages.LanguageText(1, key); };
    if (c.AsJson()) {
        c.Emit(FunctionsDocument(context));
        return kExitOk;
    }
    std::ostream& out = *env.out;

    out << "Function menu entries, by text or control name:\n";
    std::size_t width = 0;
    // The first pass only measures the widest text, so the second pass can put the control names
    // in one column.
    for (const MenuEntry& e : MenuEntries())
        width = std::max(width, TextWidth(context.text(e.textKey)));
    for (const MenuEntry& e : MenuEntries()) {
        const std::string text = context.text(e.textKey);
        out << "  " << Padded(text, width) << "  " << e.name;
        const std::optional<NamedFunction> byText = FunctionOfText(text, context);
        if (byText && byText->menuId != e.id) {
            out << "  (the text gives " << FindMenuEntry(byText->menuId)->name << ")";
        }
        out << "\n";
    }

    out << "Keyboard combinations: Ctrl, Shift, Alt, Win, then up to two keys, joined by \"+\"\n"
           "(Ctrl+Shift+A). The keys (a name that a menu entry has as well, by its code):\n";
    // Each item is appended as " item,", so items start two spaces in. A line is printed before an
    // item would push it past 100 characters.
    std::string line = " ";
    for (const KeyName& k : KeyNames(context)) {
        std::string item(k.name);
        if (k.code) item += " (" + FormatCode(*k.code) + ")";
        // The +2 counts the space and the comma that come with the item.
        if (line.size() + item.size() + 2 > 100) {
            out << line << "\n";
            line = " ";
        }
        line += " " + item + ",";
    }
    // Drops the trailing comma. A line that still holds only its leading space is left as it is.
    if (line.size() > 1) line.pop_back();
    out << line << "\n";
    out << "Device macros: by their names, as '" << kName << " keys' shows them.\n"
        << "Any code: 8 hexadecimal digits (01010000 = left button).\n";
    out.flush();
    return kExitOk;
}

// combo-option N on|off: values = {N, 1 for on}.
int CheckComboOption(Command& c, Messages& m) {
    if (c.args.size() != 2) return m.Usage("combo-option needs N (1..8) and on or off");
    // The state is parsed before the number. WordArgument gives the index in {"on", "off"}, so
    // index 0 means on and is stored as 1.
    const std::optional<std::size_t> state = WordArgument(m, "the state", c.args[1], {"on", "off"});
    if (!state) return kExitUsage;
    long n = 0;
    if (const int code = NumberArgument(m, "option", c.args[0], 1, 8, n)) return code;
    c.values = {n, *state == 0 ? 1 : 0};
    return kExitOk;
}

// The text a key page label shows for a button of this kind.
std::string KindText(Session& s, ButtonKind kind) {
    std::string_view key;
    switch (kind) {
        case ButtonKind::Middle:
            key = "Str212";
            break;
        case ButtonKind::Back:
            key = "Str213";
            break;
        case ButtonKind::Forward:
            key = "Str214";
            break;
        case ButtonKind::CpiCycle:
            key = "Str221";
            break;
        case ButtonKind::CpiUp:
            key = "Str222";
            break;
        case ButtonKind::CpiDown:
            key = "Str223";
            break;
        case ButtonKind::GunKey:
            return "gun key (a fire macro)";
        default:
            return "matching";
    }
    // The listed kinds show their first-language text in quotes. A gun key gets a fixed
    // description, and any other kind reads "matching".
    return "\"" + s.host().FirstLanguageText(key) + "\"";
}

int RunComboOption(Session& s, const Command& c) {
    const int option = static_cast<int>(c.values[0]);
    const bool on = c.values[1] == 1;
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    KeyEditor& keys = s.Keys();
    const int profile = CurrentProfile(s.image());
    // Keeping the state before the click lets the report name every option the click changed, not
    // only the one asked for.
    const ComboState before = keys.Combo();
    const auto state = [](bool v) { return v ? "on" : "off"; };
    const auto caption = [&](int n) {
        // Option n's caption is the language text "Str70" followed by n - 1, so option 3 reads
        // "Str702".
        return OneLine(s.host().FirstLanguageText("Str70" + std::to_string(n - 1)));
    };
    // Asking for the state the option already has sends nothing and exits successfully.
    if (before.OptionOn(option) == on) {
        s.Out() << "combo option " << option << " is " << state(on) << " already ("
                << caption(option) << ")" << std::endl;
        return kExitOk;
    }
    // The rules of the click, told before it is made.
    if (option == 8 && profile != 2) {
        // Option 8 is checked against the page's current profile, not against a profile given on
        // the command line.
        s.Error("combo option 8 is offered in profile 2 only; the current profile is " +
                std::to_string(profile) + "; nothing was sent");
        return kExitRuleRefused;
    }
    const ButtonKind needs = ComboOptionNeeds(option);
    bool found = false;
    // The needed kind of button only has to appear on one slot of the current profile.
    for (int k = 1; k <= kSlotsPerProfile; ++k) {
        if (keys.KindOf(s.image().SlotCode(profile, k)) == needs) found = true;
    }
    if (!found) {
        s.Error("combo option " + std::to_string(option) + " needs a " + KindText(s, needs) +
                " button in the current profile " + std::to_string(profile) + "; nothing was sent");
        return kExitRuleRefused;
    }
    const std::uint64_t failures = s.health().Failures();
    // A result that is not ok means the editor declined the toggle, so nothing was sent.
    const EditResult r = keys.ToggleComboOption(option, profile);
    if (!r.ok()) {
        s.Error("combo option " + std::to_string(option) + " cannot be switched " + state(on) +
                " now; nothing was sent");
        return kExitRuleRefused;
    }
    code = CheckSent(s, r, failures, "the combination option");
    if (code != kExitOk) return code;
    // The option, and the others the click switched with it.
    const ComboState after = keys.Combo();
    for (int n = 1; n <= 8; ++n) {
        // Prints the option that was asked for even if it is unchanged, plus every other option
        // whose state now differs from before.
        if (n != option && after.OptionOn(n) == before.OptionOn(n)) continue;
        s.Out() << "combo option " << n << " " << state(after.OptionOn(n)) << " (" << caption(n)
                << ")\n";
    }
    s.Out().flush();
    return kExitOk;
}

}  // namespace

// "functions" has no session runner. RunFunctions, given after its help text, takes the
// environment instead and never connects to the mouse.
std::vector<Verb> KeyVerbs() {
    return {
        {"keys", CheckKeys, RunKeys,
         R"(  keys [PROFILE]       the twelve buttons of profile 1, 2 or 3 (the current profile when none
                       is given), one line each: number, text as the key page shows it (first
                       language), code in 8 hexadecimal digits
)"},
        {"assign", CheckAssign, RunAssign,
         R"(  assign PROFILE BUTTON FUNCTION
                       give button 1..12 of profile 1..3 a new function and send it as the key
                       page's menu does (the three profile sections stored, the profile
                       reloaded). FUNCTION is 8 hexadecimal digits or a text as 'keys' prints
                       it: a menu entry's text ("DPI Up", "Fire Key1") or control name
                       ("Key_WWWForward"; where entries share a text, "Forward", the text gives
                       the first), a keyboard combination ("Ctrl+Shift+A"), a device macro's
                       name (menu entries and keys come first), or macro:NAME for the device
                       macro NAME. Profile 1 keeps a Left Key.
)"},
        {"functions", CheckNoArguments, nullptr,
         "  functions            list the texts assign takes: the menu entries, the key names\n",
         RunFunctions},
        {"combo-option", CheckComboOption, RunComboOption,
         R"(  combo-option N on|off
                       switch combination option N (1..8) of the key page on or off as a click
                       on it does in the current profile, with the options that go off with
                       it; asking for the state it has changes nothing. The profile must have
                       the button the option needs; option 8 is offered in profile 2 only
)"},
    };
}

}  // namespace tkmv::cli
