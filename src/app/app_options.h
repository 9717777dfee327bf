// Command-line options of the window program and the HID backend they select.
#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "device/clock.h"
#include "device/hid_backend.h"
#include "device/virtual_mouse.h"

namespace tkmv {

struct AppOptions {
    bool virtualMouse = false;         // --virtual[=EEPROM-FILE]
    std::string eepromFile;            // the virtual mouse keeps its EEPROM in this file
    std::optional<std::string> trace;  // --trace FILE (else TKMV_TRACE)
    bool background = false;           // --background: no window at start, the tray icon
    bool autostart = false;            // --autostart: end at once unless background start is on
    bool help = false;
    bool version = false;  // --version
    std::string error;     // a bad command line: what is wrong
};

// Reads the arguments after the program name (Qt's own options already removed).
AppOptions ParseAppOptions(const QStringList& args);
const char* AppUsage();

// The backend the options select: the virtual mouse (owning `firmware`, which the caller keeps
// alive) or the hidraw devices, wrapped in the report trace when one is asked for (--trace, else
// TKMV_TRACE). As in tkmvctl, an EEPROM file or a trace file that cannot be used stops the program:
// nullptr and `error`.
std::unique_ptr<HidBackend> MakeBackend(const AppOptions& options, Clock& clock,
                                        std::unique_ptr<VirtualMouseFirmware>& firmware,
                                        std::string* error);

// Exit codes of the window program (the same numbers as tkmvctl's where they mean the same).
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitBadFile = 5;

}  // namespace tkmv
