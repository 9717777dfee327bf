/*
 * Loads the program's KWin script over the session bus as a chain of asynchronous calls: Load
 * checks the bus and KWin and unloads a leftover script of the same name, LoadFile loads the file,
 * Run starts it at the object path KWin gives, and Check asks whether KWin kept it. Each step is
 * attached through Then, which drops answers of an earlier Load by comparing generation_. Every
 * failure goes through Fail, and Set emits stateChanged on each new state and on each failure. A
 * service watcher loads again when KWin registers anew, once Load has been called; the destructor
 * sends the unload without waiting.
 */
#include "app/kwin_script.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace tkmv {

namespace {

// How long an answer of KWin is waited for.
constexpr int kCallTimeoutMs = 5000;
// A script KWin was told to unload goes once KWin's event loop has run: a load refused because
// it is still there is tried again after this.
constexpr int kReloadDelayMs = 200;

// The variable is split at colons and each whole part is compared ignoring case, so "ubuntu:KDE"
// holds "kde" but "KDE-x" does not; an unset variable gives no parts and false.
bool Contains(const QByteArray& variable, QLatin1String word) {
    const QString value = QString::fromLocal8Bit(qgetenv(variable.constData()));
    for (const QString& part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (part.compare(word, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// KWin has no such object or method: an older or newer interface.
bool Unknown(const QDBusError& error) {
    // These three kinds tell a missing interface apart from a failed call, so Load and Run can
    // answer them differently.
    return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod ||
           error.type() == QDBusError::UnknownInterface;
}

}  // namespace

bool KWinScript::Wanted() {
    return Contains("XDG_SESSION_TYPE", QLatin1String("wayland")) &&
           Contains("XDG_CURRENT_DESKTOP", QLatin1String("KDE"));
}

// Only $TKMV_KWIN_SCRIPT is tried when it is set; the first readable file wins, returned with
// symlinks resolved. Without the variable or an application object there are no places and the
// "not found" text is given; otherwise the text names the last place tried.
QString KWinScript::Find(QString* why) {
    const QString relative = QStringLiteral("contents/code/main.js");
    QStringList places;
    const QString given = QString::fromLocal8Bit(qgetenv("TKMV_KWIN_SCRIPT"));
    if (!given.isEmpty()) {
        places << given;
    } else if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        places << program.filePath(QStringLiteral("kwin/") + relative)
               << program.filePath(QStringLiteral("../share/tkmv745x/kwin/") + relative);
    }
    for (const QString& place : places) {
        const QFileInfo info(place);
        if (info.isFile() && info.isReadable()) return info.canonicalFilePath();
    }
    if (why) {
        *why = places.isEmpty() ? QStringLiteral("the program's KWin script was not found")
                                : QStringLiteral("the program's KWin script is missing (%1)")
                                      .arg(QDir::cleanPath(places.back()));
    }
    return {};
}

KWinScript::KWinScript(QDBusConnection bus, QString scriptFile, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), file_(std::move(scriptFile)) {
    // KWin restarted (after a crash of its own): it has forgotten the script.
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(kKWinService), bus_,
                                       QDBusServiceWatcher::WatchForRegistration, this);
    // The state is Off only before the first Load, so a failed load is also tried again when KWin
    // comes back.
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (state_ != State::Off) Load();
    });
}

KWinScript::~KWinScript() {
    // Nothing is unloaded when KWin never took the script or the bus is gone.
    if (!loaded_ || !bus_.isConnected()) return;
    // Not waited for: KWin may hang, and the program is ending. A question to the bus itself
    // makes sure the message has left before the connection closes.
    bus_.send(QDBusMessage::createMethodCall(
                  QString::fromLatin1(kKWinService), QString::fromLatin1(kKWinScriptingPath),
                  QString::fromLatin1(kKWinScriptingInterface), QStringLiteral("unloadScript"))
              << QString::fromLatin1(kKWinScriptName));
    if (bus_.interface()) bus_.interface()->isServiceRegistered(QString::fromLatin1(kKWinService));
}

QDBusPendingCall KWinScript::Call(const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& args) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QString::fromLatin1(kKWinService), path, interface, method);
    m.setArguments(args);
    // The bus does not start KWin for these calls: when KWin is absent they fail with an error
    // answer.
    m.setAutoStartService(false);
    // After 5000 ms without an answer the reply is an error message and ends in one of the Fail
    // paths.
    return bus_.asyncCall(m, kCallTimeoutMs);
}

template <typename F>
void KWinScript::Then(const QDBusPendingCall& call, F next) {
    // The watcher is a child of this object, so it goes with it if the answer never comes;
    // otherwise it is deleted after its answer.
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    // The generation is taken when the call is sent: a call sent under generation 3 whose answer
    // arrives after KWin's return started Load (generation 4) is ignored.
    const int generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, next](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (generation == generation_) next(w->reply());
            });
}

void KWinScript::Load() {
    // Raised before any check, so answers of the chain still pending from an earlier Load no
    // longer act.
    ++generation_;
    Set(State::Loading);
    if (!bus_.isConnected()) return Fail(QStringLiteral("there is no session bus"));
    if (!bus_.interface() ||
        !bus_.interface()->isServiceRegistered(QString::fromLatin1(kKWinService)).value())
        return Fail(QStringLiteral("KWin is not on the session bus"));
    // A script of this name from an earlier run that could not unload it goes first.
    Then(Call(QString::fromLatin1(kKWinScriptingPath), QString::fromLatin1(kKWinScriptingInterface),
              QStringLiteral("unloadScript"), {QString::fromLatin1(kKWinScriptName)}),
         [this](const QDBusMessage& reply) {
             // The boolean answer of unloadScript is not looked at: only an error stops the chain.
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 const QDBusError error(reply);
                 if (Unknown(error))
                     return Fail(QStringLiteral("KWin offers no scripting interface (%1)")
                                     .arg(error.message()));
                 return Fail(QStringLiteral("KWin: %1").arg(error.message()));
             }
             LoadFile(false);
         });
}

void KWinScript::LoadFile(bool retried) {
    Then(Call(QString::fromLatin1(kKWinScriptingPath), QString::fromLatin1(kKWinScriptingInterface),
              QStringLiteral("loadScript"), {file_, QString::fromLatin1(kKWinScriptName)}),
         [this, retried](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage)
                 return Fail(QStringLiteral("KWin did not load %1: %2")
                                 .arg(file_, QDBusError(reply).message()));
             // The answer counts only as exactly one argument convertible to an int.
             bool ok = false;
             const int id = reply.arguments().value(0).toInt(&ok);
             if (!ok || reply.arguments().size() != 1)
                 return Fail(QStringLiteral("KWin answered the loading of the script with %1")
                                 .arg(reply.signature()));
             // A negative id is retried once, 200 ms later; a second refusal fails.
             if (id < 0) {
                 // The unloaded script is still there for a moment.
                 if (retried)
                     return Fail(QStringLiteral("KWin holds another script named %1")
                                     .arg(QString::fromLatin1(kKWinScriptName)));
                 // The delayed retry carries the generation too, so a newer Load cancels it.
                 const int generation = generation_;
                 QTimer::singleShot(kReloadDelayMs, this, [this, generation] {
                     if (generation == generation_) LoadFile(true);
                 });
                 return;
             }
             // Set before running, so the destructor unloads the script even when running it
             // fails.
             loaded_ = true;
             Run(id, false);
         });
}

void KWinScript::Run(int id, bool oldPath) {
    // For id 3 the path is "/Scripting/Script3", and "/3" on the fallback.
    const QString path = oldPath ? QStringLiteral("/%1").arg(id)
                                 : QStringLiteral("/Scripting/Script%1").arg(id);
    Then(Call(path, QString::fromLatin1(kKWinScriptInterface), QStringLiteral("run"), {}),
         [this, id, oldPath](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 const QDBusError error(reply);
                 // Only one fallback to the older path; an error there fails.
                 if (!oldPath && Unknown(error)) return Run(id, true);
                 return Fail(QStringLiteral("KWin did not run the script: %1").arg(error.message()));
             }
             Check();
         });
}

void KWinScript::Check() {
    // KWin drops a script it cannot run (its log says why) and still answers the run.
    Then(Call(QString::fromLatin1(kKWinScriptingPath), QString::fromLatin1(kKWinScriptingInterface),
              QStringLiteral("isScriptLoaded"), {QString::fromLatin1(kKWinScriptName)}),
         [this](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage)
                 return Fail(QStringLiteral("KWin: %1").arg(QDBusError(reply).message()));
             // A false or missing argument counts as dropped; loaded_ is cleared, so the
             // destructor sends no unload.
             if (!reply.arguments().value(0).toBool()) {
                 loaded_ = false;
                 return Fail(QStringLiteral("KWin stopped the script at once (its log says why)"));
             }
             Set(State::Running);
         });
}

void KWinScript::Fail(const QString& why) {
    // The reason is stored before Set, which keeps it only for Failed.
    why_ = why;
    Set(State::Failed);
}

void KWinScript::Set(State state) {
    // Every state but Failed clears the reason, so Why() is empty outside Failed.
    if (state != State::Failed) why_.clear();
    // A repeated Failed still emits, so each new reason is announced; other repeats stay silent.
    if (state == state_ && state != State::Failed) return;
    state_ = state;
    emit stateChanged();
}

}  // namespace tkmv
