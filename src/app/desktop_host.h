// The program on the desktop: the command channel over which tkmvctl hands its commands to the
// running program, served on the window's event loop and kept apart from the window's own
// transfers; and the notices of the mouse's own CPI and profile changes.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/channel_message.h"

class QSocketNotifier;

namespace tkmv {

class MouseNotices;
class NoticeSink;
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

  signals:
    // A command handed over has run; the pages show what it changed.
    void commandServed();

  private:
    void OnReadable();
    bool WindowBusy() const;
    desktop::Answer Serve(const desktop::Request& request);

    TForm1& form_;
    Runner runner_;
    std::unique_ptr<desktop::CommandServer> server_;
    QSocketNotifier* notifier_ = nullptr;
    // While the window talks to the mouse, waiting commands are looked at again after this.
    QTimer retry_;
    int served_ = 0;
    std::unique_ptr<NoticeSink> sink_;
    std::unique_ptr<MouseNotices> notices_;
};

}  // namespace tkmv
