// tkmvctl's commands for rapid fire, recoil macros and gun keys. They call the editors the
// advanced, recoil and engineer pages use, so each sends what the window sends.

#include <sstream>

#include "cli/verbs.h"
#include "fire/gun_key_list.h"
#include "fire/rapid_fire.h"
#include "fire/recoil_editor.h"
#include "keys/key_code.h"
#include "macros/name_field.h"
#include "skin/org_options.h"

namespace tkmv::cli {

namespace {

// Every fire verb reaches the rapid-fire editor through RapidFireEditorOf, so the editor and its
// refresh hook are set up in one place.
RapidFireEditor& RapidFire(Session& s) {
    return RapidFireEditorOf(s);
}

// s.Keys() is called first so the key editor exists before the recoil editor is prepared.
RecoilEditor& Recoil(Session& s) {
    // The gun-key rule asks the key editor, with the user's gun-key list when there is one.
    s.Keys();
    // The setup lambda ties Refresh to the session's image-shown event, so the editor follows any
    // newly shown image.
    return s.Prepared<RecoilEditor>(s.pages().Recoil(), [&s](RecoilEditor& e) {
        s.OnImageShown([&e] { e.Refresh(); });
    });
}

// Each pass calls ChoosePreset, because Stages() reads the chosen preset. The editor is left on
// the last preset, and callers that care restore their own choice. Codes are cut to their first
// six characters.
void PrintPresets(Session& s, RecoilEditor& recoil, bool stages) {
    for (int p = 1; p <= kWeaponPresetCount; ++p) {
        recoil.ChoosePreset(p);
        s.Out() << "preset " << p << ": " << recoil.PresetName(p) << " (code "
                << FormatCode(recoil.PresetCode(p)).substr(0, 6) << ")\n";
        if (!stages) continue;
        int n = 1;
        for (const RecoilStageView& v : recoil.Stages()) {
            s.Out() << "  stage " << n++ << " (macro " << v.macro << "): count " << v.count
                    << ", x " << v.x << ", y " << v.y << ", delay " << v.delay << " ms, offset "
                    << v.xOffset << "/" << v.yOffset << ", colour " << ColourText(v.colour) << "\n";
        }
    }
}

// The weapon presets as a document's array, with their stages when `stages`.
Json PresetsJson(RecoilEditor& recoil, bool stages) {
    // Fills the same fields as PrintPresets. This also leaves the editor on the last preset, so
    // callers save Preset() beforehand and choose it again afterwards.
    Json presets = Json::array();
    for (int p = 1; p <= kWeaponPresetCount; ++p) {
        recoil.ChoosePreset(p);
        Json preset{{"preset", p},
                    {"name", recoil.PresetName(p)},
                    {"code", FormatCode(recoil.PresetCode(p)).substr(0, 6)}};
        if (stages) {
            Json list = Json::array();
            int n = 1;
            for (const RecoilStageView& v : recoil.Stages()) {
                list.push_back({{"stage", n++},
                                {"macro", v.macro},
                                {"count", v.count},
                                {"x", v.x},
                                {"y", v.y},
                                {"delay_ms", v.delay},
                                {"x_offset", v.xOffset},
                                {"y_offset", v.yOffset},
                                {"colour", JsonColour(v.colour)}});
            }
            preset["stages"] = list;
        }
        presets.push_back(preset);
    }
    return presets;
}

// Maps any connection result other than Accepted to the exit code that Connect reported, so each
// verb can return it unchanged.
int Connected(Session& s) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    return kExitOk;
}

// A write counts as failed if the editor reports it unsent or if the health failure counter moved
// during it. For example, before=3 and Failures()=4 gives kExitDeviceIo even when sent is true.
// MarkSent runs first, so the attempt is recorded either way.
int Sent(Session& s, bool sent, std::uint64_t before, const std::string& what) {
    s.MarkSent();
    if (!sent || s.health().Failures() != before) {
        s.Error("the mouse did not take " + what + " (device I/O failure)");
        return kExitDeviceIo;
    }
    return kExitOk;
}

// ---- fire

int CheckFire(Command& c, Messages& m) {
    // No arguments means the listing. Otherwise the first word must be key, followed by three or
    // four more words.
    if (c.args.empty()) return kExitOk;
    if (!SameName(c.args[0], "key") || (c.args.size() != 4 && c.args.size() != 5)) {
        return m.Usage("fire takes nothing, or key N COUNT INTERVAL [hold|nohold]" +
                       (SameName(c.args[0], "key") ? std::string()
                                                   : DidYouMean(c.args[0], {"key"})));
    }
    // Stores the canonical spelling, since SameName accepted any case.
    c.args[0] = "key";
    long hold = -1;
    if (c.args.size() == 5) {
        const std::optional<std::size_t> said =
            WordArgument(m, "the last word", c.args[4], {"hold", "nohold"});
        if (!said) return kExitUsage;
        // WordArgument returns the index of the word in the list. Index 0 (hold) gives 1 and index
        // 1 (nohold) gives 0; -1 stays for "not said".
        hold = *said == 0 ? 1 : 0;
    }
    long n = 0, count = 0, interval = 0;
    if (const int code = NumberArgument(m, "fire key", c.args[1], 1, kFireKeyCount, n))
        return code;
    if (const int code = NumberArgument(m, "count", c.args[2], 1, 15, count)) return code;
    if (const int code = NumberArgument(m, "interval (ms)", c.args[3], 1, 4094, interval))
        return code;
    // values holds {key, count, interval, hold}, where hold is -1, 0 or 1; RunFire relies on this
    // order.
    c.values = {n, count, interval, hold};
    return kExitOk;
}

int RunFire(Session& s, const Command& c) {
    if (const int code = Connected(s); code != kExitOk) return code;
    RapidFireEditor& fire = RapidFire(s);
    // The JSON listing includes the presets. The recoil preset is saved and restored around
    // PresetsJson, which moves it.
    if (c.values.empty() && c.AsJson()) {
        Json keys = Json::array();
        for (int n = 1; n <= kFireKeyCount; ++n) {
            // Defs is indexed from 0 while keys are numbered from 1.
            const FireKeyDef& d = fire.Defs()[static_cast<std::size_t>(n - 1)];
            keys.push_back({{"key", n},
                            {"count", d.repeat},
                            {"interval_ms", d.interval},
                            {"hold", fire.EngineerHold(n)}});
        }
        RecoilEditor& recoil = Recoil(s);
        const int chosen = recoil.Preset();
        c.Emit({{"fire_keys", keys}, {"presets", PresetsJson(recoil, false)}});
        recoil.ChoosePreset(chosen);
        return kExitOk;
    }
    if (c.values.empty()) {
        for (int n = 1; n <= kFireKeyCount; ++n) {
            const FireKeyDef& d = fire.Defs()[static_cast<std::size_t>(n - 1)];
            // As the engineer page's box: hold when a button of any profile holds.
            s.Out() << "Fire Key" << n << ": count " << d.repeat << ", interval " << d.interval
                    << " ms, " << (fire.EngineerHold(n) ? "hold" : "nohold") << "\n";
        }
        // PrintPresets leaves the recoil editor on the last preset.
        PrintPresets(s, Recoil(s), false);
        return kExitOk;
    }
    const int n = static_cast<int>(c.values[0]);
    // Copies the current definition, so fields the command does not set keep their values.
    FireKeyDef d = fire.Defs()[static_cast<std::size_t>(n - 1)];
    d.repeat = static_cast<int>(c.values[1]);
    d.interval = static_cast<int>(c.values[2]);
    // Without hold or nohold every button keeps its own hold flag.
    const bool holdSaid = c.values[3] >= 0;
    if (holdSaid) d.hold = c.values[3] == 1;
    const std::uint64_t before = s.health().Failures();
    const bool sent =
        fire.Apply(n, d, holdSaid ? RapidFireEditor::Hold::Set : RapidFireEditor::Hold::Keep);
    // Called right after Apply and before the result is checked, so the session learns of the
    // change even when the write failed.
    s.ImageChangedBeneathKeys();
    if (const int code = Sent(s, sent, before, "Fire Key" + std::to_string(n)); code != kExitOk)
        return code;
    // Reads Defs again after Apply, so the printed values are those the editor now holds.
    const FireKeyDef& now = fire.Defs()[static_cast<std::size_t>(n - 1)];
    s.Out() << "Fire Key" << n << ": count " << now.repeat << ", interval " << now.interval
            << " ms, " << (fire.EngineerHold(n) ? "hold" : "nohold") << std::endl;
    return kExitOk;
}

// ---- recoil

// A weapon preset by number (1..7) or name, without regard to case.
int PresetArgument(Messages& m, const std::string& text, long& preset) {
    // Anything that parses as a whole number is taken as a number and checked against
    // 1..kWeaponPresetCount, never as a name.
    if (ParseWholeNumber(text)) {
        return NumberArgument(m, "preset", text, 1, kWeaponPresetCount, preset);
    }
    // The names the recoil page shows (first language).
    static const Languages languages = Languages::LoadBuiltIn();
    std::vector<std::string> names;
    // The names follow FirePresets() order, so a name's index plus one is its preset number.
    for (const FirePreset& p : FirePresets()) names.push_back(languages.LanguageText(1, p.textKey));
    const std::optional<std::size_t> i = FindName(names, text);
    if (!i) {
        return m.Usage("no weapon preset \"" + text + "\"" + DidYouMean(text, names) +
                       " ('" + std::string(kName) + " recoil' lists them)");
    }
    // For example, a name found at index 2 gives preset 3.
    preset = static_cast<long>(*i) + 1;
    return kExitOk;
}

int CheckRecoil(Command& c, Messages& m) {
    if (c.args.empty()) return kExitOk;
    // The operation word is lowercased in place, so RunRecoil can compare it exactly.
    c.args[0] = Lower(c.args[0]);
    const std::string& op = c.args[0];
    if (op == "set") {
        if (c.args.size() != 7) return m.Usage("recoil set needs PRESET STAGE COUNT X Y DELAY");
        long p = 0, st = 0;
        if (const int code = PresetArgument(m, c.args[1], p)) return code;
        // The stage limit depends on the preset: it is the number of macros that preset has.
        const auto stages = static_cast<long>(PresetMacros(static_cast<int>(p)).size());
        if (const int code = NumberArgument(m, "stage", c.args[2], 1, stages, st)) return code;
        long count = 0, x = 0, y = 0, delay = 0;
        if (const int code = NumberArgument(m, "count", c.args[3], 0, 255, count)) return code;
        if (const int code = NumberArgument(m, "x", c.args[4], -128, 127, x)) return code;
        if (const int code = NumberArgument(m, "y", c.args[5], -128, 127, y)) return code;
        if (const int code = NumberArgument(m, "delay", c.args[6], 0, 65535, delay)) return code;
        // values holds {preset, stage, count, x, y, delay} for RunRecoil's set branch.
        c.values = {p, st, count, x, y, delay};
        return kExitOk;
    }
    if (op == "confirm") {
        if (c.args.size() < 2 || c.args.size() > 4) {
            return m.Usage("recoil confirm needs PRESET [BUTTON] [keepleft]");
        }
        long p = 0;
        if (const int code = PresetArgument(m, c.args[1], p)) return code;
        long button = 0, keepLeft = 0;
        // keepleft may stand anywhere after the preset. Only one number is allowed: a second one
        // finds button already nonzero and is refused.
        for (std::size_t i = 2; i < c.args.size(); ++i) {
            if (SameName(c.args[i], "keepleft")) {
                keepLeft = 1;
                continue;
            }
            if (button != 0 || !ParseWholeNumber(c.args[i])) {
                return m.Usage("recoil confirm takes PRESET, then a BUTTON (1..12 of the game "
                               "profile) and keepleft, not \"" + c.args[i] + "\"");
            }
            if (const int code = NumberArgument(m, "button", c.args[i], 1, kSlotsPerProfile, button))
                return code;
        }
        // A button of 0 means none; RunRecoil turns it into an empty optional.
        c.values = {p, button, keepLeft};
        return kExitOk;
    }
    // Import and export only need a path. The file itself is checked when the command runs.
    if (op == "import" || op == "export") {
        if (c.args.size() != 2) return m.Usage("recoil " + op + " needs FILE");
        return kExitOk;
    }
    return m.Usage("recoil: unknown operation \"" + c.args[0] + "\" (set, confirm, import, export)" +
                   DidYouMean(c.args[0], {"set", "confirm", "import", "export"}));
}

int RunRecoil(Session& s, const Command& c) {
    if (const int code = Connected(s); code != kExitOk) return code;
    RecoilEditor& recoil = Recoil(s);
    // The current preset is remembered so the listing can put it back after walking all presets.
    const int chosen = recoil.Preset();
    if (c.args.empty()) {
        if (c.AsJson()) {
            c.Emit({{"presets", PresetsJson(recoil, true)}});
        } else {
            PrintPresets(s, recoil, true);
        }
        recoil.ChoosePreset(chosen);
        return kExitOk;
    }
    const std::string& op = c.args[0];
    if (op == "set") {
        const int stage = static_cast<int>(c.values[1]);
        // Choosing the preset first matters, because the Edit calls act on the chosen preset's
        // stages.
        recoil.ChoosePreset(static_cast<int>(c.values[0]));
        recoil.EditCount(stage, std::to_string(c.values[2]));
        // EditX and EditY return the value the editor kept. Comparing them with the request shows
        // whether an offset pushed the step back inside -128..127.
        const std::string x = recoil.EditX(stage, std::to_string(c.values[3]));
        const std::string y = recoil.EditY(stage, std::to_string(c.values[4]));
        recoil.EditDelay(stage, std::to_string(c.values[5]));
        if (x != std::to_string(c.values[3]) || y != std::to_string(c.values[4])) {
            s.messages().Note("the steps were held inside -128..127 with their offsets: x " + x +
                              ", y " + y);
        }
        // A set alone writes nothing; only a later confirm in the same session sends the edits.
        s.messages().Note("kept until 'recoil confirm' (in the same batch) writes it");
        s.Out() << "preset " << c.values[0] << " stage " << stage << ": count " << c.values[2]
                << ", x " << x << ", y " << y << ", delay " << c.values[5]
                << " ms (not sent yet)" << std::endl;
        return kExitOk;
    }
    if (op == "confirm") {
        recoil.ChoosePreset(static_cast<int>(c.values[0]));
        recoil.SetKeepLeftKey(c.values[2] == 1);
        const std::optional<int> button =
            c.values[1] > 0 ? std::optional<int>(static_cast<int>(c.values[1])) : std::nullopt;
        const std::uint64_t before = s.health().Failures();
        // Profile 2 is passed as a constant, matching the printed "profile 2" and the help text's
        // "game profile".
        const ConfirmResult r = recoil.Confirm(2, button);
        s.ImageChangedBeneathKeys();
        s.Out() << r.caption << " " << FormatCode(r.code)
                << (r.stored ? " on button " + std::to_string(*button) + " of profile 2" : "")
                << "\n";
        return Sent(s, r.sent, before, "the recoil macros");
    }
    if (op == "import") {
        const std::uint64_t before = s.health().Failures();
        // A failed import leaves the mouse untouched. A successful one is still checked against
        // the failure counter.
        if (const std::string error = recoil.ImportFile(c.args[1]); !error.empty()) {
            s.Error(error + "; nothing changed");
            return kExitBadFile;
        }
        if (const int code = Sent(s, true, before, "the recoil area"); code != kExitOk) return code;
        s.Out() << "imported the recoil area of " << c.args[1] << " into the mouse" << std::endl;
        return kExitOk;
    }
    // Export is the only operation left, since CheckRecoil accepts nothing else.
    if (const std::string error = recoil.ExportFile(c.args[1]); !error.empty()) {
        s.Error(error);
        return kExitBadFile;
    }
    s.Out() << "exported the recoil area to " << c.args[1] << std::endl;
    return kExitOk;
}

// ---- gunkeys

int CheckGunKeys(Command& c, Messages& m) {
    if (c.args.empty()) return kExitOk;
    c.args[0] = Lower(c.args[0]);
    const std::string& op = c.args[0];
    if (op == "add") {
        if (c.args.size() != 3 && c.args.size() != 4) {
            return m.Usage("gunkeys add needs START NUMBER [keepleft]");
        }
        // The optional fourth word may only be keepleft.
        if (c.args.size() == 4 && !WordArgument(m, "the last word", c.args[3], {"keepleft"})) {
            return kExitUsage;
        }
        long start = 0, number = 0;
        if (const int code = NumberArgument(m, "start", c.args[1], 1, kGunKeyListSize, start))
            return code;
        if (const int code = NumberArgument(m, "number", c.args[2], 1, kGunKeyListSize, number))
            return code;
        // Example: start 8 with number 4 reaches macro 11, which is past 10, so it is refused.
        if (start + number - 1 > kGunKeyListSize) {
            return m.OutOfRange("gunkeys add: " + std::to_string(number) + " macros from macro " +
                                std::to_string(start) + " run past the tenth");
        }
        // values holds {start (1-based), number, keepleft 0/1}.
        c.values = {start, number, c.args.size() == 4 ? 1 : 0};
        return kExitOk;
    }
    if (op == "delete") {
        if (c.args.size() != 2) return m.Usage("gunkeys delete needs N (1..10)");
        long n = 0;
        if (const int code = NumberArgument(m, "gun key", c.args[1], 1, kGunKeyListSize, n))
            return code;
        c.values = {n};
        return kExitOk;
    }
    if (op == "assign") {
        if (c.args.size() != 4) return m.Usage("gunkeys assign needs N PROFILE BUTTON");
        long n = 0, p = 0, b = 0;
        if (const int code = NumberArgument(m, "gun key", c.args[1], 1, kGunKeyListSize, n))
            return code;
        if (const int code = NumberArgument(m, "profile", c.args[2], 1, kProfileCount, p))
            return code;
        if (const int code = NumberArgument(m, "button", c.args[3], 1, kSlotsPerProfile, b))
            return code;
        c.values = {n, p, b};
        return kExitOk;
    }
    return m.Usage("gunkeys: unknown operation \"" + c.args[0] + "\" (add, delete, assign)" +
                   DidYouMean(c.args[0], {"add", "delete", "assign"}));
}

// Colour-mode codes show the low four bits of byte 1. Otherwise start is 0-based, so start 2 with
// number 3 prints "macros 3..5".
std::string Describe(const KeyCode& code) {
    const GunKeyEntry entry = GunKeyEntryOf(code);
    if (entry.colourMode) return "colour " + std::to_string(code[1] & 0x0F);
    std::ostringstream out;
    out << "macros " << entry.start + 1 << ".." << entry.start + entry.number
        << (entry.keepLeftKey ? ", keeps the left key" : "");
    return out.str();
}

int RunGunKeys(Session& s, const Command& c) {
    // Every gunkeys operation loads the list file first. Only assign also needs the mouse.
    GunKeyList list;
    const std::filesystem::path path = GunKeyListPath();
    if (const std::string error = list.Load(path); !error.empty()) {
        s.Error(error);
        return kExitBadFile;
    }
    const std::string op = c.args.empty() ? "" : c.args[0];
    if (op.empty() && c.AsJson()) {
        Json entries = Json::array();
        int n = 1;
        for (const std::string& name : list.Names()) {
            // Names and Entry are both numbered from 1 in the same order, so the entry behind the
            // n-th name is dereferenced.
            const KeyCode code = *list.Entry(n);
            const GunKeyEntry entry = GunKeyEntryOf(code);
            Json e{{"number", n++}, {"name", name}, {"code", FormatCode(code)}};
            if (entry.colourMode) {
                e["colour"] = code[1] & 0x0F;
            } else {
                e["first_macro"] = entry.start + 1;
                e["last_macro"] = entry.start + entry.number;
                e["keeps_left_key"] = entry.keepLeftKey;
            }
            entries.push_back(e);
        }
        c.Emit({{"file", path.string()}, {"present", list.Present()}, {"entries", entries}});
        return kExitOk;
    }
    if (op.empty()) {
        s.Out() << "# " << path.string() << (list.Present() ? "" : " (none)") << "\n";
        int n = 1;
        for (const std::string& name : list.Names()) {
            const KeyCode code = *list.Entry(n++);
            s.Out() << name << ": " << FormatCode(code) << " (" << Describe(code) << ")\n";
        }
        return kExitOk;
    }
    if (op == "assign") {
        if (const int code = Connected(s); code != kExitOk) return code;
        // Entry returns nothing for a number the list does not hold, for example after another run
        // deleted it.
        const std::optional<KeyCode> entry = list.Entry(static_cast<int>(c.values[0]));
        if (!entry) {
            s.Error("the gun-key list has no entry " + std::to_string(c.values[0]));
            return kExitRuleRefused;
        }
        KeyEditor& keys = s.Keys();
        // The key editor is given the freshly loaded entries, so its gun-key rule judges the code
        // against the current list.
        keys.Context().fireMacroFile = list.Entries();
        const std::uint64_t before = s.health().Failures();
        const EditResult r =
            keys.AssignCode(KeyTarget{KeyTarget::Kind::Engineer, static_cast<int>(c.values[1]),
                                      static_cast<int>(c.values[2])},
                            *entry);
        // A refusal by the editor's rules means nothing reached the mouse.
        if (r.outcome == EditResult::Outcome::Refused) {
            s.Error(r.message + "; nothing was sent");
            return kExitRuleRefused;
        }
        if (const int code = CheckSent(s, r, before, "the gun key"); code != kExitOk) return code;
        s.Out() << "profile " << c.values[1] << " button " << c.values[2] << " = "
                << list.Names()[static_cast<std::size_t>(c.values[0] - 1)] << " ("
                << FormatCode(*entry) << ")" << std::endl;
        return kExitOk;
    }
    // The change is made on the list as its file holds it then (another run may have changed
    // it meanwhile), under the file's lock.
    std::string refused;
    // Add or Remove is applied to the list Update hands in. refused records a rule refusal, kept
    // apart from a file error.
    const std::string error = list.Update(path, [&](GunKeyList& now) {
        if (op == "add") {
            GunKeyEntry entry;
            // Users give macro numbers from 1; the entry stores start from 0.
            entry.start = static_cast<int>(c.values[0]) - 1;
            entry.number = static_cast<int>(c.values[1]);
            entry.keepLeftKey = c.values[2] == 1;
            if (!now.Add(GunKeyCodeOf(entry)))
                refused = "the gun-key list holds ten entries already";
        } else if (!now.Remove(static_cast<int>(c.values[0]))) {
            refused = "the gun-key list has no entry " + std::to_string(c.values[0]);
        }
        // The callback's result tells Update whether the change was made.
        return refused.empty();
    });
    if (!error.empty()) {
        s.Error(error);
        return kExitBadFile;
    }
    if (!refused.empty()) {
        s.Error(refused);
        return kExitRuleRefused;
    }
    if (op == "add") {
        // The new gun key's number is taken as the size of the list's names, and its last macro is
        // start+number-1.
        s.Out() << "added gun key " << list.Names().size() << " (macros " << c.values[0] << ".."
                << c.values[0] + c.values[1] - 1 << (c.values[2] == 1 ? ", keeps the left key" : "")
                << ")" << std::endl;
    } else {
        s.Out() << "removed gun key " << c.values[0] << std::endl;
    }
    return kExitOk;
}

}  // namespace

// Refresh takes a profile numbered from 1 while image().Profile() counts from 0. The editor is
// refreshed once during setup and again on each image shown.
RapidFireEditor& RapidFireEditorOf(Session& s) {
    return s.Prepared<RapidFireEditor>(s.pages().RapidFire(), [&s](RapidFireEditor& e) {
        s.OnImageShown([&e, &s] { e.Refresh(s.image().Profile() + 1); });
        e.Refresh(s.image().Profile() + 1);
    });
}

// Each verb pairs a check function, which validates the words into c.values before any connection,
// with a run function and its help text.
std::vector<Verb> FireVerbs() {
    return {
        {"fire", CheckFire, RunFire,
         R"(  fire                 the three rapid-fire keys and the weapon presets
  fire key N COUNT INTERVAL [hold|nohold]
                       set rapid-fire key N (1..3): COUNT 1..15 shots every INTERVAL ms
                       (1..4094); its buttons follow
)"},
        {"recoil", CheckRecoil, RunRecoil,
         R"(  recoil               the weapon presets with their stages
  recoil set PRESET STAGE COUNT X Y DELAY
                       edit a stage of a preset (its number 1..7 or name); kept until
                       recoil confirm (use a batch)
  recoil confirm PRESET [BUTTON] [keepleft]
                       write the recoil macros; BUTTON (1..12 of the game profile) gets the
                       preset
  recoil import FILE   take a recoil area file (480 bytes) into the mouse
  recoil export FILE   write the recoil area file
)"},
        {"gunkeys", CheckGunKeys, RunGunKeys,
         R"(  gunkeys              the gun-key list (Fire Macro.bin in the data folder)
  gunkeys add START NUMBER [keepleft]
                       add a gun key running NUMBER macros from macro START
  gunkeys delete N     remove gun key N
  gunkeys assign N PROFILE BUTTON
                       give the button gun key N
)"},
    };
}

}  // namespace tkmv::cli
