#pragma once

// What a DeviceSession tells the ones that show it. The session is the one source: the window's
// views and the command line register observers (each its own registration, as many as they
// like) and are told in the order they registered. Every event about the image comes after the
// image was updated, so an observer redraws from the image. Nothing here draws: an observer that
// shows nothing of an event leaves it as it is.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "device/device_events.h"
#include "image/image.h"

namespace tkmv {

struct ReadResult;

// A part of the image that changed.
struct ImageChange {
    enum class Area {
        Whole,               // the whole image was read or replaced; the key code texts are new
        DeviceMacros,        // the device macro area was copied in (`bytes` holds it)
        DeviceMacrosCleared, // a reset empties the device macro lists and the macro editor
        PatchChecksum,       // read from the mouse: the patch code checksum (`checksum`)
        PatchCode,           // the patch code pieces were replaced
        FireMacroNames,      // the fire macro name and body tables were refilled
    };
    Area area = Area::Whole;
    std::span<const std::uint8_t> bytes;
    std::uint16_t checksum = 0;
};

class SessionObserver {
  public:
    virtual ~SessionObserver() = default;

    // ---- The mouse ----
    // An accepted mouse was read (the image, and ImageChanged(Whole), came first).
    virtual void MouseRead(const ReadResult&) {}
    // The manufacturer and product numbers a found mouse reported.
    virtual void IdentityRead(std::uint8_t /*manufacturer*/, std::uint8_t /*product*/) {}
    // There is no usable mouse: the image holds the built-in defaults again.
    virtual void NoMouse() {}
    // The mouse went away: drop what was shown of it (device macro lists...).
    virtual void MouseRemoved() {}
    // A found mouse reported an identity this program refuses.
    virtual void MouseRefused(const UserMessage&) {}
    // The CPI level the mouse reported (0xFF when unknown; 0..7 are stored in the image first).
    virtual void CpiLevelChanged(std::uint8_t /*level*/) {}
    // The profile 1..3 the mouse switched to (stored in the image first).
    virtual void ProfileChanged(int /*profile*/) {}

    // ---- The image ----
    virtual void ImageChanged(const ImageChange&) {}
    // A whole read begins (the host's macro names may be refreshed), and its image is shown.
    virtual void ReadStarting() {}
    virtual void ReadShown() {}
    // Right before a store that replaces more than the edited field: the operation in the
    // user's words, the image held before it began, and whether the whole image is replaced.
    virtual void BeforeOverwrite(const std::string& /*operation*/, const ImageBytes& /*before*/,
                                 bool /*wholeImage*/) {}
    // The factory restore runs (true) or has ended, the mouse searched again (false).
    virtual void FactoryRestoreRunning(bool) {}

    // ---- What a running operation tells ----
    // A step of the running operation: keeps a loading overlay animating.
    virtual void Progress(ProgressStep) {}
    // Something the user is to be told, by language key.
    virtual void Message(const UserMessage&) {}
    // An operation that replaces what the pages show begins: open menus no longer apply.
    virtual void OperationStarted() {}
    // The pages are closed to input, or open again.
    virtual void PagesCovered(bool) {}
    // The 3500 ms poll is switched on or off.
    virtual void PollTimerChanged(bool) {}
    // The busy gate closed (true: the image is being read or replaced; edits send nothing) or
    // opened again.
    virtual void BusyChanged(bool) {}
};

// A progress callback as an observer: registered for the length of a long operation (a whole
// read, a reset, a file load), it keeps a loading overlay moving while the operation runs. The
// callback decides what to repaint; nothing below it runs an event loop.
using ProgressCallback = std::function<void(ProgressStep)>;
class ProgressObserver : public SessionObserver {
  public:
    explicit ProgressObserver(ProgressCallback callback) : callback_(std::move(callback)) {}
    void Progress(ProgressStep step) override {
        if (callback_) callback_(step);
    }

  private:
    ProgressCallback callback_;
};

}  // namespace tkmv
