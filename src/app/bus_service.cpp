/*
 * Puts the mouse's profile and CPI level on the session bus and carries bus calls into the window.
 * The getters read the window's image and give 0 while no mouse is read or a value is out of
 * range. Tell gathers the session observer's callbacks and the window's finished operations into
 * one zero-delay pass, which sends PropertiesChanged only for values that differ from `told_`. The
 * slots check their arguments, send an error reply only when the bus called them, and hand their
 * work to DesktopHost::WhenIdle so that it never runs inside the window's transfers.
 */
#include "app/bus_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include "app/desktop_host.h"
#include "app/main_window.h"
#include "desktop/app_rules.h"
#include "desktop/channel_message.h"
#include "settings/cpi_editor.h"

namespace tkmv {

MouseBusService::MouseBusService(TForm1& form, DesktopHost& host, QObject* parent)
    : QObject(parent), form_(form), host_(host) {
    registration_ = form_.Session().Observe(*this);
    // A write of the settings tells no image change: the values are looked at again after each
    // of the window's operations and each write.
    connect(&form_, &TForm1::deviceOperationFinished, this, [this] { Tell(); });
    // `told_` starts from the current values, so the first Tell sends only what changed after
    // construction.
    told_ = Values();
}

QString MouseBusService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return QStringLiteral("no session bus");
    // The object is registered before the name. If the name then fails, the object is removed
    // again, so nothing is left half on the bus.
    if (!bus.registerObject(QString::fromLatin1(kBusPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
        return bus.lastError().message();
    if (!bus.registerService(QString::fromLatin1(kBusService))) {
        bus.unregisterObject(QString::fromLatin1(kBusPath));
        return bus.lastError().message();
    }
    return {};
}

int MouseBusService::Profile() const {
    if (form_.NoDeviceMark()) return 0;
    // The image counts profiles from 0: image profile 0 is told as 1.
    const int p = form_.Image().Profile() + 1;
    return p >= 1 && p <= kProfileCount ? p : 0;
}

int MouseBusService::CpiLevel() const {
    if (form_.NoDeviceMark()) return 0;
    const int level = form_.Image().CurrentCPI() + 1;
    return level >= 1 && level <= kCpiLevelCount ? level : 0;
}

int MouseBusService::LevelCount() const {
    return form_.NoDeviceMark() ? 0 : CpiLevelCountOf(form_.Image().CPISteps());
}

int MouseBusService::Cpi() const {
    const int level = CpiLevel();
    // Level 0 (no mouse, or out of range) gives a CPI of 0 without asking the image for a level
    // index.
    return level == 0 ? 0 : CpiValueOfIndex(form_.Image().CpiLevelIndex(level));
}

QVariantMap MouseBusService::Values() const {
    return {{QStringLiteral("Profile"), Profile()},
            {QStringLiteral("CpiLevel"), CpiLevel()},
            {QStringLiteral("LevelCount"), LevelCount()},
            {QStringLiteral("Cpi"), Cpi()}};
}

void MouseBusService::Tell() {
    // Several changes in one turn of the event loop give a single pass and at most one signal.
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        const QVariantMap now = Values();
        QVariantMap changed;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (told_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
        told_ = now;
        if (changed.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(kBusPath), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        // The standard PropertiesChanged arguments: the interface, the changed values, and an
        // empty list of invalidated names.
        signal << QString::fromLatin1(kBusInterface) << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    });
}

void MouseBusService::SwitchProfile(int profile) {
    if (profile < 1 || profile > kProfileCount) {
        // A local call with a bad profile just returns; there is no caller to answer.
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("the profile is 1, 2 or 3"));
        return;
    }
    host_.WhenIdle([this, profile] {
        if (profile == 1) form_.Btn_Main_0Click();
        if (profile == 2) form_.Btn_Switch_0Click();
        if (profile == 3) form_.Btn_Fixed_0Click();
    });
}

void MouseBusService::SetCpiLevel(int level) {
    // LevelCount is 0 while no mouse is read, so every level is refused then.
    if (level < 1 || level > LevelCount()) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("the level is one in use, 1..%1").arg(LevelCount()));
        return;
    }
    host_.WhenIdle([this, level] {
        form_.Editors().Cpi().SetCurrentLevel(level);
        form_.RedrawViews();
    });
}

int MouseBusService::RunCommand(const QStringList& args, const QString& folder, QString& out,
                                QString& err) {
    desktop::Request request;
    for (const QString& a : args) request.args.push_back(a.toStdString());
    request.workingDir = folder.toStdString();
    // The answer waits for the window's transfer, as a command of tkmvctl does.
    if (calledFromDBus()) {
        // The bus reply is sent later from the copied message. The 0 returned here is not sent to
        // the caller.
        setDelayedReply(true);
        const QDBusMessage call = message();
        host_.WhenIdle([this, request, call] {
            const desktop::Answer a = host_.Serve(request);
            QDBusConnection::sessionBus().send(call.createReply(
                {a.exitCode, QString::fromStdString(a.out), QString::fromStdString(a.err)}));
        });
        return 0;
    }
    // A local call runs the command at once, without waiting for the window to be idle.
    const desktop::Answer a = host_.Serve(request);
    out = QString::fromStdString(a.out);
    err = QString::fromStdString(a.err);
    return a.exitCode;
}

void MouseBusService::ActiveApplication(const QString& windowClass, const QString& name,
                                        const QString& appId) {
    std::vector<std::string> ids;
    // Empty ids are skipped, so "all empty" gives an empty list, which means no window is in
    // front.
    for (const QString& id : {windowClass, name, appId}) {
        if (id.isEmpty()) continue;
        // Longer than any id can be (UTF-8 has at least one byte per UTF-16 unit): not copied.
        std::string text = id.size() > static_cast<qsizetype>(desktop::kMaxAppIdLength)
                               ? std::string(desktop::kMaxAppIdLength + 1, 'x')
                               : id.toStdString();
        // The first refused id ends the call: the ids gathered so far are dropped and the host
        // hears nothing.
        if (const std::string why = desktop::CheckAppId(text); !why.empty()) {
            if (calledFromDBus())
                sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(why));
            return;
        }
        ids.push_back(std::move(text));
    }
    host_.ActiveApplication(ids);
}

}  // namespace tkmv
