/*
 * Desktop notices for the CPI level and profile changes the mouse reports. MouseNotices observes
 * the session, and each change goes through Notify. Notify rereads the settings file, asks whether
 * notices are wanted given the window's visibility, forms the text and passes it to the sink with
 * the last notice's id so the new one replaces it. The desktop sink sends a Notify call on the
 * session bus without waiting, and reports the returned id through a callback that updates the
 * shared lastId_.
 */
#include "app/notices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "desktop/desktop_settings.h"

namespace {

// The notice's picture as the "image-data" hint: width, height, row stride, alpha, bits per
// sample, channels and the pixels, (iiibiiay) on the bus.
struct NoticePicture {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = false;
    int bitsPerSample = 8;
    int channels = 3;
    QByteArray data;
};

// The fields go out in the order of the (iiibiiay) signature; this operator and the one below must
// keep the same order.
QDBusArgument& operator<<(QDBusArgument& a, const NoticePicture& p) {
    a.beginStructure();
    a << p.width << p.height << p.rowStride << p.hasAlpha << p.bitsPerSample << p.channels
      << p.data;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, NoticePicture& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.rowStride >> p.hasAlpha >> p.bitsPerSample >> p.channels >>
        p.data;
    a.endStructure();
    return a;
}

}  // namespace

// The metatype lets QVariant::fromValue wrap the picture, and the registration in the sink's
// constructor lets the bus marshal it inside the hints map.
Q_DECLARE_METATYPE(NoticePicture)

namespace tkmv {

namespace {

// How long a notice stays, in milliseconds: a glance at the new CPI.
constexpr int kNoticeTimeoutMs = 2500;
constexpr int kPictureSize = 32;

class DesktopNoticeSink : public NoticeSink {
  public:
    DesktopNoticeSink() { qDBusRegisterMetaType<NoticePicture>(); }

    void Show(const desktop::NoticeText& notice, std::uint32_t replaces,
              std::function<void(std::uint32_t)> shown) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus nothing is sent and `shown` is never called, so the previous id is
        // kept.
        if (!bus.isConnected()) return;
        NoticePicture picture;
        picture.width = picture.height = kPictureSize;
        // Three bytes per pixel with no padding: 32 * 3 = 96 bytes per row and 3072 bytes in all,
        // every pixel the level's colour.
        picture.rowStride = kPictureSize * 3;
        for (int i = 0; i < kPictureSize * kPictureSize; ++i) {
            picture.data.append(static_cast<char>(notice.colour.r));
            picture.data.append(static_cast<char>(notice.colour.g));
            picture.data.append(static_cast<char>(notice.colour.b));
        }
        QVariantMap hints;
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(picture));
        hints.insert(QStringLiteral("category"), QStringLiteral("device"));
        hints.insert(QStringLiteral("transient"), true);
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tkmv745x"));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        // Notify's arguments in order: application name, id to replace, icon, summary, body, no
        // actions, hints, timeout.
        call << QStringLiteral("tkmv745x") << static_cast<uint>(replaces)
             << QStringLiteral("tkmv745x") << QString::fromStdString(notice.summary)
             << QString::fromStdString(notice.body) << QStringList() << hints
             << kNoticeTimeoutMs;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        // The watcher is the connection's context and deletes itself once answered.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [shown = std::move(shown)](QDBusPendingCallWatcher* w) {
                             const QDBusPendingReply<uint> reply = *w;
                             // On an error reply `shown` is skipped, so lastId_ keeps the earlier
                             // id.
                             if (!reply.isError() && shown) shown(reply.value());
                             w->deleteLater();
                         });
    }
};

}  // namespace

std::unique_ptr<NoticeSink> MakeDesktopNoticeSink() {
    return std::make_unique<DesktopNoticeSink>();
}

MouseNotices::MouseNotices(DeviceSession& session, NoticeSink& sink, Sources sources)
    : session_(session), sink_(sink), sources_(std::move(sources)) {
    registration_ = session_.Observe(*this);
}

void MouseNotices::CpiLevelChanged(std::uint8_t level) {
    // A level that could not be read tells nothing to show.
    if (level < kCpiLevelCount) Notify(desktop::NoticeCause::CpiLevel);
}

void MouseNotices::ProfileChanged(int) {
    Notify(desktop::NoticeCause::Profile);
}

void MouseNotices::Notify(desktop::NoticeCause cause) {
    // When no windowShown function is given, the window counts as hidden.
    const bool windowShown = sources_.windowShown && sources_.windowShown();
    const desktop::DesktopSettingsRead read = desktop::ReadDesktopSettings(sources_.settings);
    if (!desktop::NoticesWanted(read.settings, windowShown)) return;
    const desktop::NoticeText text =
        desktop::FormNotice(cause, desktop::NoticeStateOf(session_.Image()), sources_.texts);
    // An empty summary means nothing to show; shown_ is then not counted.
    if (text.summary.empty()) return;
    ++shown_;
    // The callback holds its own copy of the shared pointer, so an answer arriving after this
    // object is gone still writes to live memory.
    sink_.Show(text, *lastId_, [last = lastId_](std::uint32_t id) { *last = id; });
}

}  // namespace tkmv
