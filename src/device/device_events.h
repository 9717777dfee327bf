#pragma once

#include <cstdint>

namespace tkmv {

// What happens to the mouse, as the device link and its status listener find it. The session
// (DeviceSession) takes these first and brings the in-memory image up to date; the views then
// redraw from the image. All run on the owner's (UI) thread.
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
