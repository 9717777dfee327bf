#pragma once

// One connection to the mouse as the window and the command line hold it: the device link, the
// in-memory image and its transfer. The session takes the device events first and brings the
// image up to date (a read, the built-in defaults, the CPI level or profile the mouse's own
// buttons changed); only then are the views told, so that they redraw from the image.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "device/busy_ui.h"
#include "device/clock.h"
#include "device/device_events.h"
#include "device/device_link.h"
#include "device/hid_backend.h"
#include "image/image.h"
#include "image/profile_file.h"
#include "image/transfer/image_transfer.h"

namespace tkmv {

// What the owner shows of the session; each runs after the image was updated, and any may be
// empty. The whole image is shown through TransferHooks::refreshUI, as after every read.
struct SessionViews {
    // The no-device state: the image holds the built-in defaults again.
    std::function<void()> noMouse;
    // The mouse went away: drop what was shown of it (device macro lists...).
    std::function<void()> mouseRemoved;
    // The manufacturer and product numbers a found mouse reported.
    std::function<void(std::uint8_t manufacturer, std::uint8_t product)> identity;
    // An accepted mouse was read (the image and every page are shown already).
    std::function<void(const ReadResult&)> mouseRead;
    // The CPI level the mouse reported (0xFF when unknown; 0..7 are stored in the image).
    std::function<void(std::uint8_t level)> cpiLevel;
    // The profile 1..3 the mouse switched to (stored in the image).
    std::function<void(int profile)> profile;
};

class DeviceSession : public DeviceEvents {
  public:
    DeviceSession(HidBackend& backend, BusyUi& ui, Clock& clock, TransferHooks hooks = {});
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    ConfigImage& Image() { return image_; }
    const ConfigImage& Image() const { return image_; }
    DeviceLink& Link() { return link_; }
    ImageTransfer& Transfer() { return transfer_; }
    SessionViews& Views() { return views_; }
    // The outcome of the last read of an accepted mouse, if any since ForgetLastRead().
    const std::optional<ReadResult>& LastRead() const { return lastRead_; }
    // The manufacturer and product numbers the mouse reported last; none before a mouse answered
    // and after it went away.
    const std::optional<std::array<std::uint8_t, 2>>& ReportedIdentity() const {
        return identity_;
    }
    void ForgetLastRead() { lastRead_.reset(); }

    // The no-device part of the image: for an "I2C" program the built-in default image 1 is
    // distributed into the image and shown (with BusyReading set meanwhile). Returns the first
    // problem with a built-in default image, if any.
    ImageFileStatus ShowDefaults();

    // ---- DeviceEvents ----
    void MouseAccepted() override;
    void IdentityRead(std::uint8_t manufacturer, std::uint8_t product) override;
    void NoMouse() override;
    void MouseRemoved() override;
    void CpiLevelChanged(std::uint8_t level) override;
    void ProfileChanged(std::uint8_t profileByte) override;

  private:
    ConfigImage image_;
    DeviceLink link_;
    ImageTransfer transfer_;
    SessionViews views_;
    std::optional<ReadResult> lastRead_;
    std::optional<std::array<std::uint8_t, 2>> identity_;
};

}  // namespace tkmv
