/*
 * Turns the window program's command line into AppOptions and builds the HID backend those options
 * select. ParseAppOptions reads the arguments once and reports a bad command line in `error`
 * rather than stopping the program. MakeBackend makes the virtual mouse or the hidraw backend,
 * wraps it in a timeout layer, and then hands it to the report-trace wrapper with the trace
 * option. The virtual mouse lives in the caller's `firmware`, which the backend refers to, so the
 * caller must keep it at least as long as the backend.
 */
#include "app/app_options.h"

#include "device/hidraw_backend.h"
#include "device/report_trace.h"
#include "device/timeout_backend.h"
#include "image/profile_file.h"

namespace tkmv {

const char* AppUsage() {
    return "Usage: tkmv745x [--virtual[=EEPROM-FILE]] [--trace FILE] [--background] [--help]\n"
           "                [--version]\n"
           "  --virtual[=FILE]  run on the built-in virtual mouse; with FILE it keeps its\n"
           "                    EEPROM there (loaded when present, saved after every change)\n"
           "  --trace FILE      write every HID report to FILE (also: TKMV_TRACE=FILE)\n"
           "  --background      run without the window, in the desktop's tray (closing the\n"
           "                    window then keeps the program there; Quit in its menu ends it)\n"
           "  --autostart       (the login's autostart entry) end at once unless the background\n"
           "                    start is on (tkmvctl desktop autostart on)\n"
           "  -h, --help        show this text\n"
           "  --version         print the program's name and version\n";
}

// An unknown argument or a `--trace` with nothing after it ends the scan. An empty value after
// `--virtual=` or `--trace=` records the error and the scan goes on.
AppOptions ParseAppOptions(const QStringList& args) {
    AppOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--virtual")) {
            o.virtualMouse = true;
        } else if (a.startsWith(QLatin1String("--virtual="))) {
            o.virtualMouse = true;
            // 10 is the length of "--virtual=", so "--virtual=ee.bin" gives "ee.bin".
            o.eepromFile = a.mid(10).toStdString();
            if (o.eepromFile.empty()) o.error = "--virtual= needs a file name";
        } else if (a == QLatin1String("--trace")) {
            if (i + 1 >= args.size()) {
                o.error = "--trace needs a file name";
                break;
            }
            // The next argument is taken as the file whatever it is, so "--trace --help" traces to
            // a file named "--help".
            o.trace = args[++i].toStdString();
            if (o.trace->empty()) o.error = "--trace needs a file name";
        } else if (a.startsWith(QLatin1String("--trace="))) {
            // 8 is the length of "--trace=".
            o.trace = a.mid(8).toStdString();
            if (o.trace->empty()) o.error = "--trace= needs a file name";
        } else if (a == QLatin1String("--background")) {
            o.background = true;
        } else if (a == QLatin1String("--autostart")) {
            o.autostart = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else {
            o.error = "unknown argument: " + a.toStdString();
            break;
        }
    }
    return o;
}

std::unique_ptr<HidBackend> MakeBackend(const AppOptions& options, Clock& clock,
                                        std::unique_ptr<VirtualMouseFirmware>& firmware,
                                        std::string* error) {
    std::unique_ptr<HidBackend> backend;
    if (options.virtualMouse) {
        // The firmware starts from the default image and is loaded from the backing file only
        // after that, when one is given.
        firmware = std::make_unique<VirtualMouseFirmware>(clock, DefaultImageBytes());
        if (!options.eepromFile.empty()) {
            std::string why;
            if (!firmware->SetBackingFile(options.eepromFile, &why)) {
                if (error) *error = "cannot use EEPROM file " + options.eepromFile + ": " + why;
                // On failure `firmware` is left empty, so the caller never holds a half-set
                // virtual mouse.
                firmware.reset();
                return nullptr;
            }
        }
        backend = std::make_unique<VirtualMouseBackend>(*firmware);
    } else {
        backend = std::make_unique<HidrawBackend>();
    }
    // A mouse that stops answering ends the call with a failure, not a hung window.
    backend = std::make_unique<TimeoutBackend>(std::move(backend));
    std::string traceError;
    // An empty `traceError` means the trace, if any, could be opened. The trace becomes the
    // outermost layer, around the timeout layer.
    backend = MaybeWrapWithTrace(std::move(backend), options.trace, &traceError);
    if (!traceError.empty()) {
        if (error) *error = "cannot write the report trace: " + traceError;
        backend.reset();  // it uses the firmware
        firmware.reset();
        return nullptr;
    }
    return backend;
}

}  // namespace tkmv
