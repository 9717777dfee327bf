#include "app/app_follower.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>

#include "app/main_window.h"
#include "desktop/app_rules.h"

#if TKMV_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#endif

namespace tkmv {

AppFollower::AppFollower(TForm1& form, Hooks hooks, QObject* parent)
    : QObject(parent), form_(form), hooks_(std::move(hooks)) {
    registration_ = form_.Session().Observe(*this);
}

void AppFollower::ReadShown() {
    if (!waitsForMouse_) return;
    waitsForMouse_ = false;
    ActiveChanged(current_);
}

void AppFollower::ActiveChanged(const std::vector<std::string>& appIds) {
    const auto thisProgram = [](const std::string& id) {
        for (const QString& own :
             {QCoreApplication::applicationName(), QGuiApplication::desktopFileName()})
            if (!own.isEmpty() && desktop::SameApplication(id, own.toStdString())) return true;
        return false;
    };
    current_ = appIds;
    // While this program's own window is in front the user works on the mouse in it: its
    // profile stays as it is.
    if (std::any_of(appIds.begin(), appIds.end(), thisProgram)) return;
    if (!appIds.empty()) lastOther_ = appIds;
    // The rules are read at each change: `tkmvctl desktop app` counts at once. A broken file
    // counts as no rules (the user is told by `tkmvctl desktop app list`).
    const desktop::AppRules rules = desktop::ReadAppRules(hooks_.rules).rules;
    if (rules.rules.empty() && !rules.noMatch) return;
    hooks_.whenIdle([this, rules, appIds] {
        // Asked again now: the mouse's profile may have changed while the switch waited.
        if (form_.NoDeviceMark() || !form_.Link().Accepted()) {
            // The application came to the front before the mouse was read (at start, or while
            // it was away): its profile is taken once the mouse is there.
            waitsForMouse_ = true;
            return;
        }
        const std::optional<int> profile =
            desktop::ProfileToFollow(rules, appIds, form_.Image().Profile() + 1);
        if (!profile) return;
        ++switches_;
        // The profile buttons' own switch, with its writes.
        if (*profile == 1) form_.Btn_Main_0Click();
        if (*profile == 2) form_.Btn_Switch_0Click();
        if (*profile == 3) form_.Btn_Fixed_0Click();
    });
}

#if TKMV_HAVE_XCB

struct ActiveWindowWatch::X11 {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t active = 0;
};

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

std::unique_ptr<ActiveWindowWatch> ActiveWindowWatch::Start(Changed changed, std::string* why) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        if (why)
            *why = "the desktop (" + QGuiApplication::platformName().toStdString() +
                   ") tells this program no application in front: only X11 does";
        return nullptr;
    }
    std::unique_ptr<ActiveWindowWatch> watch(new ActiveWindowWatch(std::move(changed)));
    X11& x = *watch->x11_;
    x.c = x11->connection();
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    x.active = Atom(x.c, "_NET_ACTIVE_WINDOW");
    // The root window's property events, added to the events Qt's connection already takes.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, x.root), nullptr);
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.c);
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    watch->ReadActive();
    return watch;
}

bool ActiveWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window != x11_->root || property->atom != x11_->active) return false;
    // Read after the event has been handled: not inside Qt's event processing.
    if (!readQueued_) {
        readQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            readQueued_ = false;
            ReadActive();
        });
    }
    return false;
}

void ActiveWindowWatch::ReadActive() {
    X11& x = *x11_;
    std::vector<std::string> ids;
    xcb_get_property_reply_t* active = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, x.root, x.active, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    xcb_window_t window = 0;
    if (active && active->format == 32 &&
        xcb_get_property_value_length(active) >= 4) {
        window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active));
    }
    std::free(active);
    if (window != 0) {
        // WM_CLASS: the instance, then the class, each ended by a NUL.
        xcb_get_property_reply_t* wmClass = xcb_get_property_reply(
            x.c, xcb_get_property(x.c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr);
        if (wmClass && wmClass->format == 8) {
            const char* text = static_cast<const char*>(xcb_get_property_value(wmClass));
            const int length = xcb_get_property_value_length(wmClass);
            std::vector<std::string> parts;
            std::string part;
            for (int i = 0; i < length; ++i) {
                if (text[i] == '\0') {
                    parts.push_back(part);
                    part.clear();
                } else {
                    part += text[i];
                }
            }
            if (!part.empty()) parts.push_back(part);
            if (parts.size() >= 2 && !parts[1].empty()) ids.push_back(parts[1]);
            if (!parts.empty() && !parts[0].empty()) ids.push_back(parts[0]);
        }
        std::free(wmClass);
    }
    if (read_ && ids == last_) return;
    read_ = true;
    last_ = ids;
    if (changed_) changed_(ids);
}

#else

struct ActiveWindowWatch::X11 {};

std::unique_ptr<ActiveWindowWatch> ActiveWindowWatch::Start(Changed, std::string* why) {
    if (why) *why = "this program was built without X11 (xcb): it cannot see the application in front";
    return nullptr;
}

bool ActiveWindowWatch::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

void ActiveWindowWatch::ReadActive() {}

#endif

ActiveWindowWatch::ActiveWindowWatch(Changed changed)
    : changed_(std::move(changed)), x11_(std::make_unique<X11>()) {}

ActiveWindowWatch::~ActiveWindowWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

}  // namespace tkmv
