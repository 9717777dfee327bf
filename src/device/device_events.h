#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tkmv {

// A message for the user. The core never holds the texts of the languages: it names the message
// by its language keys ("Str100", "Str101": shown one below the other after a blank line), and
// only where no key exists (a file's problem, which names the file) by a ready text.
struct UserMessage {
    std::vector<std::string> keys;
    std::string text;

    static UserMessage Key(std::string key) { return UserMessage{{std::move(key)}, {}}; }
    static UserMessage Text(std::string text) { return UserMessage{{}, std::move(text)}; }
    bool Empty() const { return keys.empty() && text.empty(); }
};

// One step of a running device operation, so that a caller keeps its loading overlay animating
// without the device layer ever running the event loop itself.
struct ProgressStep {
    enum class Kind {
        Begun,    // an operation that sends or reads many reports begins
        Report,   // a piece of a transfer is about to go out or come in
        Wait,     // one short step of a wait for the mouse passed
        Settled,  // the reports of a write have gone out; what follows is no longer a transfer
    };
    Kind kind = Kind::Report;
};

// What happens to the mouse, as the device link and its status listener find it. The session
// (DeviceSession) takes these first and brings the in-memory image up to date; the views then
// redraw from the image. All run on the owner's (UI) thread.
//
// The first six are what the mouse did. The rest are what the link's operations tell their
// caller while they run; none of them draws anything, and a caller that shows nothing may
// leave them as they are.
class DeviceEvents {
  public:
    virtual ~DeviceEvents() = default;

    // A found mouse identified itself with an accepted identity: it is to be read completely
    // (ImageTransfer::BtnRead).
    virtual void MouseAccepted() = 0;
    // The manufacturer and product numbers a found mouse reported (accepted or not).
    virtual void IdentityRead(std::uint8_t manufacturer, std::uint8_t product) = 0;
    // There is no usable mouse: the built-in defaults are shown again (RefreshErrorAP).
    virtual void NoMouse() = 0;
    // The mouse went away: what was read from it (device macro lists, light type, report rate)
    // is forgotten.
    virtual void MouseRemoved() = 0;
    // The mouse's own buttons changed the current CPI level: `level` is the byte at EEPROM
    // offset 166 (0xFF when the read failed; 0..7 is level level + 1).
    virtual void CpiLevelChanged(std::uint8_t level) = 0;
    // The mouse's own buttons changed the profile: `profileByte` is the byte at EEPROM offset 164
    // (profile in the low nibble, 0..2; other values never arrive here).
    virtual void ProfileChanged(std::uint8_t profileByte) = 0;

    // A step of the running operation (see ProgressStep).
    virtual void Progress(ProgressStep) {}
    // Something the user is to be told (the mouse is lost, the program cannot use it...).
    virtual void Message(const UserMessage&) {}
    // A found mouse reported an identity this program does not accept.
    virtual void MouseRefused(const UserMessage&) {}
    // An operation that replaces what the pages show begins, or the mouse is being found lost:
    // open pop-up menus no longer apply.
    virtual void OperationStarted() {}
    // The pages are closed to input (true: no usable mouse, or an operation replaces the image)
    // or open again.
    virtual void PagesCovered(bool) {}
    // The 3500 ms poll is switched on or off.
    virtual void PollTimerChanged(bool) {}
};

class NullDeviceEvents : public DeviceEvents {
  public:
    void MouseAccepted() override {}
    void IdentityRead(std::uint8_t, std::uint8_t) override {}
    void NoMouse() override {}
    void MouseRemoved() override {}
    void CpiLevelChanged(std::uint8_t) override {}
    void ProfileChanged(std::uint8_t) override {}
};

}  // namespace tkmv
