// Profiles that follow the application in front: when another application's window becomes the
// active one, the mouse takes the profile its rule in applications.toml names (or the "no match"
// profile), with the profile buttons' own switch, only when the profile really changes, and never
// while the window talks to the mouse. On X11 the active window is followed by the root window's
// _NET_ACTIVE_WINDOW property events (ActiveWindowWatch); on KDE Plasma under Wayland the
// program's KWin script reports it over the session bus (kwin_script.h, bus_service.h); other
// Wayland desktops offer this program no way to see the application in front.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/transfer/device_session.h"

namespace tkmv {

class TForm1;

class AppFollower : public QObject, public SessionObserver {
    Q_OBJECT
  public:
    struct Hooks {
        // Runs the switch once the window does not talk to the mouse.
        std::function<void(std::function<void()>)> whenIdle;
        // applications.toml; read at each change of the application in front.
        std::filesystem::path rules;
    };
    AppFollower(TForm1& form, Hooks hooks, QObject* parent = nullptr);

    // The application in front changed: `appIds` are its X11 class and instance (or, from KWin,
    // its class, name and desktop file); empty when no window is in front.
    void ActiveChanged(const std::vector<std::string>& appIds);
    // Profile switches made so far.
    int Switches() const { return switches_; }
    // The ids of the last application in front other than this program (empty: none yet), for
    // "add the application in front" while this program's window is the one in front.
    const std::vector<std::string>& LastOtherApplication() const { return lastOther_; }

    // A switch that found no mouse read is made once the mouse's image is shown.
    void ReadShown() override;

  private:
    TForm1& form_;
    Hooks hooks_;
    ObserverRegistration registration_;
    int switches_ = 0;
    std::vector<std::string> lastOther_;
    std::vector<std::string> current_;
    bool waitsForMouse_ = false;
};

// Tells the class and instance of the active window each time another one becomes active
// (X11: PropertyNotify of _NET_ACTIVE_WINDOW on the root window; no polling).
class ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    using Changed = std::function<void(const std::vector<std::string>& appIds)>;
    // Starts watching; null with `why` set where the desktop offers no way (not X11).
    static std::unique_ptr<ActiveWindowWatch> Start(Changed changed, std::string* why);
    ~ActiveWindowWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    explicit ActiveWindowWatch(Changed changed);
    void ReadActive();

    Changed changed_;
    struct X11;
    std::unique_ptr<X11> x11_;
    std::vector<std::string> last_;
    bool readQueued_ = false;
    bool read_ = false;
};

}  // namespace tkmv
