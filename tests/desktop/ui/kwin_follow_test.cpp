// Following the application in front on KDE Plasma under Wayland: the program loads its KWin
// script into a test KWin on a private session bus and runs it, and the application the script
// reports over the program's bus service switches the profile by the rules. Run by the ctest
// "app_notices_bus" inside dbus-run-session (skipped without a session bus).
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <algorithm>
#include <fstream>

#include "app/bus_service.h"
#include "app/desktop_host.h"
#include "app/kwin_script.h"
#include "app/ui/window_fixture.h"

namespace tkmv::testing {

// A loaded script's object, as KWin offers it.
class FakeKWinScriptObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
  public:
    int runs = 0;
  public slots:
    void run() { ++runs; }
};

// KWin's scripting interface (/Scripting, org.kde.kwin.Scripting), keeping what it was asked.
class FakeKWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
  public:
    explicit FakeKWinScripting(QDBusConnection bus) : bus_(std::move(bus)) {}

    std::vector<QString> calls;  // "load <file> <name>", "unload <name>", ...
    std::map<QString, QString> loaded;  // plugin name -> file
    std::vector<std::unique_ptr<FakeKWinScriptObject>> objects;
    bool oldPaths = false;      // KWin 5 before the scripts' objects moved under /Scripting
    bool dropsScripts = false;  // a script that fails is dropped at once
    bool keepsScripts = false;  // a script of another program's that does not go

  public slots:
    int loadScript(const QString& file, const QString& name) {
        calls.push_back(QStringLiteral("load %1 %2").arg(file, name));
        if (loaded.count(name)) return -1;
        loaded[name] = file;
        const int id = static_cast<int>(objects.size());
        objects.push_back(std::make_unique<FakeKWinScriptObject>());
        bus_.registerObject(oldPaths ? QStringLiteral("/%1").arg(id)
                                     : QStringLiteral("/Scripting/Script%1").arg(id),
                            objects.back().get(), QDBusConnection::ExportAllSlots);
        if (dropsScripts) loaded.erase(name);
        return id;
    }
    bool unloadScript(const QString& name) {
        calls.push_back(QStringLiteral("unload %1").arg(name));
        return !keepsScripts && loaded.erase(name) > 0;
    }
    bool isScriptLoaded(const QString& name) {
        calls.push_back(QStringLiteral("loaded? %1").arg(name));
        return loaded.count(name) > 0;
    }

  private:
    QDBusConnection bus_;
};

namespace {

const char kFakeKWinConnection[] = "fake-kwin";

class KWinFollowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* name : {"XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "TKMV_KWIN_SCRIPT"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        script_ = QStringLiteral(TKMV_SOURCE_DIR "/packaging/kwin/contents/code/main.js");
        qputenv("TKMV_KWIN_SCRIPT", script_.toLocal8Bit());
        rules_ = dir_.filePath("applications.toml").toStdString();
        std::ofstream(rules_) << "no_match = \"keep\"\n[applications]\nsteam_app_570 = 2\n"
                                 "\"org.kde.krita\" = 3\n";
    }
    void TearDown() override {
        host_.reset();
        // KWin's objects go with its connection, and its name with them.
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kFakeKWinConnection));
        kwin_.reset();
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
        WindowTest::TearDown();
    }
    // A test KWin on its own connection, as KWin is another program.
    FakeKWinScripting& StartKWin() {
        QDBusConnection bus = QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QString::fromLatin1(kFakeKWinConnection));
        kwin_ = std::make_unique<FakeKWinScripting>(bus);
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/Scripting"), kwin_.get(),
                                       QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(QString::fromLatin1(kKWinService)));
        return *kwin_;
    }
    // The window on the virtual mouse, its bus service, and following.
    std::string StartProgram() {
        MakeForm();
        Arrive();
        host_ = std::make_unique<DesktopHost>(
            *form_, [](const desktop::Request&) { return desktop::Answer{}; });
        EXPECT_EQ(host_->StartBusService(), QString());
        return host_->FollowApplications(rules_);
    }
    bool Settled() const {
        const KWinScript* s = host_->KWinFollower();
        return s && (s->GetState() == KWinScript::State::Running ||
                     s->GetState() == KWinScript::State::Failed);
    }
    // ActiveApplication called by another program, as the script calls it.
    QDBusMessage Report(const QString& windowClass, const QString& name, const QString& appId) {
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                               QStringLiteral("kwin-test-client"));
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromLatin1(kBusService), QString::fromLatin1(kBusPath),
            QString::fromLatin1(kBusInterface), QStringLiteral("ActiveApplication"));
        m << windowClass << name << appId;
        QDBusPendingCall pending = client.asyncCall(m);
        SpinUntil([&] { return pending.isFinished(); }, 10000);
        // The switch runs once the window is idle.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pending.reply();
    }
    int MouseProfile() const { return (firmware_->Working()[164] & 0x0F) + 1; }

    QString script_;
    std::string rules_;
    std::unique_ptr<FakeKWinScripting> kwin_;
    std::unique_ptr<DesktopHost> host_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(KWinFollowTest, TheScriptIsLoadedRunAndUnloadedAndItsReportsSwitchTheProfile) {
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(kKWinService)))
        GTEST_SKIP() << "a real KWin is on this session bus";
    // KWin 6's object paths, and KWin 5's before them.
    for (const bool oldPaths : {false, true}) {
        SCOPED_TRACE(oldPaths ? "KWin 5" : "KWin 6");
        FakeKWinScripting& kwin = StartKWin();
        kwin.oldPaths = oldPaths;
        // Left by an earlier run that crashed.
        kwin.loaded[QString::fromLatin1(kKWinScriptName)] = QStringLiteral("/old/main.js");
        EXPECT_EQ(StartProgram(), "");
        ASSERT_TRUE(SpinUntil([&] { return Settled(); }));
        ASSERT_EQ(host_->KWinFollower()->GetState(), KWinScript::State::Running)
            << host_->KWinFollower()->Why().toStdString();
        const QString name = QString::fromLatin1(kKWinScriptName);
        const QString file = QFileInfo(script_).canonicalFilePath();
        const std::vector<QString> expected{QStringLiteral("unload ") + name,
                                            QStringLiteral("load %1 %2").arg(file, name),
                                            QStringLiteral("loaded? ") + name};
        EXPECT_EQ(kwin.calls, expected);
        ASSERT_EQ(kwin.objects.size(), 1u);
        EXPECT_EQ(kwin.objects[0]->runs, 1);
        EXPECT_EQ(host_->Following(), "on KDE Plasma under Wayland, through the program's KWin script");

        if (!oldPaths) {
            struct Step {
                QStringList report;  // class, name, desktop file
                int profile;
                std::size_t writes;
            };
            const std::vector<Step> steps{
                {{"steam_app_570", "", ""}, 2, 5},         // a rule: the switch's five writes
                {{"dolphin", "dolphin", "org.kde.dolphin"}, 2, 0},  // no rule: "keep"
                {{"", "", ""}, 2, 0},                       // no window in front
                {{"krita", "", "org.kde.krita"}, 3, 5},     // the desktop file's rule
                {{"krita", "", "org.kde.krita"}, 3, 0},     // the same again
            };
            for (const Step& s : steps) {
                SCOPED_TRACE(s.report.join(QLatin1Char(',')).toStdString());
                const std::size_t before = Trace().size();
                const QDBusMessage reply = Report(s.report[0], s.report[1], s.report[2]);
                EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
                EXPECT_EQ(SetFeatures(Trace(), before).size(), s.writes);
                EXPECT_EQ(MouseProfile(), s.profile);
            }
            // Bad input is refused whole: nothing is switched.
            const std::vector<QStringList> bad{
                {QString(300, QLatin1Char('a')), "", ""},
                {"", "", QString(100000, QLatin1Char('b'))},
                {"steam_app_570", QStringLiteral("x\ny"), ""},
            };
            for (const QStringList& b : bad) {
                const std::size_t before = Trace().size();
                const QDBusMessage reply = Report(b[0], b[1], b[2]);
                EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
                EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
                EXPECT_EQ(SetFeatures(Trace(), before).size(), 0u);
                EXPECT_EQ(MouseProfile(), 3);
            }
        }

        // The program ends: the script goes with it.
        host_.reset();
        ASSERT_TRUE(SpinUntil([&] { return kwin.calls.size() == expected.size() + 1; }));
        EXPECT_EQ(kwin.calls.back(), QStringLiteral("unload ") + name);
        EXPECT_TRUE(kwin.loaded.empty());
        form_.reset();
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kFakeKWinConnection));
        kwin_.reset();
    }
}

TEST_F(KWinFollowTest, AFailureIsSaidPlainly) {
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(kKWinService)))
        GTEST_SKIP() << "a real KWin is on this session bus";
    enum class Case { NoKWin, NoScriptFile, ScriptDropped, NameTaken };
    struct Expect {
        Case c;
        const char* following;
    };
    const char* failed = "not followed: loading the KWin script failed: ";
    for (const Expect& e : std::vector<Expect>{
             {Case::NoKWin, "KWin is not on the session bus"},
             {Case::NoScriptFile, "the program's KWin script is missing (/nonexistent/main.js)"},
             {Case::ScriptDropped, "KWin stopped the script at once (its log says why)"},
             {Case::NameTaken, "KWin holds another script named tkmv745x-follow"}}) {
        SCOPED_TRACE(e.following);
        if (e.c != Case::NoKWin) {
            FakeKWinScripting& kwin = StartKWin();
            kwin.dropsScripts = e.c == Case::ScriptDropped;
            kwin.keepsScripts = e.c == Case::NameTaken;
            if (e.c == Case::NameTaken)
                kwin.loaded[QString::fromLatin1(kKWinScriptName)] = QStringLiteral("/other.js");
        }
        if (e.c == Case::NoScriptFile) qputenv("TKMV_KWIN_SCRIPT", "/nonexistent/main.js");
        const std::string returned = StartProgram();
        if (host_->KWinFollower()) {
            ASSERT_TRUE(SpinUntil([&] { return Settled(); }));
        }
        const std::string expected =
            (e.c == Case::NoScriptFile ? std::string("not followed: ") : std::string(failed)) +
            e.following;
        EXPECT_EQ(host_->Following(), expected);
        if (e.c == Case::NoKWin || e.c == Case::NoScriptFile) {
            EXPECT_NE(returned, "") << "told at the start";
        }
        // A script of another program's is not unloaded at the end.
        host_.reset();
        QCoreApplication::processEvents();
        if (kwin_ && e.c == Case::NameTaken) {
            EXPECT_EQ(std::count(kwin_->calls.begin(), kwin_->calls.end(),
                                 QStringLiteral("unload tkmv745x-follow")),
                      1);
        }
        form_.reset();
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kFakeKWinConnection));
        kwin_.reset();
        qputenv("TKMV_KWIN_SCRIPT", script_.toLocal8Bit());
    }
}

}  // namespace
}  // namespace tkmv::testing

#include "kwin_follow_test.moc"
