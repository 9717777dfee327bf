// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) end the program as the tray's
// Quit does: a transfer that runs is finished first, the virtual mouse's EEPROM file gets its
// last changes, the command channel's socket is removed and the KWin script unloaded. A second
// signal ends the program at once.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tkmv {

class QuitSignals : public QObject {
    Q_OBJECT
  public:
    // `quit` runs on the event loop, once, when the first of the signals arrives.
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

  private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tkmv
