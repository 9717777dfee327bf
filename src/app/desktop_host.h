// The program on the desktop: the command channel over which tkmvctl hands its commands to the
// running program, served on the window's event loop and kept apart from the window's own
// transfers; the notices of the mouse's own CPI and profile changes; and the tray icon, with
// which the program runs in the background.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/channel_message.h"

class QSocketNotifier;

namespace tkmv {

class ActiveWindowWatch;
class AppFollower;
class KWinScript;
class MouseBusService;
class MouseNotices;
class NoticeSink;
class Tray;
namespace desktop {
class CommandServer;
}
class TForm1;

class DesktopHost : public QObject {
    Q_OBJECT
  public:
    // Runs a command handed over on the window's session (tkmvctl's verb tables).
    using Runner = std::function<desktop::Answer(const desktop::Request&)>;

    DesktopHost(TForm1& form, Runner runner, QObject* parent = nullptr);
    ~DesktopHost() override;

    // Opens the command channel at `socketPath` (desktop::DefaultSocketPath for the program).
    // Returns an error text, empty when listening; `alreadyRunning` is set when another program
    // holds the channel.
    std::string Listen(const std::filesystem::path& socketPath, bool* alreadyRunning = nullptr);
    bool Listening() const;
    // Commands run so far.
    int CommandsServed() const { return served_; }

    // Notices of the mouse's own CPI level and profile changes go to `sink` when desktop.toml
    // (`settings`) wants them.
    void ShowNotices(std::unique_ptr<NoticeSink> sink, const std::filesystem::path& settings);
    MouseNotices* Notices() const { return notices_.get(); }

    // Shows the tray icon; false when the desktop has no tray. `background`: the program was
    // started without its window. While the icon shows and the program runs in the background
    // (started so, or the background start is on), closing the window only hides it; the
    // tray's Quit ends the program.
    bool StartTray(bool background, const std::filesystem::path& settings);
    Tray* TrayIcon() const { return tray_; }
    // Whether closing the window keeps the program in the tray now.
    bool KeepsRunningInTray() const;
    // Ends the program as the tray's Quit does (once the window's operation has ended).
    void Quit();

    // Runs `action` (it talks to the mouse) as one of the window's device operations, once the
    // window does not talk to the mouse and no command runs.
    void WhenIdle(std::function<void()> action);

    // The mouse's profile follows the application in front by the rules in `rules`
    // (applications.toml): on X11 by the active window's property, on KDE Plasma under Wayland
    // by the program's KWin script (kwin_script.h; loaded in the background: Following() tells
    // how it went). Returns why the desktop offers no way to see the application in front
    // (empty: followed, or the KWin script is being loaded).
    std::string FollowApplications(const std::filesystem::path& rules);
    AppFollower* Follower() const { return follower_; }
    KWinScript* KWinFollower() const { return kwin_; }
    // How the application in front is followed now, for the user: "on X11 ...", "on KDE Plasma
    // under Wayland, through the program's KWin script", or "not followed: <why>".
    std::string Following() const;
    // The application in front changed to `ids` (reported over the session bus); the same
    // application again changes nothing.
    void ActiveApplication(const std::vector<std::string>& ids);

    // The program's interface on the session bus (bus_service.h); an error text (empty: there).
    QString StartBusService();

    // Runs a command line on the window's session as a handed-over command runs (the caller
    // made sure the window does not talk to the mouse).
    desktop::Answer Serve(const desktop::Request& request);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  signals:
    // A command handed over has run; the pages show what it changed.
    void commandServed();
    // Following() changed.
    void followingChanged();

  private:
    void OnReadable();
    bool WindowBusy() const;
    void OnKWinState();
    void TellFollowing();

    TForm1& form_;
    Runner runner_;
    std::unique_ptr<desktop::CommandServer> server_;
    QSocketNotifier* notifier_ = nullptr;
    // While the window talks to the mouse, waiting commands are looked at again after this.
    QTimer retry_;
    int served_ = 0;
    std::unique_ptr<NoticeSink> sink_;
    std::unique_ptr<MouseNotices> notices_;
    Tray* tray_ = nullptr;
    AppFollower* follower_ = nullptr;
    MouseBusService* bus_ = nullptr;
    std::unique_ptr<ActiveWindowWatch> activeWindow_;
    KWinScript* kwin_ = nullptr;
    std::string followWhy_;
    // Inside FollowApplications: a failure is returned, not told on stderr.
    bool startingKWin_ = false;
    std::vector<std::string> lastApp_;
    bool appReported_ = false;
    // Where Following() is kept for tkmvctl while the program holds the command channel.
    std::filesystem::path statusFile_;
    std::filesystem::path rulesFile_;
    bool background_ = false;
    bool quitting_ = false;
    std::filesystem::path settings_;
};

}  // namespace tkmv
