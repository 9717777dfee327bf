// The program on the session bus, for other programs (a shell extension, a script with gdbus or
// busctl): the mouse's profile and CPI level as properties with change signals, methods that
// switch them, and a method that runs a tkmvctl command line on the program's session.
// docs/dbus.md describes it; packaging/dbus/org.tkmv745x.Mouse.xml is its introspection.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "image/transfer/device_session.h"

namespace tkmv {

class DesktopHost;
class TForm1;

inline constexpr char kBusService[] = "org.tkmv745x.Mouse";
inline constexpr char kBusPath[] = "/org/tkmv745x/Mouse";
inline constexpr char kBusInterface[] = "org.tkmv745x.Mouse";

class MouseBusService : public QObject, protected QDBusContext, public SessionObserver {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tkmv745x.Mouse")
    Q_PROPERTY(int Profile READ Profile)
    Q_PROPERTY(int CpiLevel READ CpiLevel)
    Q_PROPERTY(int LevelCount READ LevelCount)
    Q_PROPERTY(int Cpi READ Cpi)
  public:
    // Commands run as the ones tkmvctl hands over (DesktopHost::Serve).
    MouseBusService(TForm1& form, DesktopHost& host, QObject* parent = nullptr);
    // Takes the name and the object on the session bus; an error text (empty when registered).
    QString Register();

    // 0 while no mouse is read.
    int Profile() const;
    int CpiLevel() const;
    int LevelCount() const;
    int Cpi() const;

    // ---- SessionObserver ----
    void ImageChanged(const ImageChange&) override { Tell(); }
    void ReadShown() override { Tell(); }
    void NoMouse() override { Tell(); }
    void MouseRemoved() override { Tell(); }
    void CpiLevelChanged(std::uint8_t) override { Tell(); }
    void ProfileChanged(int) override { Tell(); }
    void Progress(ProgressStep step) override {
        if (step.kind == ProgressStep::Kind::Settled) Tell();
    }

  public slots:
    // The profile buttons' switch (1..3); the CPI page's current level (1..count). They run once
    // the window does not talk to the mouse.
    void SwitchProfile(int profile);
    void SetCpiLevel(int level);
    // Runs a tkmvctl command line (without "tkmvctl") on the program's session, in `folder`
    // (absolute; files the command names are taken from it). Returns the exit code.
    int RunCommand(const QStringList& args, const QString& folder, QString& out, QString& err);
    // The application in front changed (the program's KWin script, or another desktop's helper,
    // tells it): its class, its name (X11 instance) and its desktop file or app id, each empty
    // when not known; all empty when no window is in front. Each at most 255 bytes without control
    // characters, else refused and nothing changes.
    void ActiveApplication(const QString& windowClass, const QString& name, const QString& appId);

  private:
    void Tell();
    QVariantMap Values() const;

    TForm1& form_;
    DesktopHost& host_;
    ObserverRegistration registration_;
    QVariantMap told_;
    bool queued_ = false;
};

}  // namespace tkmv
