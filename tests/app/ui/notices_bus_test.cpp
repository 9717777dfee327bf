// The notices over a real session bus, against a test notification service: run by the ctest
// "app_notices_bus" inside dbus-run-session (skipped without a session bus).
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QObject>

#include "app/notices.h"
#include "app/ui/window_fixture.h"

namespace tkmv::testing {

// org.freedesktop.Notifications as a notification daemon offers it, keeping what it was asked.
class TestNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    // The arguments of one Notify call; the actions list is not kept.
    struct Call {
        QString app, icon, summary, body;
        uint replaces = 0;
        QVariantMap hints;
        int timeout = 0;
    };
    std::vector<Call> calls;

  public slots:
    // The arguments follow the Notify method of the notification interface: app name, id to
    // replace, icon, summary, body, actions, hints and timeout. A non-zero id to replace is
    // returned as it came. Otherwise a new id is 7 plus the count of calls, so the first call gets
    // 8, never 0.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int timeout) {
        calls.push_back({app, icon, summary, body, replaces, hints, timeout});
        return replaces != 0 ? replaces : 7 + static_cast<uint>(calls.size());
    }
    // The only capability offered is "body".
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

namespace {

class NoticesBusTest : public WindowTest {};

TEST_F(NoticesBusTest, TheNoticeGoesToTheServiceAndReplacesTheLastOne) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    TestNotificationService service;
    // The object at the standard path and the well-known name are claimed on the session bus, so
    // the sink's calls reach this in-process service.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    std::unique_ptr<NoticeSink> sink = MakeDesktopNoticeSink();
    std::vector<std::uint32_t> ids;
    // The summary, the body and the level's colour, which later becomes the picture.
    desktop::NoticeText text{"CPI 1600, level 2 of 4", "Game Mode", Colour{255, 128, 0}};
    // 0 asks for a new notice. The callback receives the id the service gave it, 8 here.
    sink->Show(text, 0, [&](std::uint32_t id) { ids.push_back(id); });
    ASSERT_TRUE(SpinUntil([&] { return ids.size() == 1; }));
    text.summary = "CPI 800, level 1 of 4";
    // The first notice's id is passed, so the service must see it as the one to replace.
    sink->Show(text, ids[0], [&](std::uint32_t id) { ids.push_back(id); });
    ASSERT_TRUE(SpinUntil([&] { return ids.size() == 2; }));

    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.calls[0].app, QStringLiteral("tkmv745x"));
    EXPECT_EQ(service.calls[0].summary, QStringLiteral("CPI 1600, level 2 of 4"));
    EXPECT_EQ(service.calls[0].body, QStringLiteral("Game Mode"));
    EXPECT_EQ(service.calls[0].replaces, 0u);
    EXPECT_EQ(service.calls[1].replaces, ids[0]) << "in place of the first";
    EXPECT_EQ(service.calls[1].summary, QStringLiteral("CPI 800, level 1 of 4"));
    // The level's colour as the picture: image-data (iiibiiay), 32x32 RGB.
    const QVariant picture = service.calls[0].hints.value(QStringLiteral("image-data"));
    ASSERT_TRUE(picture.canConvert<QDBusArgument>());
    const QDBusArgument arg = picture.value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = true;
    QByteArray data;
    arg.beginStructure();
    arg >> width >> height >> stride >> alpha >> bits >> channels >> data;
    arg.endStructure();
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    // 32 pixels of 3 bytes each give a row of 96 bytes. 32 such rows give 3072 bytes of data.
    EXPECT_EQ(stride, 96);
    EXPECT_FALSE(alpha);
    EXPECT_EQ(channels, 3);
    ASSERT_EQ(data.size(), 32 * 96);
    // The first pixel is the notice's colour 255, 128, 0, in red, green, blue order.
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 255);
    EXPECT_EQ(static_cast<unsigned char>(data[1]), 128);
    EXPECT_EQ(static_cast<unsigned char>(data[2]), 0);
    // The name and object are released so a later test can claim them.
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

}  // namespace
}  // namespace tkmv::testing

#include "notices_bus_test.moc"
