#pragma once

// tkmvctl: the command-line tool on the core library. Its logic lives here so that tests run it
// in-process against the virtual mouse; main.cpp only adds the process's environment (streams,
// the real clock, hidraw, signals).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/hid_backend.h"
#include "desktop/channel_message.h"
#include "device/virtual_mouse.h"

namespace tkmv {
class DeviceSession;
class PageEditors;
class ReportHealthBackend;
}  // namespace tkmv

namespace tkmv::cli {

// Exit codes (also listed by --help).
enum ExitCode : int {
    kExitOk = 0,
    kExitDeviceIo = 1,      // a transfer failed, the mouse vanished or did not come back
    kExitUsage = 2,         // bad command line
    kExitNoMouse = 3,       // no interface with the mouse's IDs and 8-byte feature reports
    kExitRefused = 4,       // identity refused, or the mouse did not answer as a TKMV745x mouse
    kExitBadFile = 5,       // a profile, EEPROM or trace file that cannot be used
    kExitUnknownField = 6,  // unknown or read-only field name
    kExitOutOfRange = 7,    // a value that the field does not take
    kExitRuleRefused = 8,   // a rule refused the change (the last Left Key...); nothing sent
    kExitDifferent = 9,     // diff: the two profiles differ (1 stays a failed mouse read)
};
// Not an exit code: a command handed to the running program names a mouse the program does not
// hold, so tkmvctl runs it itself.
inline constexpr int kExitNotHeld = desktop::kExitNotHeld;

// What the running program lends a command handed to it: its session (the mouse as its poll
// found and read it), the pages' editors its window shows, the failure count of its reports,
// and which mouse it holds.
struct SharedSession {
    DeviceSession& session;
    PageEditors& editors;
    ReportHealthBackend& health;
    bool virtualMouse = false;
    // The virtual mouse's EEPROM file (absolute); empty: the program's virtual mouse is its own.
    std::filesystem::path eepromFile;

    // Whether the mouse named by tkmvctl's options (--virtual[=FILE]) is this one. A file named
    // relatively is taken from the current folder.
    bool Holds(bool useVirtual, const std::string& virtualFile) const;
};

struct Environment {
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // `batch -` reads its script from here, `import -` its document.
    std::istream* in = nullptr;
    Clock* clock = nullptr;
    // The system's HID interfaces (hidraw); used without --virtual.
    std::function<std::unique_ptr<HidBackend>()> systemBackend;
    // When set, --virtual uses this mouse (tests) instead of making one; an EEPROM file given
    // with --virtual=FILE is still loaded into it and kept up to date.
    VirtualMouseFirmware* virtualMouse = nullptr;
    // How long a feature report may take before the mouse counts as not answering.
    std::chrono::milliseconds featureTimeout{3000};
    // `watch` ends once this becomes true (set by the SIGINT/SIGTERM handler, or by a test).
    const std::atomic<bool>* stop = nullptr;
    // Turns readable once `stop` is set (the signal handler writes to it), so that `watch` can
    // sleep until then; -1: `watch` looks at `stop` every 50 ms.
    int stopFd = -1;
    // The command channel of a running program (window or background): while one holds the
    // mouse a command names, the command is handed to it. Unset: tkmvctl always works alone.
    std::optional<std::filesystem::path> channel;
    // Set while a command handed over runs inside the program, on the program's session.
    SharedSession* shared = nullptr;
};

// Runs one command line (without the program name); returns the exit code.
int Run(const std::vector<std::string>& args, Environment& env);

// The --help text.
std::string HelpText();

}  // namespace tkmv::cli
