// Keys and mouse buttons typed anywhere on the desktop while a macro is being recorded.
//
// On X11 the XInput 2 extension hands any client the raw key and button events of the whole
// display (no privileges needed); they arrive through Qt's own connection, on the UI thread, in
// the order they happened. Wayland lets no client see other windows' input, and the offscreen
// platform has no input at all: there Available() is false and the recording takes what the
// window itself receives.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

namespace tkmv {

class GlobalInputCapture : public QObject, public QAbstractNativeEventFilter {
  public:
    struct Event {
        bool key = false;     // a key (else a mouse button)
        bool press = false;   // pressed (else released)
        bool repeat = false;  // the X server's auto-repeat of a held key
        unsigned code = 0;    // the key's native scan code (evdev code + 8) or the X button
    };
    using Sink = std::function<void(const Event&)>;

    explicit GlobalInputCapture(QObject* parent = nullptr);
    ~GlobalInputCapture() override;

    // Whether the display may deliver other windows' input (X11 with the XInput extension).
    static bool Available();

    // Starts delivering every key and button event of the display to `sink`; false when the
    // display cannot.
    bool Start(Sink sink);
    void Stop();
    bool Running() const { return running_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    bool Select(bool on);

    Sink sink_;
    bool running_ = false;
    std::uint8_t opcode_ = 0;
};

// The macro's mouse button bit of X button `button` (1 left, 2 middle, 3 right, 8 back,
// 9 forward); 0 for the wheel and other buttons.
std::uint8_t MacroButtonOfXButton(unsigned button);

}  // namespace tkmv
