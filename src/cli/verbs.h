#pragma once

// tkmvctl's commands, in tables per subsystem, each in its own file: a name, the check of its
// arguments before the mouse is opened, the run on a session, and its lines of --help.
// tkmvctl.cpp keeps the options, `batch` and the assembly of --help from these tables.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_session.h"
#include "cli/words.h"

namespace tkmv {
class CpiEditor;
class LightEditor;
class RapidFireEditor;
}  // namespace tkmv

namespace tkmv::cli {

struct Verb {
    std::string name;
    // Checks c.args; returns kExitOk, or the exit code after telling why (m.Usage(...) for a
    // bad command line). May keep what it parsed in c.values.
    std::function<int(Command& c, Messages& m)> check;
    // Runs the checked command on the session (connect first: s.Connect(code)).
    std::function<int(Session& s, const Command& c)> run;
    // The command's --help lines, each starting with two blanks and ending with a newline.
    std::string help;
    // Set (instead of `run`) for a command that needs neither the mouse nor the system's HID
    // interfaces: it runs without a session.
    std::function<int(const Command& c, Environment& env, Messages& m)> runAlone = nullptr;
};

// The commands of the mouse, its image and the key, macro and engineer pages, each table in its
// own file; --help lists them first, in this order.
std::vector<Verb> DeviceVerbs();    // list, info
std::vector<Verb> ImageVerbs();     // read, load, reset, get, set, fields
std::vector<Verb> KeyVerbs();       // keys, assign, functions, combo-option
std::vector<Verb> MacroVerbs();     // library, macros, macro
std::vector<Verb> EngineerVerbs();  // xdata, identity, usb-id, usb-string, patch, factory-reset
// watch, the mouse's status events (in device_verbs.cpp); --help lists it after the pages'.
std::vector<Verb> WatchVerbs();
// desktop, the program's settings on the desktop (in desktop_verbs.cpp); --help lists it last.
std::vector<Verb> DesktopVerbs();

// The pages' tables, each in its own file.
std::vector<Verb> CpiVerbs();      // cpi, rate, rotation
std::vector<Verb> LightVerbs();    // light
std::vector<Verb> PointerVerbs();  // pointer (the desktop's pointer settings)
std::vector<Verb> FireVerbs();     // fire, recoil, gunkeys
std::vector<Verb> HistoryVerbs();  // history, undo
std::vector<Verb> TextProfileVerbs();  // export, import, diff

// Every page's commands, in the order --help lists them.
const std::vector<Verb>& PageVerbs();
// Every command in the order --help lists them: the tables above, PageVerbs(), then watch.
const std::vector<Verb>& AllVerbs();
// The command of that name; nullptr when there is none.
const Verb* FindVerb(const std::string& name);
// Every command's name, batch and help included, in the order --help lists them.
std::vector<std::string> CommandNames();
// One command's --help lines under the title of its group; nothing for an unknown name.
std::optional<std::string> CommandHelp(const std::string& name);

// Checks of arguments that several commands share.
inline int CheckNoArguments(Command& c, Messages& m) {
    return c.args.empty() ? kExitOk : m.Usage(c.name + " takes no arguments");
}
inline int CheckOneFile(Command& c, Messages& m) {
    if (c.args.empty()) return m.Usage(c.name + " needs a FILE");
    if (c.args.size() > 1) {
        return m.Usage(c.name + " takes one FILE, not " + std::to_string(c.args.size()) +
                       " arguments");
    }
    return kExitOk;
}

// Connection for the whole-image stores (load, reset, factory-reset, restores of the history),
// which may also repair a refused mouse: a refused mouse is told that it gets a valid identity
// block again. False (and the exit code) when the mouse could not be opened.
bool ConnectForStore(Session& s, int& code);
// After a whole-image store: did it go through, did the mouse come back, and does it hold
// `expected` (outside `skip`)? The exit code.
int CheckStored(Session& s, const ImageStoreResult& r, const ImageBytes& expected, Area skip);

// The pages' editors of a run (made on first use, shown again after every read), shared by the
// pages' commands and `set`.
CpiEditor& CpiEditorOf(Session& s);
LightEditor& LightEditorOf(Session& s);
RapidFireEditor& RapidFireEditorOf(Session& s);
// `light type`: the light page's type change, which ends in the factory image for the type;
// the mouse restarts and is read again. The exit code.
int ChangeLightType(Session& s, LightType type);

}  // namespace tkmv::cli
