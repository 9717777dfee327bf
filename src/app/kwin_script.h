// Following the application in front on KDE Plasma under Wayland. Wayland shows no program the
// other programs' windows, but KWin knows them: the program loads its small KWin script
// (packaging/kwin/, installed in <prefix>/share/tkmv745x/kwin/) over KWin's scripting interface on
// the session bus, and the script reports each newly active window to the program's own bus
// service (MouseBusService::ActiveApplication).
//
// KWin's interface (service org.kde.KWin): /Scripting, org.kde.kwin.Scripting:
//   loadScript(s filePath, s pluginName) -> i id      (-1: a script of that name is loaded)
//   unloadScript(s pluginName) -> b
//   isScriptLoaded(s pluginName) -> b
// and the loaded script's object, org.kde.kwin.Script.run(): /Scripting/Script<id> (KWin 6 and
// later KWin 5), /<id> (earlier KWin 5).
//
// A script of the same name left by a run of the program that ended without unloading it (a
// crash) is unloaded before loading; the script is unloaded when this object goes. When KWin
// comes back on the bus (it restarted), the script is loaded again.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCall;
class QDBusServiceWatcher;

namespace tkmv {

inline constexpr char kKWinService[] = "org.kde.KWin";
inline constexpr char kKWinScriptingPath[] = "/Scripting";
inline constexpr char kKWinScriptingInterface[] = "org.kde.kwin.Scripting";
inline constexpr char kKWinScriptInterface[] = "org.kde.kwin.Script";
// The name the script is loaded under in KWin (the package's metadata.json names it so too).
inline constexpr char kKWinScriptName[] = "tkmv745x-follow";

class KWinScript : public QObject {
    Q_OBJECT
  public:
    enum class State { Off, Loading, Running, Failed };

    // A Wayland session of KDE Plasma (XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP): the desktop where
    // the script is the way to follow the application in front.
    static bool Wanted();
    // The script's file (contents/code/main.js): $TKMV_KWIN_SCRIPT when set, else the copy next
    // to the program (the build tree's kwin/), else the installed one
    // (<program>/../share/tkmv745x/kwin/). Empty with `why` set when there is none.
    static QString Find(QString* why);

    KWinScript(QDBusConnection bus, QString scriptFile, QObject* parent = nullptr);
    // Unloads the script from KWin (without waiting for KWin's answer).
    ~KWinScript() override;

    // Loads and runs the script; the state says how it went (stateChanged).
    void Load();
    State GetState() const { return state_; }
    // Why loading failed (Failed).
    QString Why() const { return why_; }

  signals:
    void stateChanged();

  private:
    QDBusPendingCall Call(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& args);
    template <typename F>
    void Then(const QDBusPendingCall& call, F next);
    void LoadFile(bool retried);
    void Run(int id, bool oldPath);
    void Check();
    void Fail(const QString& why);
    void Set(State state);

    QDBusConnection bus_;
    QString file_;
    State state_ = State::Off;
    QString why_;
    // Set once KWin took the script: it is unloaded at the end.
    bool loaded_ = false;
    // Answers of an earlier Load() are ignored once a new one started.
    int generation_ = 0;
    QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace tkmv
