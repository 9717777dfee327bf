// The window program: one main window per user, on a real mouse (hidraw) or on the built-in
// virtual mouse.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/app_options.h"
#include "app/desktop_host.h"
#include "app/main_window.h"
#include "app/notices.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "cli/handover.h"
#include "desktop/app_rules.h"
#include "desktop/command_channel.h"
#include "desktop/desktop_settings.h"
#include "device/report_trace.h"
#include "image/transfer/report_health.h"

namespace {

// TKMV_STARTUP_PROBE=1 prints, on standard error, the milliseconds from main() to the first painted
// window and the wall-clock time of that paint (milliseconds since the epoch, so that a script can
// add the time before main: loading the program and its libraries); "quit" also ends the program
// then. "image" goes on until the first image read from the mouse is shown, prints the same two
// figures for that moment ("image-shown-ms", "image-shown-epoch-ms") and ends the program. Used
// by the start-up measurements (tools/perf/window_figures.sh).
class FirstPaintProbe : public QObject {
  public:
    FirstPaintProbe(QElapsedTimer& clock, bool quit) : clock_(clock), quit_(quit) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, this, [this] {
                std::fprintf(stderr, "first-paint-ms %.1f\nfirst-paint-epoch-ms %lld\n",
                             clock_.nsecsElapsed() / 1e6,
                             static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                std::fflush(stderr);
                if (quit_) QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    QElapsedTimer& clock_;
    bool quit_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
#if defined(__GLIBC__)
    // Picture buffers (a skin background is 2.7 MB decoded) get their own mappings, so that the
    // memory of pictures that are let go returns to the system at once. A fixed threshold also
    // stops the allocator from raising it after the first large free and keeping such buffers in
    // the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // --help and --version alone are answered before Qt looks for a display.
    if (argc == 2) {
        const tkmv::AppOptions alone = tkmv::ParseAppOptions({QString::fromLocal8Bit(argv[1])});
        if (alone.help || alone.version) {
            std::fputs(alone.help ? tkmv::AppUsage() : "tkmv745x " TKMV_VERSION "\n", stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tkmv745x"));
    QApplication::setDesktopFileName(QStringLiteral("tkmv745x"));

    const tkmv::AppOptions options = tkmv::ParseAppOptions(app.arguments().mid(1));
    if (options.help || options.version) {
        std::fputs(options.help ? tkmv::AppUsage() : "tkmv745x " TKMV_VERSION "\n", stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "tkmv745x: %s\n%s", options.error.c_str(), tkmv::AppUsage());
        return tkmv::kExitBadCommandLine;
    }

    // The login's autostart entry starts the program only when the user turned that on.
    if (options.autostart &&
        !tkmv::desktop::ReadDesktopSettings(tkmv::desktop::DesktopSettingsPath())
             .settings.backgroundStart) {
        return 0;
    }

    // A second start brings the first window to the front and ends.
    tkmv::SingleInstance instance;
    if (instance.ActivateRunningInstance()) return 0;

    tkmv::Clock& clock = tkmv::SystemClock::Instance();
    std::unique_ptr<tkmv::VirtualMouseFirmware> firmware;
    std::string error;
    std::unique_ptr<tkmv::HidBackend> backend = tkmv::MakeBackend(options, clock, firmware, &error);
    if (!backend) {
        std::fprintf(stderr, "tkmv745x: %s\n", error.c_str());
        return tkmv::kExitBadFile;
    }

    // The failures of the window's reports are counted for the commands tkmvctl hands over.
    tkmv::ReportHealthBackend health(*backend);
    tkmv::TForm1Options formOptions;
    formOptions.virtualMouse = options.virtualMouse;
    // The program's tray icon is the desktop host's (with its menu).
    formOptions.trayIcon = false;
    tkmv::TForm1 form(health, clock, formOptions);

    // One owner of the mouse: tkmvctl hands its commands to this program while it runs.
    std::error_code ec;
    tkmv::cli::SharedSession shared{form.Session(), form.Editors(), health, options.virtualMouse,
                                    options.eepromFile.empty()
                                        ? std::filesystem::path()
                                        : std::filesystem::absolute(options.eepromFile, ec)};
    tkmv::DesktopHost desktop(form, [&shared, &clock](const tkmv::desktop::Request& request) {
        return tkmv::cli::RunHandedCommand(request, shared, clock);
    });
    desktop.ShowNotices(tkmv::MakeDesktopNoticeSink(), tkmv::desktop::DesktopSettingsPath());
    if (const std::string why = desktop.FollowApplications(tkmv::desktop::AppRulesPath());
        !why.empty() && !tkmv::desktop::ReadAppRules(tkmv::desktop::AppRulesPath())
                             .rules.rules.empty()) {
        std::fprintf(stderr, "tkmv745x: the profiles do not follow the application in front: %s\n",
                     why.c_str());
    }
    if (const QString why = desktop.StartBusService(); !why.isEmpty()) {
        std::fprintf(stderr, "tkmv745x: not on the session bus: %s\n", why.toLocal8Bit().constData());
    }
    // The program ends when its window closes, or by the tray's Quit while it runs there.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!desktop.StartTray(options.background, tkmv::desktop::DesktopSettingsPath()) &&
        options.background) {
        std::fprintf(stderr, "tkmv745x: the desktop has no tray: running without an icon (start "
                             "tkmv745x again to open the window)\n");
    }
    {
        std::string why;
        const std::optional<std::filesystem::path> socket = tkmv::desktop::DefaultSocketPath(&why);
        if (socket) why = desktop.Listen(*socket);
        if (!why.empty()) {
            std::fprintf(stderr, "tkmv745x: tkmvctl cannot hand commands to this program: %s\n",
                         why.c_str());
        }
    }
    QObject::connect(&instance, &tkmv::SingleInstance::activationRequested, &form,
                     &tkmv::TForm1::RestoreAndRaise);
    // A logout or Ctrl+C ends the program as Quit does: never in the middle of a transfer.
    tkmv::QuitSignals quitSignals([&desktop] { desktop.Quit(); });

    std::unique_ptr<FirstPaintProbe> probe;
    if (const char* p = std::getenv("TKMV_STARTUP_PROBE"); p && *p) {
        probe = std::make_unique<FirstPaintProbe>(started, std::string(p) == "quit");
        form.installEventFilter(probe.get());
        if (std::string(p) == "image") {
            QObject::connect(&form, &tkmv::TForm1::deviceOperationFinished, &form,
                             [&form, &started] {
                                 if (form.NoDeviceMark()) return;
                                 std::fprintf(stderr, "image-shown-ms %.1f\nimage-shown-epoch-ms %lld\n",
                                              started.nsecsElapsed() / 1e6,
                                              static_cast<long long>(
                                                  QDateTime::currentMSecsSinceEpoch()));
                                 std::fflush(stderr);
                                 QApplication::quit();
                             });
        }
    }
    // TKMV_PLUG_PROBE_MS=N (with --virtual): the virtual mouse is unplugged at start and plugged
    // in N ms later; the wall-clock times of the plug and of the first image read from it being
    // shown go to standard error (tools/perf/arrival_figures.sh).
    if (const char* p = std::getenv("TKMV_PLUG_PROBE_MS"); p && *p && firmware) {
        firmware->Unplug();
        QTimer::singleShot(std::atoi(p), &form, [&firmware] {
            std::fprintf(stderr, "plugged-epoch-ms %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            firmware->Plug();
        });
        QObject::connect(&form, &tkmv::TForm1::deviceOperationFinished, &form, [&form] {
            static bool shown = false;
            if (shown || form.Link().ImageReadsStarted() == 0) return;
            shown = true;
            std::fprintf(stderr, "image-shown-epoch-ms %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
        });
    }
    // The virtual mouse's EEPROM file: working-copy writes are saved within half a second (stores
    // and restarts at once); a save that fails is shown, and the last save at the end decides the
    // exit code. Each flush also looks whether another program (tkmvctl) changed the file: the
    // mouse then takes that EEPROM with the changes made here on top, and restarts, so that the
    // window reads it again as after a replug. While another program holds the file's lock a
    // flush is left to the next one.
    QTimer flush;
    if (firmware && !options.eepromFile.empty()) {
        firmware->SetSaveFailureObserver([&form](const std::string& why) {
            const QString text = QStringLiteral("The virtual mouse's EEPROM file was not saved: ") +
                                 QString::fromStdString(why);
            QMetaObject::invokeMethod(
                &form, [&form, text] { form.RefreshFormMessagDialog(text); }, Qt::QueuedConnection);
        });
        QObject::connect(&flush, &QTimer::timeout, [&firmware] { firmware->FlushBackingFile(); });
        flush.start(500);
    }
    if (!options.background) form.show();
    int rc = app.exec();
    form.removeEventFilter(probe.get());
    flush.stop();
    if (firmware && !options.eepromFile.empty()) {
        firmware->SetSaveFailureObserver(nullptr);
        if (const std::string why = firmware->FlushBackingFile(tkmv::kHostFileLockWait);
            !why.empty()) {
            std::fprintf(stderr, "tkmv745x: the EEPROM file does not hold the last changes: %s\n",
                         why.c_str());
            if (rc == 0) rc = tkmv::kExitBadFile;
        }
    }
    if (auto* traced = dynamic_cast<tkmv::TracingBackend*>(backend.get())) {
        if (const std::string why = traced->Writer().Error(); !why.empty()) {
            std::fprintf(stderr, "tkmv745x: the report trace is incomplete: %s\n", why.c_str());
            if (rc == 0) rc = tkmv::kExitBadFile;
        }
    }
    return rc;
}
