/*
 * Turns one command line into an exit code. Run decides whether output is gathered into a JSON
 * document. RunLine parses the options, answers help and version, and refuses a bad command before
 * any mouse is opened; it then runs the command alone, hands it to a running program, or opens a
 * Session and runs it there. Commands are found by name in one table built once from the
 * per-subsystem tables, and each Verb's check runs before its run or runAlone. `batch` checks
 * every script line first, opens a session only if some command needs one, and stops at the first
 * failure.
 */
#include "cli/tkmvctl.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "cli/cli_session.h"
#include "cli/handover.h"
#include "cli/script.h"
#include "cli/verbs.h"
#include "cli/words.h"
#include "files/host_file.h"

namespace tkmv::cli {

namespace {

// Consumes leading options up to the first argument that does not start with '-'. That argument
// becomes the command, lowered, and everything after it becomes the command's arguments without
// being parsed as options here. Example: {"--json", "SET", "dpi", "800"} gives json, command "set"
// and args {"dpi", "800"}. An empty argument is not an option, so it ends the options and becomes
// an empty command. Returns false with `code` set after telling why.
bool ParseOptions(const std::vector<std::string>& args, Options& o, Messages& m, int& code) {
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--virtual") {
            o.useVirtual = true;
        } else if (a.rfind("--virtual=", 0) == 0) {
            o.useVirtual = true;
            // 10 is the length of "--virtual="; an empty remainder is refused rather than read as
            // the plain --virtual.
            o.virtualFile = a.substr(10);
            if (o.virtualFile.empty()) {
                code = m.Usage("--virtual= needs a file name");
                return false;
            }
        } else if (a == "--trace") {
            if (i + 1 >= args.size()) {
                code = m.Usage("--trace needs a file name");
                return false;
            }
            // The value is the next argument, taken by advancing i so the loop does not read it
            // again as an option.
            o.trace = args[++i];
            if (o.trace->empty()) {
                code = m.Usage("--trace needs a file name");
                return false;
            }
        } else if (a.rfind("--trace=", 0) == 0) {
            // 8 is the length of "--trace=".
            o.trace = a.substr(8);
            if (o.trace->empty()) {
                code = m.Usage("--trace= needs a file name");
                return false;
            }
        } else if (a == "--library") {
            if (i + 1 >= args.size()) {
                code = m.Usage("--library needs a file name");
                return false;
            }
            // --library takes its next argument as it stands, without the emptiness check the
            // trace forms make.
            o.library = args[++i];
        } else if (a.rfind("--library=", 0) == 0) {
            o.library = a.substr(10);
        } else if (!a.empty() && a[0] == '-') {
            code = m.Usage("unknown option " + a);
            return false;
        } else {
            break;
        }
    }
    // i reaches args.size() when every argument was an option; the command then stays empty and is
    // refused later, unless help or version were asked.
    if (i < args.size()) {
        o.command = Lower(args[i]);
        o.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    }
    return true;
}

// Checks a command's words (the command, then its arguments) before the mouse is opened; returns
// kExitOk, or the exit code after telling why.
int CheckCommand(const std::vector<std::string>& words, bool inBatch, Messages& m, Command& c) {
    // `words` must hold at least the command, since front() is read; both callers pass the command
    // first. A verb's check may also store parsed values in c.
    c.name = Lower(words.front());
    c.args.assign(words.begin() + 1, words.end());
    if (inBatch) {
        if (c.name.rfind('-', 0) == 0) {
            return m.Usage("options go before 'batch' on the command line, not into its script");
        }
        if (c.name == "watch" || c.name == "batch" || c.name == "help") {
            return m.Usage(c.name + " cannot run in a batch");
        }
    }
    const Verb* verb = FindVerb(c.name);
    if (!verb) {
        return m.Usage("unknown command \"" + c.name + "\"" + DidYouMean(c.name, CommandNames()));
    }
    return verb->check(c, m);
}

// A checked command that needs neither the mouse nor the system's HID interfaces.
bool RunsWithoutSession(const Command& c) {
    // FindVerb is dereferenced without a null check, so this must only see a command that passed
    // CheckCommand, which has already found its verb.
    return FindVerb(c.name)->runAlone != nullptr;
}

int RunWithoutSession(const Command& c, Environment& env, Messages& m) {
    return FindVerb(c.name)->runAlone(c, env, m);
}

// The words a snapshot taken before a command's store is named by. Empty where the store names
// itself (the resets, file loads, the factory restore, patch code, restores of the history).
std::string OperationWords(const Command& c) {
    // A missing argument reads as an empty string, so a short command still gets words: "macro
    // add" with no name gives "Add device macro ".
    const auto arg = [&](std::size_t i) { return i < c.args.size() ? c.args[i] : std::string(); };
    if (c.name == "assign") return "Assign profile " + arg(0) + " button " + arg(1);
    if (c.name == "combo-option") return "Combination option " + arg(0) + " " + arg(1);
    if (c.name == "macro" && arg(0) == "add") return "Add device macro " + arg(1);
    if (c.name == "macro" && arg(0) == "delete") return "Delete device macro " + arg(1);
    if (c.name == "macro" && arg(0) == "import") return "Import device macros from " + arg(1);
    if (c.name == "recoil" && arg(0) == "confirm") return "Confirm recoil macro";
    if (c.name == "recoil" && arg(0) == "import") return "Import recoil area file " + arg(1);
    // These commands are named by their own command line: "set dpi 800" gives "tkmvctl set dpi
    // 800".
    if (c.name == "set" || c.name == "identity" || c.name == "usb-id" || c.name == "usb-string" ||
        c.name == "fire" || c.name == "cpi" || c.name == "light" || c.name == "rate") {
        std::string words = "tkmvctl " + c.name;
        for (const std::string& a : c.args) words += " " + a;
        return words;
    }
    return {};
}

int RunCommand(Session& s, const Command& c) {
    // The image before the command changes it: what a snapshot taken before its store keeps.
    ImageTransfer::Operation operation(s.transfer(), OperationWords(c));
    return FindVerb(c.name)->run(s, c);
}

// `batch SCRIPT`: every line is checked first, then the commands run one after another on one
// session; the first that fails ends the batch with its exit code.
int RunBatch(const Options& o, Environment& env, Messages& m) {
    if (o.args.size() != 1)
        return m.Usage("batch needs a SCRIPT (a file, or - for standard input)");
    const std::string& name = o.args[0];
    // The whole script is read first, within its limits, through the host-file library for a
    // file (a folder, FIFO or device is refused without waiting).
    std::optional<std::string> script;
    std::string why;
    if (name == "-") {
        // With no input stream the script stays empty and `why` stays empty, so the message below
        // carries no reason.
        script = env.in ? ReadScriptStream(*env.in, &why) : std::nullopt;
    } else {
        std::vector<std::uint8_t> bytes;
        const HostFileStatus read = ReadHostFile(name, kMaxScriptSize, bytes);
        if (read.ok()) script = std::string(bytes.begin(), bytes.end());
        // `why` is filled even when the read succeeds; it is only shown if the script or its lines
        // cannot be used.
        why = read.error == HostFileError::TooLarge
                  ? "the script is larger than " + std::to_string(kMaxScriptSize) + " bytes"
                  : read.message;
    }
    const std::optional<std::vector<std::string>> lines =
        script ? ScriptLines(*script, &why) : std::nullopt;
    if (!lines) {
        m.Error("cannot read the script \"" + name + "\"" + (why.empty() ? "" : ": " + why));
        return kExitBadFile;
    }
    std::vector<std::pair<int, Command>> commands;
    // Lines are numbered from 1 as in the file; SetLine makes each message name the script line it
    // concerns.
    for (int line = 1; line <= static_cast<int>(lines->size()); ++line) {
        const std::string& text = (*lines)[static_cast<std::size_t>(line - 1)];
        m.SetLine(line);
        std::string error;
        const std::optional<std::vector<std::string>> words = SplitScriptLine(text, &error);
        if (!words) return m.Usage(error);
        // A line that splits into no words is skipped but still counted, so later line numbers
        // stay true to the file.
        if (words->empty()) continue;
        Command c;
        if (const int code = CheckCommand(*words, true, m, c); code != kExitOk) return code;
        // The --library given on the command line applies to every command of the script.
        c.library = o.library;
        commands.emplace_back(line, std::move(c));
    }
    // Reset so that messages from opening the session name no script line.
    m.SetLine(0);

    std::unique_ptr<Session> session;
    // The session is opened once, before the first command, and only if some command needs the
    // mouse. A script of standalone commands never opens it, and a mouse that cannot be opened
    // fails the batch before any command has run.
    const bool needsSession = std::any_of(commands.begin(), commands.end(), [](const auto& c) {
        return !RunsWithoutSession(c.second);
    });
    if (needsSession) {
        session = std::make_unique<Session>(env, m);
        int code = kExitOk;
        if (!session->Open(o, code)) return code;
    }
    for (const auto& [line, c] : commands) {
        m.SetLine(line);
        // The error count before the command: if it fails without reporting anything, a generic
        // line naming the command and its code is added.
        const long errors = m.Count();
        const int code =
            RunsWithoutSession(c) ? RunWithoutSession(c, env, m) : RunCommand(*session, c);
        if (code == kExitOk) continue;
        if (m.Count() == errors)
            m.Error(c.name + " failed (exit code " + std::to_string(code) + ")");
        m.SetLine(0);
        // With a session, Finish receives the failing code; without one, the code is returned as
        // it is.
        return session ? session->Finish(code) : code;
    }
    m.SetLine(0);
    return session ? session->Finish(kExitOk) : kExitOk;
}

}  // namespace

// Built on the first call and kept; the order of the tables is the order --help lists them in.
const std::vector<Verb>& PageVerbs() {
    static const std::vector<Verb> verbs = [] {
        std::vector<Verb> all;
        for (std::vector<Verb> (*page)() :
             {CpiVerbs, LightVerbs, PointerVerbs, FireVerbs, HistoryVerbs, TextProfileVerbs}) {
            std::vector<Verb> verbs = page();
            all.insert(all.end(), verbs.begin(), verbs.end());
        }
        return all;
    }();
    return verbs;
}

// Adds the device, image, key, macro and engineer tables first, then PageVerbs(), then watch, then
// desktop.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = [] {
        std::vector<Verb> all;
        for (std::vector<Verb> (*table)() :
             {DeviceVerbs, ImageVerbs, KeyVerbs, MacroVerbs, EngineerVerbs}) {
            std::vector<Verb> verbs = table();
            all.insert(all.end(), verbs.begin(), verbs.end());
        }
        all.insert(all.end(), PageVerbs().begin(), PageVerbs().end());
        const std::vector<Verb> watch = WatchVerbs();
        all.insert(all.end(), watch.begin(), watch.end());
        const std::vector<Verb> desktop = DesktopVerbs();
        all.insert(all.end(), desktop.begin(), desktop.end());
        return all;
    }();
    return verbs;
}

// A linear search with exact comparison, so callers lower the name first. If two tables shared a
// name, the earlier one in AllVerbs() would win.
const Verb* FindVerb(const std::string& name) {
    for (const Verb& v : AllVerbs()) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

namespace {

// One command line, its messages told through `m` and its output written to env.out.
int RunLine(const std::vector<std::string>& args, Environment& env, Messages& m, Reply& reply,
            Command& c) {
    Options o;
    int code = kExitOk;
    // Options must come before the command; ParseOptions stops at the command word.
    if (!ParseOptions(args, o, m, code)) return code;
    // --json may also follow the command's words.
    const auto json = std::remove(o.args.begin(), o.args.end(), std::string("--json"));
    o.json = o.json || json != o.args.end();
    o.args.erase(json, o.args.end());
    // help [COMMAND], COMMAND --help: one command's help, or all of it.
    const bool askedHelp = std::find(o.args.begin(), o.args.end(), "--help") != o.args.end() ||
                           std::find(o.args.begin(), o.args.end(), "-h") != o.args.end();
    // "help" alone or a bare --help gives the full text; "help X" or "X --help" gives X's help.
    // Example: {"set", "-h"} leaves o.command "set" and shows its help. "--help" stays in o.args,
    // but this branch returns before the args are used.
    if (o.help || o.command == "help" || askedHelp) {
        std::string name = o.command == "help" ? "" : o.command;
        if (o.command == "help" && !o.args.empty()) {
            if (o.args.size() > 1) return m.Usage("help takes one COMMAND");
            name = Lower(o.args[0]);
        }
        if (name.empty()) {
            *env.out << HelpText();
        } else if (const std::optional<std::string> help = CommandHelp(name)) {
            *env.out << *help;
        } else {
            return m.Usage("no command \"" + name + "\"" + DidYouMean(name, CommandNames()));
        }
        env.out->flush();
        return kExitOk;
    }
    // Handled before the command check, so --version needs no command.
    if (o.version) {
        if (o.json) {
            c.name = "version";
            c.reply = &reply;
            // Under JSON, the version goes out through the reply as the "version" command's
            // document.
            c.Emit(Json{{"program", kName}, {"program_version", TKMV_VERSION}});
        } else {
            *env.out << kName << ' ' << TKMV_VERSION << std::endl;
        }
        return kExitOk;
    }
    if (o.command.empty()) return m.Usage("no command given");
    if (o.json && (o.command == "batch" || o.command == "watch")) {
        return m.Usage("--json does not go with " + o.command +
                       " (it prints one document for one command)");
    }
    if (o.command == "batch") {
        // While the program holds the mouse, it runs the script.
        if (const std::optional<int> handed = HandOver(args, o, env, m)) return *handed;
        return RunBatch(o, env, m);
    }

    // Everything that can be refused without the mouse is refused before it is opened.
    std::vector<std::string> words{o.command};
    words.insert(words.end(), o.args.begin(), o.args.end());
    // Checked before any handover, so a bad command is refused locally and never reaches a running
    // program.
    code = CheckCommand(words, false, m, c);
    if (code != kExitOk) return code;
    c.library = o.library;
    c.reply = &reply;
    // Standalone commands are never handed over and never open the mouse.
    if (RunsWithoutSession(c)) return RunWithoutSession(c, env, m);
    if (const std::optional<int> handed = HandOver(args, o, env, m)) return *handed;

    Session s(env, m);
    if (!s.Open(o, code)) return code;
    // Finish receives the verb's exit code and returns the final one.
    return s.Finish(RunCommand(s, c));
}

}  // namespace

int Run(const std::vector<std::string>& args, Environment& env) {
    // Under --json the command's lines are kept: they become its document's "result" when it
    // makes no document of its own.
    const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
    Messages m(*env.err, json);
    Reply reply(json);
    Command c;
    if (!json) return RunLine(args, env, m, reply, c);
    std::ostringstream printed;
    // A copy of the environment whose output goes to a string, so the printed lines can be put
    // into the document.
    Environment quiet = env;
    quiet.out = &printed;
    const int code = RunLine(args, quiet, m, reply, c);
    // c.name is set once CheckCommand or the version branch ran. It stays empty for help and for a
    // line refused before its command was named; what was printed is then passed through as it
    // stands.
    if (!c.name.empty()) {
        reply.Write(*env.out, c.name, c.args, code, printed.str());
    } else {
        *env.out << printed.str();  // --help
    }
    env.out->flush();
    // The messages' JSON is written after the document, with the same exit code.
    m.WriteJson(code);
    return code;
}

}  // namespace tkmv::cli
