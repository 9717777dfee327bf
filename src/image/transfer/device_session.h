#pragma once

// One connection to the mouse as the window and the command line hold it: the device link, the
// in-memory image and its transfer. The session takes the device events first and brings the
// image up to date (a read, the built-in defaults, the CPI level or profile the mouse's own
// buttons changed); only then are its observers told, so that they redraw from the image. It is
// the one source the views observe (SessionObserver) and holds the one busy gate.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "device/busy_gate.h"
#include "device/clock.h"
#include "device/device_events.h"
#include "device/device_link.h"
#include "device/hid_backend.h"
#include "image/image.h"
#include "image/profile_file.h"
#include "image/transfer/image_transfer.h"
#include "image/transfer/session_observer.h"

namespace tkmv {

class DeviceSession;

// An observer's registration: the observer is told until this ends (or Cancel()). It must end
// before the session does (hold it beside the session, declared after it).
class ObserverRegistration {
  public:
    ObserverRegistration() = default;
    ObserverRegistration(ObserverRegistration&& other) noexcept;
    ObserverRegistration& operator=(ObserverRegistration&& other) noexcept;
    ObserverRegistration(const ObserverRegistration&) = delete;
    ObserverRegistration& operator=(const ObserverRegistration&) = delete;
    ~ObserverRegistration() { Cancel(); }
    void Cancel();

  private:
    friend class DeviceSession;
    ObserverRegistration(DeviceSession* session, SessionObserver* observer)
        : session_(session), observer_(observer) {}
    DeviceSession* session_ = nullptr;
    SessionObserver* observer_ = nullptr;
};

class DeviceSession : public DeviceEvents {
  public:
    // A session whose events go only to its observers; operations return their messages.
    DeviceSession(HidBackend& backend, Clock& clock);
    ~DeviceSession() override;
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Tells `observer` every event from now on, after the observers registered before it,
    // until the registration ends. An observer registered while an event is being told hears
    // the next one.
    [[nodiscard]] ObserverRegistration Observe(SessionObserver& observer);

    ConfigImage& Image() { return image_; }
    const ConfigImage& Image() const { return image_; }
    DeviceLink& Link() { return link_; }
    ImageTransfer& Transfer() { return transfer_; }
    // The one busy gate (BusyReading) of the connection.
    BusyGate& Gate() { return link_.Gate(); }
    bool Busy() const { return link_.BusyReading(); }
    // The storage kind of the mouse (I2c once it answered the device information) and the one
    // the program's built-in default image is for.
    MemoryKind MouseMemory() const { return transfer_.MouseMemory(); }
    MemoryKind ProgramMemory() const { return transfer_.ProgramMemory(); }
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
    void Progress(ProgressStep step) override;
    void Message(const UserMessage& message) override;
    void MouseRefused(const UserMessage& message) override;
    void OperationStarted() override;
    void PagesCovered(bool covered) override;
    void PollTimerChanged(bool enabled) override;

  private:
    friend class ObserverRegistration;
    // The transfer's events, passed on to the observers.
    class TransferEvents : public SessionObserver {
      public:
        explicit TransferEvents(DeviceSession& session) : session_(session) {}
        void ImageChanged(const ImageChange& change) override;
        void ReadStarting() override;
        void ReadShown() override;
        void BeforeOverwrite(const std::string& operation, const ImageBytes& before,
                             bool wholeImage) override;
        void FactoryRestoreRunning(bool running) override;

      private:
        DeviceSession& session_;
    };

    void Unobserve(SessionObserver* observer);
    template <typename Event>
    void Tell(Event event);

    ConfigImage image_;
    DeviceLink link_;
    ImageTransfer transfer_;
    TransferEvents transferEvents_{*this};
    // In the order of registration; an entry cancelled while an event is told is emptied and
    // dropped once the telling ended.
    std::vector<SessionObserver*> observers_;
    int telling_ = 0;
    std::optional<ReadResult> lastRead_;
    std::optional<std::array<std::uint8_t, 2>> identity_;
};

}  // namespace tkmv
