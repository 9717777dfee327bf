#pragma once

// Commands of one page, each in its own file: a name, the check of its arguments before the
// mouse is opened, the run on a session, and its lines of --help. tkmvctl.cpp lists the pages'
// tables in PageVerbs(); a batch runs them like every other command.

#include <functional>
#include <string>
#include <vector>

#include "cli/cli_session.h"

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
};

// The pages' tables, each in its own file.
std::vector<Verb> CpiVerbs();      // cpi, rate, rotation
std::vector<Verb> LightVerbs();    // light
std::vector<Verb> PointerVerbs();  // pointer (the desktop's pointer settings)
std::vector<Verb> FireVerbs();     // fire, recoil, gunkeys
std::vector<Verb> HistoryVerbs();  // history, undo

// Connects for an operation that may also repair a refused mouse (a whole-image store).
bool ConnectForStore(Session& s, int& code);
// After a whole-image store: did it go through, did the mouse come back, and does it hold
// `expected` (outside `skip`)? Returns the exit code.
int CheckStored(Session& s, const ImageStoreResult& r, const ImageBytes& expected, Area skip);

// Every page's commands, in the order --help lists them.
const std::vector<Verb>& PageVerbs();

// The pages' editors of a run (made on first use, shown again after every read), shared by the
// pages' commands and `set`.
CpiEditor& CpiEditorOf(Session& s);
LightEditor& LightEditorOf(Session& s);
RapidFireEditor& RapidFireEditorOf(Session& s);
// `light type`: the light page's type change, which ends in the factory image for the type;
// the mouse restarts and is read again. The exit code.
int ChangeLightType(Session& s, LightType type);

}  // namespace tkmv::cli
