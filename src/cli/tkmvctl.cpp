#include "cli/tkmvctl.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "cli/cli_session.h"
#include "cli/handover.h"
#include "cli/script.h"
#include "cli/verbs.h"
#include "files/host_file.h"

namespace tkmv::cli {

namespace {

bool ParseOptions(const std::vector<std::string>& args, Options& o, Messages& m, int& code) {
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--virtual") {
            o.useVirtual = true;
        } else if (a.rfind("--virtual=", 0) == 0) {
            o.useVirtual = true;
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
            o.trace = args[++i];
            if (o.trace->empty()) {
                code = m.Usage("--trace needs a file name");
                return false;
            }
        } else if (a.rfind("--trace=", 0) == 0) {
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
    if (i < args.size()) {
        o.command = args[i];
        o.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    }
    return true;
}

// Checks a command's words (the command, then its arguments) before the mouse is opened; returns
// kExitOk, or the exit code after telling why.
int CheckCommand(const std::vector<std::string>& words, bool inBatch, Messages& m, Command& c) {
    c.name = words.front();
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
    if (!verb) return m.Usage("unknown command \"" + c.name + "\"");
    return verb->check(c, m);
}

// A checked command that needs neither the mouse nor the system's HID interfaces.
bool RunsWithoutSession(const Command& c) {
    return FindVerb(c.name)->runAlone != nullptr;
}

int RunWithoutSession(const Command& c, Environment& env, Messages& m) {
    return FindVerb(c.name)->runAlone(c, env, m);
}

// The words a snapshot taken before a command's store is named by. Empty where the store names
// itself (the resets, file loads, the factory restore, patch code, restores of the history).
std::string OperationWords(const Command& c) {
    const auto arg = [&](std::size_t i) { return i < c.args.size() ? c.args[i] : std::string(); };
    if (c.name == "assign") return "Assign profile " + arg(0) + " button " + arg(1);
    if (c.name == "combo-option") return "Combination option " + arg(0) + " " + arg(1);
    if (c.name == "macro" && arg(0) == "add") return "Add device macro " + arg(1);
    if (c.name == "macro" && arg(0) == "delete") return "Delete device macro " + arg(1);
    if (c.name == "macro" && arg(0) == "import") return "Import device macros from " + arg(1);
    if (c.name == "recoil" && arg(0) == "confirm") return "Confirm recoil macro";
    if (c.name == "recoil" && arg(0) == "import") return "Import recoil area file " + arg(1);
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
        script = env.in ? ReadScriptStream(*env.in, &why) : std::nullopt;
    } else {
        std::vector<std::uint8_t> bytes;
        const HostFileStatus read = ReadHostFile(name, kMaxScriptSize, bytes);
        if (read.ok()) script = std::string(bytes.begin(), bytes.end());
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
    for (int line = 1; line <= static_cast<int>(lines->size()); ++line) {
        const std::string& text = (*lines)[static_cast<std::size_t>(line - 1)];
        m.SetLine(line);
        std::string error;
        const std::optional<std::vector<std::string>> words = SplitScriptLine(text, &error);
        if (!words) return m.Usage(error);
        if (words->empty()) continue;
        Command c;
        if (const int code = CheckCommand(*words, true, m, c); code != kExitOk) return code;
        c.library = o.library;
        commands.emplace_back(line, std::move(c));
    }
    m.SetLine(0);

    std::unique_ptr<Session> session;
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
        const long errors = m.Count();
        const int code =
            RunsWithoutSession(c) ? RunWithoutSession(c, env, m) : RunCommand(*session, c);
        if (code == kExitOk) continue;
        if (m.Count() == errors)
            m.Error(c.name + " failed (exit code " + std::to_string(code) + ")");
        m.SetLine(0);
        return session ? session->Finish(code) : code;
    }
    m.SetLine(0);
    return session ? session->Finish(kExitOk) : kExitOk;
}

}  // namespace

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

const Verb* FindVerb(const std::string& name) {
    for (const Verb& v : AllVerbs()) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

std::string HelpText() {
    std::string commands;
    for (const Verb& v : AllVerbs()) commands += v.help;
    return R"(Usage: tkmvctl [--virtual[=EEPROM-FILE]] [--trace FILE] COMMAND [ARGUMENTS]

Configures a USB gaming mouse with the TKMV745x controller over its HID feature reports.
While the window or the background program (tkmv745x) runs and holds the mouse, a command is
handed to it and runs on its session; tkmvctl prints its answer and exits with its exit code.

Options:
  --virtual            talk to the built-in virtual mouse instead of /dev/hidraw*
  --virtual=FILE       the same, with its 2048-byte EEPROM loaded from FILE (when it exists)
                       and saved to FILE, so that its state lasts between runs
  --library FILE       the macro library file (default: $XDG_DATA_HOME/tkmv745x/
                       TKMV745x-Macro.bin, or ~/.local/share/tkmv745x/...)
  --trace FILE         write every report sent and received to FILE (the environment
                       variable TKMV_TRACE names a trace file too; --trace wins)
  -h, --help           show this text
  --version            print the program's name and version

Commands:
)" + commands +
           R"(  batch SCRIPT         run the commands of SCRIPT (a file, or - for standard input), one a
                       line, written as on the command line without the options: double
                       quotes around texts with blanks, # begins a comment, blank lines are
                       skipped. Every line is checked before the mouse is opened. The mouse is
                       found and read once; the commands then work on that image and
                       connection as the window does: it is read again only after load, reset
                       or a report-rate change, and by read FILE after a change (a new read,
                       as the window's save does). The first failing line ends the batch with
                       its exit code ("tkmvctl: line 3: ..."). watch and batch cannot run in a
                       batch

Values: decimal numbers (or 0x-prefixed hexadecimal); registers, VID, PID in hexadecimal;
key codes as 8 hexadecimal digits ("01010000" = left button); USBDesc as text.

Exit codes:
  0  success
  1  device I/O failure: a transfer failed, the mouse vanished or did not come back
  2  bad command line: an unknown command or option, a missing or extra argument, a value
     that is not a number (or not the hexadecimal digits, name or word asked for), an
     unknown FUNCTION of assign
  3  no mouse found
  4  identity refused (manufacturer or product number), or not a TKMV745x I2C-EEPROM mouse
  5  bad file: a profile file that is missing, too short or without the storage mark, or an
     EEPROM, trace, script, patch code, macro lines, macro library, gun-key list or desktop
     settings file that cannot be read or written (or that another program keeps locked)
  6  unknown or read-only field
  7  value out of range: a number (or a text's length) beyond what the field or the
     command takes, a CPI value not in the table, an effect the light type lacks; nothing
     was sent
  8  refused by a rule of the page: the last Left Key of profile 1, a combination option
     without the button it needs, a CPI level not in use, a disabled effect, an LED count
     for a light other than NT; nothing was sent
  9  diff: the two profiles differ
)";
}

int Run(const std::vector<std::string>& args, Environment& env) {
    Messages m(*env.err);
    Options o;
    int code = kExitOk;
    if (!ParseOptions(args, o, m, code)) return code;
    if (o.help || o.command == "help") {
        *env.out << HelpText();
        env.out->flush();
        return kExitOk;
    }
    if (o.version) {
        *env.out << kName << ' ' << TKMV_VERSION << std::endl;
        return kExitOk;
    }
    if (o.command.empty()) return m.Usage("no command given");
    if (o.command == "batch") {
        // While the program holds the mouse, it runs the script.
        if (const std::optional<int> handed = HandOver(args, o, env, m)) return *handed;
        return RunBatch(o, env, m);
    }

    // Everything that can be refused without the mouse is refused before it is opened.
    std::vector<std::string> words{o.command};
    words.insert(words.end(), o.args.begin(), o.args.end());
    Command c;
    code = CheckCommand(words, false, m, c);
    if (code != kExitOk) return code;
    c.library = o.library;
    if (RunsWithoutSession(c)) return RunWithoutSession(c, env, m);
    if (const std::optional<int> handed = HandOver(args, o, env, m)) return *handed;

    Session s(env, m);
    if (!s.Open(o, code)) return code;
    return s.Finish(RunCommand(s, c));
}

}  // namespace tkmv::cli
