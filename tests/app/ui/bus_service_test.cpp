// The program's interface on the session bus, called over a private bus: run by the ctest
// "app_notices_bus" inside dbus-run-session (skipped without a session bus).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "app/bus_service.h"
#include "app/desktop_host.h"
#include "app/ui/window_fixture.h"
#include "image/image.h"

namespace tkmv::testing {

// Keeps the PropertiesChanged signals of the program's object.
class PropertiesSpy : public QObject {
    Q_OBJECT
  public:
    // The changed-properties map of each PropertiesChanged signal, in the order they came.
    std::vector<QVariantMap> changes;
  public slots:
    // The slot takes the signal's three arguments but keeps only the map of changed values.
    void Changed(const QString&, const QVariantMap& changed, const QStringList&) {
        changes.push_back(changed);
    }
};

namespace {

class MouseBusTest : public WindowTest {
  protected:
    // The host was made from *form_, so it is destroyed before the fixture's own teardown.
    void TearDown() override {
        host_.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<DesktopHost> host_;
};

TEST_F(MouseBusTest, PropertiesMethodsAndChangeSignals) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    // A bus of its own: a connection that is not the service's, as another program has.
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                           QStringLiteral("bus-test-client"));
    MakeForm();
    Arrive();
    // The runner echoes the first argument and the working folder and exits with 7. The RunCommand
    // reply can then be traced back to the request it was given.
    host_ = std::make_unique<DesktopHost>(*form_, [](const desktop::Request& r) {
        desktop::Answer a;
        a.out = "ran " + r.args.front() + " in " + r.workingDir + "\n";
        a.exitCode = 7;
        return a;
    });
    // An empty string means the service registered on the session bus.
    ASSERT_EQ(host_->StartBusService(), QString());
    PropertiesSpy spy;
    // The subscription goes through the client connection, so the signals are seen as another
    // program sees them.
    ASSERT_TRUE(client.connect(QString::fromLatin1(kBusService), QString::fromLatin1(kBusPath),
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &spy,
                               SLOT(Changed(QString, QVariantMap, QStringList))));
    // The call is asynchronous and the event loop spins until it finishes, for at most 10000 ms.
    // The service answering it runs in this same process and needs that loop.
    const auto call = [&](const QString& method, const QVariantList& args,
                          const QString& interface = QString::fromLatin1(kBusInterface)) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromLatin1(kBusService), QString::fromLatin1(kBusPath), interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(m);
        SpinUntil([&] { return pending.isFinished(); }, 10000);
        return pending.reply();
    };

    // GetAll goes to the standard properties interface and names the program's interface. Its one
    // argument is an a{sv} map, unpacked with qdbus_cast.
    const QDBusMessage all = call(QStringLiteral("GetAll"), {QString::fromLatin1(kBusInterface)},
                                  QStringLiteral("org.freedesktop.DBus.Properties"));
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    const QVariantMap values = qdbus_cast<QVariantMap>(all.arguments().at(0));
    EXPECT_EQ(values.value(QStringLiteral("Profile")).toInt(), 1);
    // LevelCount must agree with the count the image's own CPI steps give.
    EXPECT_EQ(values.value(QStringLiteral("LevelCount")).toInt(),
              CpiLevelCountOf(form_->Image().CPISteps()));

    // The profile is numbered from 1 on the bus. The mouse keeps it from 0 in the low four bits of
    // byte 164 of its working memory, hence the + 1.
    EXPECT_EQ(call(QStringLiteral("SwitchProfile"), {2}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(SpinUntil([&] { return !spy.changes.empty(); }));
    EXPECT_EQ(spy.changes.back().value(QStringLiteral("Profile")).toInt(), 2);
    EXPECT_EQ((firmware_->Working()[164] & 0x0F) + 1, 2);

    // Level 9 is refused as an argument error, not carried out.
    const QDBusMessage bad = call(QStringLiteral("SetCpiLevel"), {9});
    EXPECT_EQ(bad.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(bad.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));

    const QDBusMessage ran =
        call(QStringLiteral("RunCommand"), {QStringList{QStringLiteral("keys")}, QStringLiteral("/tmp")});
    ASSERT_EQ(ran.type(), QDBusMessage::ReplyMessage) << ran.errorMessage().toStdString();
    // The reply has three arguments: the runner's exit code is the first and its output the
    // second.
    ASSERT_EQ(ran.arguments().size(), 3);
    EXPECT_EQ(ran.arguments().at(0).toInt(), 7);
    EXPECT_EQ(ran.arguments().at(1).toString(), QStringLiteral("ran keys in /tmp\n"));
    // The client connection, the service name and the object are all released, so a later test on
    // the same bus can register them again.
    QDBusConnection::disconnectFromBus(QStringLiteral("bus-test-client"));
    bus.unregisterService(QString::fromLatin1(kBusService));
    bus.unregisterObject(QString::fromLatin1(kBusPath));
}

}  // namespace
}  // namespace tkmv::testing

#include "bus_service_test.moc"
