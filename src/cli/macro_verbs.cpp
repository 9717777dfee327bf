// tkmvctl's commands for macros: the PC macro library (no mouse needed) and the mouse's macro
// memory. Each calls the library or device macro editor as the macro page does.

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "cli/verbs.h"
#include "files/host_file.h"
#include "keys/keyboard_keys.h"
#include "macros/library_editor.h"

namespace tkmv::cli {

namespace {

// Gives the display name of a HID usage, or "Usage " plus its hex form when UsageName has none, so
// that no key in a macro's lines is printed without a name; it is handed to MacroLines::Text by
// both forms of library show.
std::string KeyNameOfUsage(std::uint8_t usage) {
    const std::string_view name = UsageName(usage);
    return name.empty() ? "Usage " + Hex2(usage) : std::string(name);
}

// The library file and its editor, loaded; false (and the exit code) when it cannot be used.
bool OpenLibrary(const std::string& file, Messages& m, std::unique_ptr<MacroLibraryEditor>& out,
                 int& code) {
    // An empty file name means the default library path. The editor is made before Load runs, so
    // `out` holds an editor even when the load fails; callers must use only the returned bool and
    // `code`.
    out = std::make_unique<MacroLibraryEditor>(file.empty() ? DefaultLibraryPath()
                                                            : std::filesystem::path(file));
    // Load reports a problem as a non-empty string; an empty one means the library is ready.
    if (std::string error = out->Load(); !error.empty()) {
        m.Error(error);
        code = kExitBadFile;
        return false;
    }
    return true;
}

// The exit code of an editor's result; refusals are told on the error stream.
int MacroExit(Messages& m, const MacroResult& r, int refusedCode = kExitRuleRefused) {
    // Done exits kExitOk. Ignored always exits kExitRuleRefused, whatever `refusedCode` is.
    // Refused exits kExitBadFile on a file failure; otherwise it exits `refusedCode` only when the
    // result has no message key. For example, an import refused with a message key exits
    // kExitRuleRefused, and without one it exits kExitBadFile.
    switch (r.outcome) {
        case MacroResult::Outcome::Done:
            return kExitOk;
        case MacroResult::Outcome::Ignored:
            m.Error("nothing was changed");
            return kExitRuleRefused;
        case MacroResult::Outcome::Refused:
            m.Error(r.message);
            if (r.fileFailure) return kExitBadFile;
            return r.messageKey.empty() ? refusedCode : kExitRuleRefused;
    }
    // Reached only if the outcome holds a value outside the three enumerators handled above.
    return kExitOk;
}

// Converts library or device names to UTF-8 for DidYouMean suggestions and for comparing names
// when looking for a case twin.
std::vector<std::string> NamesOf(const std::vector<std::u16string>& names) {
    std::vector<std::string> out;
    for (const std::u16string& n : names) out.push_back(Utf16ToUtf8(n));
    return out;
}

// library [OPERATION ARGUMENTS...]: list when no operation is given.
int CheckLibrary(Command& c, Messages& m) {
    // Maps each operation to the number of arguments that follow it. Because std::map keeps its
    // keys sorted, the list offered for an unknown operation comes out in alphabetical order.
    static const std::map<std::string, std::size_t> kArgs{
        {"list", 0}, {"new", 1},    {"rename", 2}, {"delete", 1},     {"show", 1},
        {"set", 2},  {"import", 1}, {"export", 2}, {"export-all", 1}, {"import-all", 1}};
    // The operation is lowercased in place, so RunLibrary compares only against lowercase words.
    if (!c.args.empty()) c.args[0] = Lower(c.args[0]);
    const auto verb = kArgs.find(c.args.empty() ? "list" : c.args[0]);
    if (verb == kArgs.end()) {
        std::vector<std::string> known;
        for (const auto& [name, count] : kArgs) known.push_back(name);
        return m.Usage("library: unknown operation \"" + c.args[0] + "\"" +
                       DidYouMean(c.args[0], known));
    }
    // A bare `library` skips the count check and means list. `library rename A` has two words
    // where three are needed, so it gets the usage message.
    if (!c.args.empty() && c.args.size() != verb->second + 1)
        return m.Usage("library " + verb->first + " takes " + std::to_string(verb->second) +
                       " argument(s)");
    return kExitOk;
}

// Depends on CheckLibrary having lowercased the operation and checked its argument count, so
// args[1] and args[2] exist for every operation that reaches them. It opens only the library file
// and never the mouse.
int RunLibrary(const Command& c, Environment& env, Messages& m) {
    const std::vector<std::string>& args = c.args;
    std::unique_ptr<MacroLibraryEditor> lib;
    int code = kExitOk;
    if (!OpenLibrary(c.library, m, lib, code)) return code;
    std::ostream& out = *env.out;
    const std::string verb = args.empty() ? "list" : args[0];
    // Find returns a negative slot for an unknown name. The error, with a suggestion taken from
    // the library's names, is told here, and the caller turns the negative slot into kExitUsage.
    const auto slotOf = [&](const std::string& name) {
        const int slot = lib->Find(Utf8ToUtf16(name));
        if (slot < 0) {
            m.Error("no macro named \"" + name + "\" in the library" +
                    DidYouMean(name, NamesOf(lib->Names())));
        }
        return slot;
    };
    // A change of the library: its result, and one line saying what changed.
    const auto changed = [&](const MacroResult& r, const std::string& line,
                             int refusedCode = kExitRuleRefused) {
        // The summary line is written only when the change succeeded; on any other outcome
        // MacroExit has already told the reason.
        const int code = MacroExit(m, r, refusedCode);
        if (code == kExitOk) out << line << std::endl;
        return code;
    };
    if (verb == "list" && c.AsJson()) {
        Json names = Json::array();
        for (const std::u16string& name : lib->Names()) names.push_back(Utf16ToUtf8(name));
        c.Emit({{"macros", names}});
        return kExitOk;
    }
    if (verb == "list") {
        for (const std::u16string& name : lib->Names()) out << Utf16ToUtf8(name) << "\n";
        return kExitOk;
    }
    // Names are matched without regard to case: a second name that differs from one in use only
    // in case could not be told apart.
    const auto caseTwin = [&](const std::string& name, int except) {
        const std::vector<std::string> names = NamesOf(lib->Names());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (static_cast<int>(i) == except || names[i] == name || !SameName(names[i], name))
                continue;
            m.RuleRefused("the library has a macro \"" + names[i] +
                          "\" already (names are matched without regard to case)");
            return true;
        }
        return false;
    };
    if (verb == "new") {
        // -1 excludes no slot, since a new name may clash with any existing one.
        if (caseTwin(args[1], -1)) return kExitRuleRefused;
        return changed(lib->New(Utf8ToUtf16(args[1])), "added \"" + args[1] + "\" to the library");
    }
    // The import and export-all operations take a file rather than a macro name, so they run
    // before the slot lookup. A refusal without a message key exits kExitBadFile.
    if (verb == "import") {
        return changed(lib->ImportOne(args[1]), "added the macro of " + args[1] + " to the library",
                       kExitBadFile);
    }
    if (verb == "import-all") {
        return changed(lib->ImportAll(args[1]), "replaced the library by " + args[1],
                       kExitBadFile);
    }
    if (verb == "export-all") {
        return changed(lib->ExportAll(args[1]), "wrote the library to " + args[1], kExitBadFile);
    }
    // Every operation from here on names an existing macro in args[1].
    const int slot = slotOf(args[1]);
    if (slot < 0) return kExitUsage;
    // The name is taken as the library holds it, not as typed, for the messages that follow.
    const std::string name = Utf16ToUtf8(lib->Names()[static_cast<std::size_t>(slot)]);
    if (verb == "rename") {
        // Passing the macro's own slot lets a rename change only the case of its name.
        if (caseTwin(args[2], slot)) return kExitRuleRefused;
        return changed(lib->Rename(slot, Utf8ToUtf16(args[2])),
                       "renamed \"" + name + "\" to \"" + args[2] + "\"");
    }
    if (verb == "delete") return changed(lib->Delete(slot), "deleted \"" + name + "\"");
    if (verb == "show" && c.AsJson()) {
        const std::string text = lib->Lines(slot).Text(KeyNameOfUsage);
        Json lines = Json::array();
        // Splits the text at each '\n'. A trailing newline adds no empty last element, because the
        // loop ends when `start` reaches the size; an empty line between two newlines does become
        // an empty string. For example, "10\n0 50\n" becomes ["10", "0 50"].
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        c.Emit({{"name", Utf16ToUtf8(lib->Names()[static_cast<std::size_t>(slot)])},
                {"lines", lines}});
        return kExitOk;
    }
    if (verb == "show") {
        out << lib->Lines(slot).Text(KeyNameOfUsage);
        return kExitOk;
    }
    if (verb == "export") {
        return changed(lib->ExportOne(slot, args[2]), "wrote \"" + name + "\" to " + args[2],
                       kExitBadFile);
    }
    // set NAME LINES-FILE: the lines of one macro are a few KiB at most.
    std::vector<std::uint8_t> bytes;
    // The read is bounded by kMaxMacroLinesFile. A larger or unreadable file exits kExitBadFile
    // before any parsing, and the library is left unchanged.
    if (const HostFileStatus read = ReadHostFile(args[2], kMaxMacroLinesFile, bytes); !read.ok()) {
        m.Error("cannot read the macro's lines: " + read.message);
        return kExitBadFile;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    // ParseText fills `error` on failure, and the library is not touched then.
    const std::optional<MacroLines> lines = MacroLines::ParseText(text, &error);
    if (!lines) {
        m.Error(args[2] + ": " + error);
        return kExitBadFile;
    }
    return changed(lib->SetLines(slot, *lines),
                   "set the events of \"" + name + "\" from " + args[2]);
}

// Lists the mouse's macros after a successful connection; Connect has already set the exit code
// when it is refused. Numbers are shown from 1, as mac.slot + 1.
int RunMacros(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    if (c.AsJson()) {
        Json macros = Json::array();
        for (const DeviceMacro& mac : s.DeviceMacros().List()) {
            macros.push_back({{"number", mac.slot + 1},
                              {"code", MacroKeyCodeText(mac.address)},
                              {"bytes", mac.RecordLength()},
                              {"name", Utf16ToUtf8(mac.Name())}});
        }
        c.Emit({{"macros", macros}});
        return kExitOk;
    }
    for (const DeviceMacro& mac : s.DeviceMacros().List()) {
        s.Out() << mac.slot + 1 << "  " << MacroKeyCodeText(mac.address) << "  "
                << mac.RecordLength() << " bytes  " << Utf16ToUtf8(mac.Name()) << std::endl;
    }
    return kExitOk;
}

// Accepts exactly an operation and one argument, after lowercasing the operation. A suggestion is
// added only when there is a first word to compare.
int CheckMacro(Command& c, Messages& m) {
    auto& a = c.args;
    if (!a.empty()) a[0] = Lower(a[0]);
    const std::vector<std::string> known{"add", "delete", "export", "import"};
    if (a.size() != 2 || std::find(known.begin(), known.end(), a[0]) == known.end()) {
        return m.Usage("macro needs add NAME, delete NAME, export FILE or import FILE" +
                       (a.empty() ? std::string() : DidYouMean(a[0], known)));
    }
    return kExitOk;
}

// For add, the library is opened and the named record copied out before the mouse is connected. A
// missing library or unknown name therefore fails without opening the device. `record` is set only
// for add.
int RunMacro(Session& s, const Command& c) {
    const std::vector<std::string>& args = c.args;
    int code = kExitOk;
    const std::string& verb = args[0];
    std::unique_ptr<MacroLibraryEditor> lib;
    std::optional<LibraryRecord> record;
    if (verb == "add") {
        if (!OpenLibrary(c.library, s.messages(), lib, code)) return code;
        const int slot = lib->Find(Utf8ToUtf16(args[1]));
        if (slot < 0) {
            s.Error("no macro named \"" + args[1] + "\" in the library" +
                    DidYouMean(args[1], NamesOf(lib->Names())));
            return kExitUsage;
        }
        record = lib->Library().Slot(static_cast<std::size_t>(slot));
    }
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    DeviceMacroEditor& macros = s.DeviceMacros();
    // Records the session's failure count before any device work, so I/O failures during this
    // command can be detected afterwards.
    const std::uint64_t before = s.health().Failures();
    MacroResult r;
    std::string line;
    if (verb == "add") {
        r = macros.Add(*record);
        line = "added the library macro \"" + Utf16ToUtf8(record->Name()) + "\" to the mouse";
    } else if (verb == "delete") {
        // One walk over the device list collects every name for the suggestion and picks out the
        // display name of the slot Find returned.
        const int slot = macros.Find(Utf8ToUtf16(args[1]));
        std::vector<std::string> names;
        std::string name;
        for (const DeviceMacro& mac : macros.List()) {
            names.push_back(Utf16ToUtf8(mac.Name()));
            if (static_cast<int>(mac.slot) == slot) name = names.back();
        }
        if (slot < 0) {
            s.Error("the mouse holds no macro named \"" + args[1] + "\"" +
                    DidYouMean(args[1], names));
            return kExitUsage;
        }
        r = macros.Delete(slot);
        line = "deleted the device macro \"" + name + "\"";
    } else if (verb == "export") {
        // Export only reads the mouse's memory, so it returns before the sent-and-failure check
        // that the writing operations need.
        code = MacroExit(s.messages(), macros.ExportArea(args[1]), kExitBadFile);
        if (code == kExitOk) s.Out() << "wrote the mouse's macro memory to " << args[1] << std::endl;
        return code;
    } else {
        r = macros.ImportArea(args[1]);
        line = "imported the macro memory of " + args[1] + " into the mouse";
    }
    // Refusals without a message key exit kExitBadFile, as for a file the editor could not use.
    if ((code = MacroExit(s.messages(), r, kExitBadFile)) != kExitOk) return code;
    // After MarkSent, the write counts only if LastSent holds and no device failure was added
    // since `before`; either sign of failure exits kExitDeviceIo.
    s.MarkSent();
    if (!macros.LastSent() || s.health().Failures() != before) {
        s.Error("the mouse did not take the macro memory (device I/O failure)");
        return kExitDeviceIo;
    }
    s.Out() << line << std::endl;
    return kExitOk;
}

}  // namespace

// The library entry gives nullptr where the others give a session runner, and puts RunLibrary
// after its help text. RunLibrary takes the Environment rather than a Session, so it runs without
// a mouse.
std::vector<Verb> MacroVerbs() {
    return {
        {"library", CheckLibrary, nullptr,
         R"(  library [list]       the names of the PC macro library (no mouse needed)
  library new NAME | rename OLD NEW | delete NAME
                       change the library list (names of at most 8 characters; a name in use,
                       in any case, is refused)
  library show NAME    the macro's lines: a delay-mode header ("10" record, "01"+ms default,
                       "00" none), then one event a line: "0 MS" delay, "1 KEY CODE:82UU" /
                       "2 KEY CODE:02UU" key press/release (UU = HID usage), "1 Ctrl CODE:8101"
                       modifier, "1 LeftKey CODE:00A1" button, "3 04XXYY" move, "7 FDNN"
                       repeat start, "8 FC" repeat end
  library set NAME LINES-FILE
                       replace the macro's events by the lines of LINES-FILE (as show prints
                       them; # begins a comment); more than 256 bytes is refused
  library import FILE | import-all FILE
                       add a single-macro file (272 bytes) / replace the library by a library
                       file (27200 bytes); a short, foreign or duplicate file changes nothing
  library export NAME FILE | export-all FILE
                       write one macro (272 bytes) / the whole library (27200 bytes)
)",
         RunLibrary},
        {"macros", CheckNoArguments, RunMacros,
         "  macros               the mouse's macro list: number, code, record length, name\n"},
        {"macro", CheckMacro, RunMacro,
         R"(  macro add NAME       copy the library macro NAME into the mouse (15 macros, 512 bytes)
  macro delete NAME    remove a device macro; buttons of later macros follow them, buttons of
                       the removed one become Key Off (all three profiles)
  macro export FILE | import FILE
                       the mouse's macro memory as a 512-byte file; a shorter or foreign file
                       changes nothing
)"},
    };
}

}  // namespace tkmv::cli
