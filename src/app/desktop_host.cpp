#include "app/desktop_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <cstdio>

#include "app/app_follower.h"
#include "app/bus_service.h"
#include "app/kwin_script.h"
#include "app/main_window.h"
#include "app/notices.h"
#include "app/tray.h"
#include "desktop/app_rules.h"
#include "desktop/command_channel.h"
#include "desktop/desktop_settings.h"
#include "desktop/following_status.h"
#include "desktop/ui/desktop_view.h"

namespace tkmv {

namespace {

// How soon a command that came while the window talked to the mouse is looked at again.
constexpr int kBusyRetryMs = 100;

}  // namespace

DesktopHost::DesktopHost(TForm1& form, Runner runner, QObject* parent)
    : QObject(parent), form_(form), runner_(std::move(runner)) {
    server_ = std::make_unique<desktop::CommandServer>(
        [this](const desktop::Request& request) { return Serve(request); });
    retry_.setSingleShot(true);
    retry_.setInterval(kBusyRetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (notifier_) notifier_->setEnabled(true);
        OnReadable();
    });
    // The window's own operation has ended: a command that waited for it runs now.
    connect(&form_, &TForm1::deviceOperationFinished, this, [this] {
        if (retry_.isActive()) {
            retry_.stop();
            QTimer::singleShot(0, this, [this] {
                if (notifier_) notifier_->setEnabled(true);
                OnReadable();
            });
        }
    });
}

DesktopHost::~DesktopHost() {
    form_.removeEventFilter(this);
    if (!statusFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(statusFile_, ec);
    }
}

QString DesktopHost::StartBusService() {
    if (!bus_) bus_ = new MouseBusService(form_, *this, this);
    return bus_->Register();
}

std::string DesktopHost::FollowApplications(const std::filesystem::path& rules) {
    if (!follower_) {
        AppFollower::Hooks hooks;
        hooks.whenIdle = [this](std::function<void()> action) { WhenIdle(std::move(action)); };
        hooks.rules = rules;
        follower_ = new AppFollower(form_, std::move(hooks), this);
    }
    rulesFile_ = rules;
    followWhy_.clear();
    activeWindow_.reset();
    // Under Wayland on KDE Plasma, KWin tells it (even to a program that runs on XWayland: its
    // X11 view shows X11 windows only).
    if (KWinScript::Wanted()) {
        QString why;
        const QString file = KWinScript::Find(&why);
        if (file.isEmpty()) {
            followWhy_ = why.toStdString();
        } else {
            if (!kwin_) {
                kwin_ = new KWinScript(QDBusConnection::sessionBus(), file, this);
                connect(kwin_, &KWinScript::stateChanged, this, [this] { OnKWinState(); });
            }
            startingKWin_ = true;
            kwin_->Load();
            startingKWin_ = false;
            if (kwin_->GetState() == KWinScript::State::Failed)
                followWhy_ = "loading the KWin script failed: " + kwin_->Why().toStdString();
        }
    } else {
        activeWindow_ = ActiveWindowWatch::Start(
            [this](const std::vector<std::string>& ids) { follower_->ActiveChanged(ids); },
            &followWhy_);
    }
    TellFollowing();
    return followWhy_;
}

void DesktopHost::OnKWinState() {
    if (kwin_->GetState() == KWinScript::State::Failed) {
        followWhy_ = "loading the KWin script failed: " + kwin_->Why().toStdString();
        // A failure after the start is told as the start tells one.
        if (!startingKWin_ && !desktop::ReadAppRules(rulesFile_).rules.rules.empty())
            std::fprintf(stderr, "tkmv745x: the profiles do not follow the application in front: %s\n",
                         followWhy_.c_str());
    } else {
        followWhy_.clear();
    }
    TellFollowing();
}

std::string DesktopHost::Following() const {
    if (kwin_ && followWhy_.empty()) {
        if (kwin_->GetState() == KWinScript::State::Running)
            return "on KDE Plasma under Wayland, through the program's KWin script";
        return "on KDE Plasma under Wayland: the program's KWin script is being loaded";
    }
    if (activeWindow_) return "on X11 (the active window's class, then its instance)";
    return "not followed: " + (followWhy_.empty() ? std::string("not started") : followWhy_);
}

void DesktopHost::TellFollowing() {
    if (!statusFile_.empty()) desktop::WriteFollowingStatus(statusFile_, Following());
    // The window's Desktop dialog says what is followed and adds the application in front.
    if (DesktopView* view = form_.Desktop(); view && follower_) {
        DesktopViewHooks hooks = view->Hooks();
        hooks.lastApplication = [this] { return follower_->LastOtherApplication(); };
        hooks.followingProblem = followWhy_;
        hooks.rules = rulesFile_;
        view->SetHooks(std::move(hooks));
    }
    emit followingChanged();
}

void DesktopHost::ActiveApplication(const std::vector<std::string>& ids) {
    if (!follower_) return;
    if (appReported_ && ids == lastApp_) return;
    appReported_ = true;
    lastApp_ = ids;
    follower_->ActiveChanged(ids);
}

bool DesktopHost::StartTray(bool background, const std::filesystem::path& settings) {
    background_ = background;
    settings_ = settings;
    if (!tray_) {
        Tray::Hooks hooks;
        hooks.whenIdle = [this](std::function<void()> action) { WhenIdle(std::move(action)); };
        hooks.settings = settings;
        tray_ = new Tray(form_, std::move(hooks), this);
        connect(tray_, &Tray::quitRequested, this, [this] { Quit(); });
        connect(this, &DesktopHost::commandServed, tray_, [this] { tray_->Refresh(); });
        form_.installEventFilter(this);
    }
    return tray_->Show();
}

bool DesktopHost::KeepsRunningInTray() const {
    if (!tray_ || !tray_->Icon() || !tray_->Icon()->isVisible()) return false;
    return background_ || desktop::ReadDesktopSettings(settings_).settings.backgroundStart;
}

void DesktopHost::Quit() {
    quitting_ = true;
    form_.close();
}

bool DesktopHost::eventFilter(QObject* watched, QEvent* e) {
    if (watched == &form_ && e->type() == QEvent::Close) {
        if (!quitting_ && KeepsRunningInTray()) {
            e->ignore();
            form_.hide();
            return true;
        }
        // The window closes (or, during an operation, closes itself when it has ended): the
        // program ends with it, whether the window was shown or not.
        QTimer::singleShot(0, this, [this] {
            if (!form_.isVisible() && !form_.InDeviceOperation()) QApplication::quit();
        });
    }
    return QObject::eventFilter(watched, e);
}

void DesktopHost::WhenIdle(std::function<void()> action) {
    if (WindowBusy() || server_->Serving()) {
        QTimer::singleShot(kBusyRetryMs, this,
                           [this, action = std::move(action)]() mutable { WhenIdle(std::move(action)); });
        return;
    }
    form_.RunDeviceOperation(action);
}

void DesktopHost::ShowNotices(std::unique_ptr<NoticeSink> sink,
                              const std::filesystem::path& settings) {
    notices_.reset();
    sink_ = std::move(sink);
    MouseNotices::Sources sources;
    sources.windowShown = [this] { return form_.isVisible() && !form_.isMinimized(); };
    sources.texts = [this](std::string_view key) {
        return form_.Langs().FindText(form_.LangIndex(), key).value_or(std::string());
    };
    sources.settings = settings;
    notices_ = std::make_unique<MouseNotices>(form_.Session(), *sink_, std::move(sources));
}

std::string DesktopHost::Listen(const std::filesystem::path& socketPath, bool* alreadyRunning) {
    const std::string error = server_->Listen(socketPath, alreadyRunning);
    if (!error.empty()) return error;
    statusFile_ = desktop::FollowingStatusPath(socketPath);
    TellFollowing();
    notifier_ = new QSocketNotifier(server_->ListeningFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    // While a command runs, its transfers may run the event loop: the connections that wait
    // stay queued until it has ended.
    server_->SetServingChanged([this](bool serving) {
        if (!notifier_) return;
        notifier_->setEnabled(!serving);
        if (!serving) QTimer::singleShot(0, this, [this] { OnReadable(); });
    });
    return {};
}

bool DesktopHost::Listening() const {
    return server_->Listening();
}

bool DesktopHost::WindowBusy() const {
    return form_.InDeviceOperation() || form_.Link().InTransfer() || form_.BusyReading();
}

void DesktopHost::OnReadable() {
    if (!server_->Listening() || server_->Serving()) return;
    // A command never runs inside one of the window's transfers (their waits run the event
    // loop): it waits in the socket's queue until the window is done.
    if (WindowBusy()) {
        if (notifier_) notifier_->setEnabled(false);
        retry_.start();
        return;
    }
    server_->HandleReadable();
}

desktop::Answer DesktopHost::Serve(const desktop::Request& request) {
    desktop::Answer answer;
    form_.SetCallerTakesMessages(true);
    // As the window's own buttons run theirs: input and the poll wait for it.
    form_.RunDeviceOperation([&] { answer = runner_(request); });
    form_.SetCallerTakesMessages(false);
    if (answer.exitCode != desktop::kExitNotHeld) {
        ++served_;
        form_.RedrawViews();
        emit commandServed();
    }
    return answer;
}

}  // namespace tkmv
