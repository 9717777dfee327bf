#include "macros/ui/global_capture.h"

#include <QGuiApplication>

#include "macros/event_stream.h"

#if TKMV_HAVE_XINPUT2
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#endif

namespace tkmv {

namespace {

#if TKMV_HAVE_XINPUT2
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The XInput extension's major opcode, or 0 when the display lacks it. (Its version is not
// asked again: Qt has settled it on this connection, and a second, different request is an
// error. Whether raw events can be had shows when they are selected.)
std::uint8_t XInputOpcode(xcb_connection_t* c) {
    if (!c) return 0;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    return ext && ext->present ? ext->major_opcode : 0;
}
#endif

}  // namespace

std::uint8_t MacroButtonOfXButton(unsigned button) {
    switch (button) {
        case 1:
            return kMacroButtonLeft;
        case 2:
            return kMacroButtonMiddle;
        case 3:
            return kMacroButtonRight;
        case 8:
            return kMacroButtonBackward;
        case 9:
            return kMacroButtonForward;
        default:
            return 0;
    }
}

GlobalInputCapture::GlobalInputCapture(QObject* parent) : QObject(parent) {}

GlobalInputCapture::~GlobalInputCapture() {
    Stop();
}

bool GlobalInputCapture::Available() {
#if TKMV_HAVE_XINPUT2
    return XInputOpcode(Connection()) != 0;
#else
    return false;
#endif
}

bool GlobalInputCapture::Select(bool on) {
#if TKMV_HAVE_XINPUT2
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask =
        on ? (XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE)
           : 0;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, screen->root, 1, &mask.head));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
#else
    (void)on;
    return false;
#endif
}

bool GlobalInputCapture::Start(Sink sink) {
    if (running_) return true;
#if TKMV_HAVE_XINPUT2
    opcode_ = XInputOpcode(Connection());
    if (opcode_ == 0 || !Select(true)) return false;
    sink_ = std::move(sink);
    qApp->installNativeEventFilter(this);
    running_ = true;
    return true;
#else
    (void)sink;
    return false;
#endif
}

void GlobalInputCapture::Stop() {
    if (!running_) return;
    running_ = false;
    Select(false);
    if (qApp) qApp->removeNativeEventFilter(this);
    sink_ = nullptr;
}

bool GlobalInputCapture::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* /*result*/) {
#if TKMV_HAVE_XINPUT2
    if (!running_ || eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC) return false;
    const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
    if (ge->extension != opcode_) return false;
    Event e;
    switch (ge->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto* raw = static_cast<const xcb_input_raw_key_press_event_t*>(message);
            e.key = true;
            e.press = ge->event_type == XCB_INPUT_RAW_KEY_PRESS;
            e.repeat = (raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0;
            e.code = raw->detail;
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const auto* raw = static_cast<const xcb_input_raw_button_press_event_t*>(message);
            e.press = ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
            e.code = raw->detail;
            break;
        }
        default:
            return false;
    }
    // The sink may stop the capture (the limit was reached): keep it alive for the call.
    const Sink sink = sink_;
    if (sink) sink(e);
    return true;
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}

}  // namespace tkmv
