/*
 * Lets one running program own the mouse: a tkmvctl command line is either sent to that program
 * over the command channel or run by tkmvctl itself, and the program side runs what it receives.
 * HandOver packs the arguments, the json flag, the current folder and a script read from standard
 * input into a Request, then either relays the program's answer or falls back to a local run.
 * RunHandedCommand runs a request inside the request's folder, using FolderChange, with string
 * streams in place of the terminal. SharedSession::Holds decides whether the mouse a command names
 * is the one the program holds; a kExitNotHeld answer sends the command back to tkmvctl.
 */
#include "cli/handover.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include "cli/cli_session.h"
#include "cli/script.h"
#include "desktop/command_channel.h"

namespace tkmv::cli {

// A real-mouse command matches any real-mouse session. A virtual one must name the same file. The
// first test, equivalent, catches one file reached through different paths or links. The second
// compares canonical path strings, for when equivalent reports an error.
bool SharedSession::Holds(bool useVirtual, const std::string& virtualFile) const {
    if (useVirtual != virtualMouse) return false;
    if (!useVirtual) return true;
    if (virtualFile.empty() || eepromFile.empty()) return false;
    std::error_code ec;
    const std::filesystem::path named =
        std::filesystem::weakly_canonical(std::filesystem::absolute(virtualFile, ec), ec);
    if (ec) return false;
    if (std::filesystem::equivalent(named, eepromFile, ec) && !ec) return true;
    ec.clear();
    const std::filesystem::path held = std::filesystem::weakly_canonical(eepromFile, ec);
    return !ec && named == held;
}

std::optional<int> HandOver(const std::vector<std::string>& args, const Options& o,
                            Environment& env, Messages& m) {
    // With no channel there is no program to ask. With a shared session this run already is inside
    // the program, so handing over again would loop.
    if (!env.channel || env.shared) return std::nullopt;
    // A virtual mouse without a file lives as long as this run: no program holds it. `watch`
    // only listens, and streams until it is stopped: it runs here.
    if (o.useVirtual && o.virtualFile.empty()) return std::nullopt;
    if (o.command == "watch") return std::nullopt;

    desktop::Request request;
    request.args = args;
    // Only a --json placed before the command word counts, so a --json among the command's own
    // arguments does not switch the answer to JSON.
    const auto command = std::find(args.begin(), args.end(), o.command);
    request.json = std::find(args.begin(), command, "--json") != command;
    std::error_code ec;
    request.workingDir = std::filesystem::current_path(ec).string();
    // Without a current folder no file the command names could be found by the program either.
    if (ec) return std::nullopt;
    // The program cannot read this process's standard input, so a `batch -` script is read here
    // and sent with the request.
    if (o.command == "batch" && o.args.size() == 1 && o.args[0] == "-") {
        std::string why;
        std::optional<std::string> script = env.in ? ReadScriptStream(*env.in, &why) : std::nullopt;
        if (!script) {
            m.Error("cannot read the script \"-\"" + (why.empty() ? "" : ": " + why));
            return kExitBadFile;
        }
        request.script = std::move(script);
    }

    const desktop::ClientResult r = desktop::SendCommand(*env.channel, request);
    switch (r.outcome) {
        // No program is listening: note why, if there is a reason, then fall through and run
        // locally.
        case desktop::ClientOutcome::NoProgram:
            if (!r.error.empty()) m.Note(r.error);
            break;
        case desktop::ClientOutcome::Failed:
            m.Error("the running program holds the mouse but did not take the command: " +
                    r.error);
            return kExitDeviceIo;
        case desktop::ClientOutcome::Answered:
            // kExitNotHeld means the program holds a different mouse and ran nothing, so tkmvctl
            // runs the command itself.
            if (r.answer.exitCode != kExitNotHeld) {
                *env.out << r.answer.out;
                env.out->flush();
                *env.err << r.answer.err;
                env.err->flush();
                return r.answer.exitCode;
            }
            break;
    }
    // tkmvctl runs it itself; a script already taken from standard input is run from memory.
    if (!request.script) return std::nullopt;
    std::istringstream script(*request.script);
    // The copy drops the channel so Run does not try to hand over again, and reads the
    // already-consumed standard input from memory.
    Environment alone = env;
    alone.channel.reset();
    alone.in = &script;
    return Run(args, alone);
}

namespace {

// The program's own folder, kept while a handed command runs in the caller's folder.
class FolderChange {
  public:
    // Opens the current folder first so the destructor can return to it. On any failure the reason
    // is left in error_ and the caller must not run the command.
    explicit FolderChange(const std::string& folder) {
        if (folder.empty() || folder.front() != '/') {
            error_ = "the working folder \"" + folder + "\" is not absolute";
            return;
        }
        here_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (here_ < 0) {
            error_ = std::string("the program cannot keep its own folder: ") + std::strerror(errno);
            return;
        }
        if (::chdir(folder.c_str()) != 0) {
            error_ = "cannot use the working folder \"" + folder + "\": " + std::strerror(errno);
        }
    }
    // Returns to the program's own folder even if the command threw. The chdir result is ignored
    // because a destructor has no way to report it.
    ~FolderChange() {
        if (here_ < 0) return;
        [[maybe_unused]] const int back = ::fchdir(here_);
        ::close(here_);
    }
    // Copying is deleted so that the saved descriptor is closed exactly once.
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;
    const std::string& Error() const { return error_; }

  private:
    int here_ = -1;
    std::string error_;
};

}  // namespace

desktop::Answer RunHandedCommand(const desktop::Request& request, SharedSession& shared,
                                 Clock& clock) {
    desktop::Answer answer;
    // The folder stays changed for the whole run, so relative file names in the command resolve
    // against the caller's folder.
    const FolderChange folder(request.workingDir);
    if (!folder.Error().empty()) {
        answer.err = std::string(kName) + ": " + folder.Error() + "\n";
        answer.exitCode = kExitUsage;
        return answer;
    }
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(request.script.value_or(std::string()));
    // `watch` streams until it is stopped: here it would end at once (tkmvctl runs it itself).
    static const std::atomic<bool> stopped{true};
    Environment env;
    env.out = &out;
    env.err = &err;
    env.in = &in;
    env.clock = &clock;
    // The factory yields no backend, so the command cannot open a device of its own and works only
    // through the shared session.
    env.systemBackend = [] { return std::unique_ptr<HidBackend>(); };
    env.stop = &stopped;
    env.shared = &shared;
    answer.exitCode = Run(request.args, env);
    // For a mouse not held, the output is dropped; tkmvctl will run the command itself and print
    // its own output.
    if (answer.exitCode == kExitNotHeld) return answer;
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

}  // namespace tkmv::cli
