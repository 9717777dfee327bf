// tkmvctl's --help: the options, the commands in groups (everyday ones first, the factory
// commands that can make the mouse unusable last), the values, the exit codes and examples;
// and one command's help for `tkmvctl help COMMAND`.

#include <array>
#include <string_view>

#include "cli/verbs.h"
#include "cli/words.h"

namespace tkmv::cli {

namespace {

// Help text for batch, which lives here and not in a Verb so HelpOf can return it for "batch";
// like every entry it starts with two blanks, pads the command to column 23 and indents its
// further lines to that column.
constexpr const char* kBatchHelp =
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
)";

// Help text for the help command itself, laid out like every other entry and ending in its own
// newline so that entries can simply be joined.
constexpr const char* kHelpHelp =
    "  help [COMMAND]       this text, or the help of one command\n";

// One heading of --help and the names of the commands printed under it, in the order they appear.
struct Group {
    // Printed followed by ":" and a newline, both in HelpText and in CommandHelp.
    const char* title;
    // The views point at string literals, which have static storage, so they stay valid for as
    // long as Groups' vector does.
    std::vector<std::string_view> commands;
};

// The groups --help lists, in order; every command is in one. (The shell completions take every
// heading but Options, Values, Exit codes and Examples for a group of commands.)
const std::vector<Group>& Groups() {
    // A function-local static, built once on the first call; the reference returned stays valid
    // for the rest of the program, and its order fixes the order of --help and of CommandNames.
    static const std::vector<Group> groups{
        {"Device", {"list", "info", "watch", "get", "set", "fields", "batch", "help"}},
        {"Buttons", {"keys", "assign", "functions", "combo-option"}},
        {"CPI and rate", {"cpi", "rate", "rotation"}},
        {"Light", {"light"}},
        {"Macros", {"library", "macros", "macro"}},
        {"Rapid fire and recoil", {"fire", "recoil", "gunkeys"}},
        {"Profiles and history",
         {"read", "load", "reset", "export", "import", "diff", "history", "undo"}},
        {"Desktop (pointer, background, notices, applications)", {"pointer", "desktop"}},
        {"Factory commands (these can make the mouse unusable)",
         {"xdata", "identity", "usb-id", "usb-string", "patch", "factory-reset"}},
    };
    // Returned by reference, so HelpText, CommandHelp and CommandNames all walk the same single
    // vector.
    return groups;
}

// The help entry of one command: batch and help take theirs from the constants above, every other
// name is looked up among the Verbs.
std::string HelpOf(std::string_view name) {
    if (name == "batch") return kBatchHelp;
    if (name == "help") return kHelpHelp;
    // FindVerb takes a std::string, so the view is copied into one for the lookup.
    const Verb* v = FindVerb(std::string(name));
    // A name without a Verb yields an empty string, so such a group member prints nothing in
    // HelpText and only its heading in CommandHelp.
    return v ? v->help : std::string();
}

}  // namespace

// Every command name, flattened in group order: the first is "list" and the last "factory-reset",
// 38 names across the nine groups.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Group& g : Groups()) {
        for (std::string_view c : g.commands) names.emplace_back(c);
    }
    return names;
}

// Finds the group holding the name and returns its heading with the command's entry; for example
// "cpi" gives "CPI and rate:\n" followed by cpi's help.
std::optional<std::string> CommandHelp(const std::string& name) {
    for (const Group& g : Groups()) {
        for (std::string_view c : g.commands) {
            // The comparison is exact, character for character; the first group holding the name
            // wins.
            if (c == name) return std::string(g.title) + ":\n" + HelpOf(c);
        }
    }
    // A name in no group, including any spelling that differs in case, gives no help at all.
    return std::nullopt;
}

// The full --help text: the usage line and options, then each group with its entries, then values,
// exit codes and examples.
std::string HelpText() {
    std::string commands;
    for (const Group& g : Groups()) {
        // Each group opens with a blank line and its heading; the entries that follow bring their
        // own trailing newlines.
        commands += std::string("\n") + g.title + ":\n";
        for (std::string_view c : g.commands) commands += HelpOf(c);
    }
    // The raw literal is a const char*, and adding the std::string commands makes the whole chain
    // a std::string concatenation.
    return R"(Usage: tkmvctl [--virtual[=EEPROM-FILE]] [--trace FILE] [--json] COMMAND [ARGUMENTS]
  or:  tkmvctl help [COMMAND]

Configures a USB gaming mouse with the TKMV745x controller over its HID feature reports.
While the window or the background program (tkmv745x) runs and holds the mouse, a command is
handed to it and runs on its session; tkmvctl prints its answer and exits with its exit code.
Commands and names (functions, effects, fields, presets, macros) are taken in any case.

Options:
  --virtual            talk to the built-in virtual mouse instead of /dev/hidraw*
  --virtual=FILE       the same, with its 2048-byte EEPROM loaded from FILE (when it exists)
                       and saved to FILE, so that its state lasts between runs
  --library FILE       the macro library file (default: $XDG_DATA_HOME/tkmv745x/
                       TKMV745x-Macro.bin, or ~/.local/share/tkmv745x/...)
  --trace FILE         write every report sent and received to FILE (the environment
                       variable TKMV_TRACE names a trace file too; --trace wins)
  --json               print one JSON document instead of lines (also after the command's
                       words); errors become one JSON object on standard error. The
                       documents' shapes: docs/json.md
  -h, --help           show this text (after a command: that command's help)
  --version            print the program's name and version
)" + commands +
           R"(
Values:
  Decimal numbers (or 0x-prefixed hexadecimal); registers, VID, PID in hexadecimal; key
  codes as 8 hexadecimal digits ("01010000" = left button); colours as RRGGBB or #RRGGBB;
  USBDesc as text.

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

Examples:
  tkmvctl --virtual info           the built-in virtual mouse: identity, memory, settings
  tkmvctl keys 2                   the twelve buttons of profile 2
  tkmvctl assign 2 3 "dpi up"      give button 3 of profile 2 the DPI Up function
  tkmvctl cpi set 2 3200           level 2 at 3200 CPI
  tkmvctl light colour 1 #00FFFF   base colour 1 cyan
  tkmvctl read my.bin              save the mouse's configuration as a profile file
  tkmvctl export my.toml           ... or as a text profile, to read, edit and diff
  tkmvctl set StepTime 8           change one field, sent as the window sends it
  tkmvctl --json cpi               the CPI levels as one JSON document
  tkmvctl undo                     bring back the configuration before the last overwrite
  tkmvctl --virtual batch script.txt
                                   run a script of commands, one a line, on one read
  tkmvctl help cpi                 the help of one command
)";
}

}  // namespace tkmv::cli
