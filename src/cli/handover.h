#pragma once

// One owner of the mouse: while the program (window or background) runs and holds the mouse, a
// tkmvctl command is not run on a connection of its own (the program's next write would send
// its older image over the change) but handed to the program over the command channel. The
// program runs it on its own session, through the same verb tables and the editors its window
// shows, and answers with what the command printed and its exit code.

#include <optional>
#include <string>
#include <vector>

#include "cli/tkmvctl.h"
#include "desktop/channel_message.h"

namespace tkmv::cli {

struct Options;
class Messages;

// tkmvctl's side, for a command that needs the mouse (or a batch): when a program listens on
// env.channel, hands it the command line (a script read from standard input with it, and the
// current folder), prints its answer and returns its exit code. Nothing when tkmvctl runs the
// command itself: no program runs, the command names a mouse the program does not hold (a
// virtual mouse without a file is always tkmvctl's own), or `watch`.
std::optional<int> HandOver(const std::vector<std::string>& args, const Options& o,
                            Environment& env, Messages& m);

// The program's side: runs a request handed over on `shared` as tkmvctl runs a command line, in
// the request's folder. A request that names a mouse the program does not hold is answered with
// desktop::kExitNotHeld and runs nothing.
desktop::Answer RunHandedCommand(const desktop::Request& request, SharedSession& shared,
                                 Clock& clock);

}  // namespace tkmv::cli
