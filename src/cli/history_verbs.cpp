// tkmvctl's commands for the history of the mouse: the snapshots the program keeps on the host
// before every operation that replaces more than one field of the mouse's memory.
//
//   history               the snapshots of this mouse, newest first (number 1 = newest)
//   history show N        what differs between snapshot N and the mouse, in the user's words
//   history restore N     writes snapshot N back (whole image, restart, read)
//   undo                  restores the snapshot taken before the last overwrite
//
// A snapshot of another mouse (other USB IDs or identity numbers) is refused unless --force; a
// damaged or foreign file in the folder is skipped with a warning and never written to a mouse.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "cli/verbs.h"
#include "history/history_store.h"
#include "keys/code_text.h"
#include "keys/image_code_text.h"
#include "pages/page_editors.h"
#include "settings/light_editor.h"

namespace tkmv::cli {

namespace {

// c.values: {number (0 for undo), force (0/1)}.
int CheckHistory(Command& c, Messages& m) {
    // Everything but --force, in order; --force may stand anywhere among the arguments and may be
    // repeated.
    std::vector<std::string> args;
    bool force = false;
    for (const std::string& a : c.args) {
        if (a == "--force") {
            force = true;
        } else {
            args.push_back(a);
        }
    }
    // undo stores number 0, so RunHistory can tell it apart from the listing (-1) and from show or
    // restore (1 and up).
    if (c.name == "undo") {
        if (!args.empty()) return m.Usage("undo takes no arguments but --force");
        c.values = {0, force ? 1 : 0};
        return kExitOk;
    }
    // Bare history is the listing, marked by number -1; --force has nothing to restore there, so
    // it is refused.
    if (args.empty()) {
        if (force) return m.Usage("history: --force goes with restore");
        c.values = {-1, 0};
        return kExitOk;
    }
    // The subcommand is compared in lower case, so "Show" and "RESTORE" are taken as well.
    args[0] = Lower(args[0]);
    // Both an unknown subcommand and a wrong count of arguments land here, with a spelling
    // suggestion drawn from the two subcommands.
    if ((args[0] != "show" && args[0] != "restore") || args.size() != 2) {
        return m.Usage("history takes nothing, show N or restore N [--force]" +
                       DidYouMean(args[0], {"show", "restore"}));
    }
    // Writes the lower-case spelling back into c.args, so that RunHistory's test c.args[0] ==
    // "show" matches whatever case the user typed.
    for (std::string& a : c.args) {
        if (SameName(a, args[0])) a = args[0];
    }
    // show only reads, so a --force with it is a usage error rather than being ignored.
    if (args[0] == "show" && force) return m.Usage("history show takes no --force");
    // The bound is kKeepSnapshots; whether N lies within the snapshots this mouse actually has is
    // only checked in RunHistory.
    const std::optional<int> n = ParseIndex(args[1], static_cast<int>(kKeepSnapshots));
    if (!n) {
        // Tells a number beyond the range ("out of range") from text that is no whole number ("not
        // a number").
        const std::string range = " (1.." + std::to_string(kKeepSnapshots) + ", 1 = the newest)";
        return m.Usage("snapshot \"" + args[1] + "\" is " +
                       (ParseWholeNumber(args[1]) ? "out of range" : "not a number") + range);
    }
    // c.values becomes {N, force}, read back as values[0] and values[1] by RunHistory.
    c.values = {*n, force ? 1 : 0};
    return kExitOk;
}

// The snapshots of every mouse (warnings for the files that were skipped).
HistoryListing Listing(Session& s) {
    // The store lists the snapshots of every mouse; each file it skipped comes back as a warning
    // text, shown as a note before the result.
    HistoryListing all = HistoryStore().List();
    for (const std::string& w : all.warnings) s.messages().Note("warning: " + w);
    return all;
}

// Keeps the entries whose identity equals id, in the listing's order, so number 1 of this mouse is
// its first entry there.
std::vector<HistoryEntry> OfMouse(const HistoryListing& all, const MouseIdentity& id) {
    std::vector<HistoryEntry> mine;
    for (const HistoryEntry& e : all.entries) {
        if (e.snapshot.identity == id) mine.push_back(e);
    }
    return mine;
}

// The image of a snapshot as the pages see one.
ConfigImage ImageOf(const ImageBytes& bytes) {
    // Puts the saved bytes in the transfer buffer and copies each listed area out of it, so the
    // image's accessors (SlotCode, CPISteps and so on) read the snapshot.
    ConfigImage image;
    image.TransferBuffer() = bytes;
    for (Area a : {kSectionsRun, kReservedBlock, kIdentityBlock, kDeviceMacroArea, kPatchHeader,
                   kPatchArea, kFireMacroArea}) {
        image.CopyFromTransferBuffer(a);
    }
    return image;
}

// What an image holds, in the words of the pages: one (name, value) line each.
std::vector<std::pair<std::string, std::string>> Describe(Session& s, const ConfigImage& image) {
    // Lines compared by name in Show: a snapshot and the mouse give the same names in the same
    // order, except that the CPI level lines follow each image's own count of levels.
    std::vector<std::pair<std::string, std::string>> lines;
    // Key texts depend on the image's own macros, on the host's first-language texts and on
    // whether the link's memory is I2C.
    const CodeTextContext context = CodeTextContextOfImage(
        image, [&s](std::string_view key) { return s.host().FirstLanguageText(key); },
        MemoryKindOf(s.link()) == MemoryKind::I2c);
    // When CodeText has no words for a code, the code's raw text is shown instead, so no button
    // line is ever empty.
    const auto text = [&](const KeyCode& code) {
        const std::string t = CodeText(code, context).text;
        return t.empty() ? KeyCodeText(code) : t;
    };
    // One line per profile and button, named like "profile 2 button 3".
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int b = 1; b <= kSlotsPerProfile; ++b) {
            lines.emplace_back("profile " + std::to_string(p) + " button " + std::to_string(b),
                               text(image.SlotCode(p, b)));
        }
    }
    for (int n = 1; n <= kComboKeyCount; ++n) {
        lines.emplace_back("combination key " + std::to_string(n), text(image.ComboKey(n)));
    }
    // Only the levels in use get lines: an image with 3 levels gives "cpi level 1" to "cpi level
    // 3" and nothing more.
    const int levels = CpiLevelCountOf(image.CPISteps());
    lines.emplace_back("cpi levels", std::to_string(levels));
    for (int l = 1; l <= levels; ++l) {
        lines.emplace_back("cpi level " + std::to_string(l),
                           std::to_string(CpiValueOfIndex(image.CpiLevelIndex(l))));
    }
    // The report rate is shown in Hz, not as the stored field value.
    lines.emplace_back("report rate", std::to_string(ReportRateHz(image.RepRate())) + " Hz");
    const LightType type = LightTypeFromLedMode(image.LEDMode());
    const std::string effect = EffectName(type, image.BreMode());
    // An effect without a name is written "none", so the line is never left open.
    lines.emplace_back("light", std::string(LightTypeText(type)) + ", effect " +
                                    (effect.empty() ? "none" : effect));
    for (int i = 1; i <= kBaseColourCount; ++i) {
        const Colour c = image.BaseColour(i);
        lines.emplace_back("light colour " + std::to_string(i),
                           Hex2(c.r) + Hex2(c.g) + Hex2(c.b));
    }
    lines.emplace_back("breathing", "lower " + std::to_string(image.Lower()) + ", upper " +
                                        std::to_string(image.Upper()) + ", lower time " +
                                        std::to_string(image.LowerTime()) + ", upper time " +
                                        std::to_string(image.UpperTime()) + ", step " +
                                        std::to_string(image.StepTime()));
    // Device macro names are joined with ", ", or the line reads "none" when the context has no
    // device macros.
    std::string macros;
    for (const DeviceMacroName& m : context.deviceMacros) {
        macros += (macros.empty() ? "" : ", ") + m.name;
    }
    lines.emplace_back("device macros", macros.empty() ? "none" : macros);
    return lines;
}

// A snapshot as a document's object.
Json SnapshotJson(const HistoryEntry& e, int number) {
    // The number is left out when it is 0 or below.
    Json j;
    if (number > 0) j["number"] = number;
    // Both the local time text for reading and the raw microseconds are given.
    j["time"] = LocalTimeText(e.snapshot.timeMicros);
    j["time_micros"] = e.snapshot.timeMicros;
    j["operation"] = e.snapshot.operation;
    return j;
}

// Compares the mouse's held image with snapshot number N: first by described lines, then by raw
// bytes per area for what those lines do not name.
int Show(Session& s, const Command& c, const HistoryEntry& e, int number) {
    const ConfigImage snapshot = ImageOf(e.snapshot.image);
    const auto mouse = Describe(s, s.image());
    // Both descriptions go through the same Session, so key texts and macro names use the same
    // host language.
    const auto kept = Describe(s, snapshot);
    // (name, the mouse's value, the snapshot's value)
    std::vector<std::array<std::string, 3>> differences;
    // Both lists name the same things in the same order, but for the CPI levels of a count
    // that differs: compare by name.
    for (const auto& [name, value] : kept) {
        // Names missing on the mouse's side show "-"; for example a snapshot with 4 CPI levels
        // against a mouse with 3 gives "cpi level 4: the mouse has -, the snapshot ...".
        const auto it = std::find_if(mouse.begin(), mouse.end(), [&name = name](const auto& line) {
            return line.first == name;
        });
        const std::string now = it == mouse.end() ? "-" : it->second;
        if (now != value) differences.push_back({name, now, value});
    }
    // The second pass catches names only the mouse has, such as a fifth CPI level the snapshot
    // lacks, with "-" for the snapshot's value.
    for (const auto& [name, value] : mouse) {
        const bool inKept = std::any_of(kept.begin(), kept.end(), [&name = name](const auto& line) {
            return line.first == name;
        });
        if (!inKept) differences.push_back({name, value, "-"});
    }
    // What the words above do not cover, by area: (name, bytes that differ).
    std::vector<std::pair<std::string, int>> areaBytes;
    // The byte counts compare the session's held image, not a fresh read, with the snapshot's
    // saved bytes.
    const ImageBytes held = s.image().HeldImage();
    // The patch header and patch area are counted together as one span from the header's offset
    // over both sizes, named "patch code".
    const struct {
        Area area;
        const char* name;
    } areas[] = {{kSectionsRun, "other settings"},
                 {kIdentityBlock, "identity and rapid-fire settings"},
                 {kDeviceMacroArea, "device macro memory"},
                 {{kPatchHeader.offset, kPatchHeader.size + kPatchArea.size}, "patch code"},
                 {kFireMacroArea, "fire macro memory"}};
    for (const auto& a : areas) {
        int bytes = 0;
        for (std::size_t i = a.area.offset; i < a.area.end(); ++i) {
            if (held[i] != e.snapshot.image[i]) ++bytes;
        }
        if (bytes == 0) continue;
        // Bytes in the sections run are reported as "other settings" only when no named line
        // differs, so a change already named is not also counted as unnamed bytes.
        if (a.area.offset == kSectionsRun.offset && !differences.empty()) continue;
        areaBytes.emplace_back(a.name, bytes);
    }
    // "same" is true only when there are neither named differences nor differing areas.
    if (c.AsJson()) {
        Json named = Json::array();
        for (const auto& d : differences) {
            named.push_back({{"name", d[0]}, {"mouse", d[1]}, {"snapshot", d[2]}});
        }
        Json unnamed = Json::array();
        for (const auto& [name, bytes] : areaBytes) {
            unnamed.push_back({{"area", name}, {"bytes", bytes}});
        }
        c.Emit({{"snapshot", SnapshotJson(e, number)},
                {"same", differences.empty() && areaBytes.empty()},
                {"differences", named},
                {"areas", unnamed}});
        return kExitOk;
    }
    // Text output: a heading with the snapshot's time and operation, one line per difference, then
    // one per area.
    std::ostream& out = s.Out();
    out << "snapshot of " << LocalTimeText(e.snapshot.timeMicros) << ", before \""
        << e.snapshot.operation << "\"\n";
    for (const auto& d : differences) {
        out << d[0] << ": the mouse has " << d[1] << ", the snapshot " << d[2] << "\n";
    }
    for (const auto& [name, bytes] : areaBytes) {
        // Singular for a single byte: "1 byte differs", otherwise "N bytes differ".
        out << name << ": " << bytes << (bytes == 1 ? " byte differs" : " bytes differ") << "\n";
    }
    if (differences.empty() && areaBytes.empty()) {
        out << "the mouse holds what the snapshot holds\n";
    }
    out.flush();
    return kExitOk;
}

// Writes the snapshot's whole image back, restarts the mouse and checks the read-back against the
// snapshot byte for byte.
int Restore(Session& s, const HistoryEntry& e, bool force, const std::string& words) {
    const MouseIdentity id = s.Identity();
    // A snapshot of another identity is refused with exit 8 before any connection for storing, so
    // nothing is sent.
    if (!(e.snapshot.identity == id) && !force) {
        s.Error("the snapshot is of another mouse (" + IdentityText(e.snapshot.identity) +
                "; this one: " + IdentityText(id) + "); nothing was written (--force writes it)");
        return kExitRuleRefused;
    }
    int code = kExitOk;
    // ConnectForStore clears the refused flag and the last read, so CheckStored judges only what
    // happens after this write.
    if (!ConnectForStore(s, code)) return code;
    // words labels the operation: "Undo ..." or "Restore snapshot of ...".
    const ImageStoreResult r = s.Shown(s.transfer().RestoreImage(e.snapshot.image, words));
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    // The empty area {0, 0} skips nothing, so all bytes must match the snapshot.
    code = CheckStored(s, r, e.snapshot.image, {0, 0});
    if (code == kExitOk) {
        s.Out() << "restored the snapshot of " << LocalTimeText(e.snapshot.timeMicros)
                << " (before \"" << e.snapshot.operation
                << "\"); the mouse restarted and was read back" << std::endl;
    }
    return code;
}

// Shared runner of history and undo: c.values[0] selects undo (0), the listing (-1) or snapshot N,
// and c.name separates undo from history.
int RunHistory(Session& s, const Command& c) {
    int code = kExitOk;
    // Only a failed connection stops here; a refused but open mouse still lists, shows and
    // restores.
    if (s.Connect(code) == Session::Connection::Failed) return code;
    const int number = static_cast<int>(c.values[0]);
    const bool force = c.values[1] != 0;
    // The listing of every mouse is kept for undo, which takes the newest entry of any mouse; the
    // other subcommands use only this mouse's.
    const HistoryListing all = Listing(s);
    const std::vector<HistoryEntry> mine = OfMouse(all, s.Identity());

    if (c.name == "undo") {
        // The newest snapshot, of any mouse: the one taken before the last overwrite. Another
        // mouse's is refused by Restore unless --force.
        if (all.entries.empty()) {
            // An empty history counts as a refusal by rule, exit 8, not as an error of the device.
            s.Error("there is nothing to undo: the history of the mouse is empty");
            return kExitRuleRefused;
        }
        const HistoryEntry& last = all.entries.front();
        return Restore(s, last, force, "Undo \"" + last.snapshot.operation + "\"");
    }
    // JSON listing: the mouse's identity text and its snapshots numbered from 1 in listing order.
    if (number < 0 && c.AsJson()) {
        Json snapshots = Json::array();
        for (std::size_t i = 0; i < mine.size(); ++i) {
            snapshots.push_back(SnapshotJson(mine[i], static_cast<int>(i) + 1));
        }
        c.Emit({{"mouse", IdentityText(s.Identity())}, {"snapshots", snapshots}});
        return kExitOk;
    }
    if (number < 0) {
        if (mine.empty()) {
            s.Out() << "no snapshots of this mouse (" << IdentityText(s.Identity()) << ")"
                    << std::endl;
            return kExitOk;
        }
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            // Right-aligns the number in three columns ("1" becomes "  1", "12" becomes " 12");
            // the min keeps the subtraction from going below zero for longer numbers.
            s.Out() << std::string(3 - std::min<std::size_t>(3, n.size()), ' ') << n << "  "
                    << LocalTimeText(mine[i].snapshot.timeMicros) << "  "
                    << mine[i].snapshot.operation << "\n";
        }
        s.Out().flush();
        return kExitOk;
    }
    // N was checked only against kKeepSnapshots; here it must also exist for this mouse, for
    // example asking 5 with 3 kept gives exit 7.
    if (static_cast<std::size_t>(number) > mine.size()) {
        s.Error("there is no snapshot " + std::to_string(number) + " of this mouse (" +
                std::to_string(mine.size()) + " kept)");
        return kExitOutOfRange;
    }
    const HistoryEntry& e = mine[static_cast<std::size_t>(number - 1)];
    // c.args[0] is "show" only for show, since CheckHistory lowered it and show cannot carry
    // --force; anything else is restore.
    if (c.args[0] == "show") return Show(s, c, e, number);
    return Restore(s, e, force, "Restore snapshot of " + LocalTimeText(e.snapshot.timeMicros));
}

}  // namespace

// Both verbs share CheckHistory and RunHistory and are told apart by the command name.
std::vector<Verb> HistoryVerbs() {
    return {
        {"history", CheckHistory, RunHistory,
         R"(  history              the snapshots of this mouse kept before every overwrite (number,
                       time, operation; 1 = the newest)
  history show N       what differs between snapshot N and the mouse
  history restore N [--force]
                       write snapshot N back into the mouse (whole image, restart, read);
                       another mouse's needs --force
)"},
        {"undo", CheckHistory, RunHistory,
         "  undo [--force]       restore the snapshot taken before the last overwrite\n"},
    };
}

}  // namespace tkmv::cli
