#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "device/busy_gate.h"
#include "device/clock.h"
#include "device/device_events.h"
#include "device/device_watch.h"
#include "device/hid_backend.h"

namespace tkmv {

// Report IDs and command numbers of the mouse's vendor interface.
inline constexpr std::uint8_t kCommandReport = 0x40;
inline constexpr std::uint8_t kDataReport = 0x41;
inline constexpr std::uint8_t kStatusReport = 0x42;
inline constexpr std::size_t kFeatureReportLength = 8;

enum Command : std::uint8_t {
    kCmdWriteRegister = 0x01,
    kCmdReadRegister = 0x02,
    kCmdWriteWorking = 0x05,
    kCmdReadWorking = 0x06,
    kCmdWriteEeprom = 0x07,
    kCmdReadEeprom = 0x09,
    kCmdDeviceInfo = 0x0D,
    kCmdReset = 0x0E,
};

inline constexpr std::size_t kEepromSize = 2048;
inline constexpr std::size_t kWorkingCopySize = 256;

// What the window set up at start-up from the built-in default image and the "[org]" options.
struct DeviceLinkConfig {
    std::uint16_t vendorId = 0;   // search table entry 1 (VID of the default image)
    std::uint16_t productId = 0;  // search table entry 1 (PID of the default image)
    std::string memType;          // MemType: "I2C" or "Flash"
    int defaultManuId = 0;        // DefaultManuID (byte 484 of the default image)
    int defaultProdId = 0;        // DefaultProdID (byte 485)
    int revManuId = 0;            // RevManuID ("Rev_Manu_ID")
    int revProdId = 0;            // RevProID ("Rev_Pro_ID")

    // Fills the fields that come from the first bytes of the built-in default image: VID, PID,
    // MemType and, for an "I2C" image, DefaultManuID and DefaultProdID. `image` must hold at least
    // 496 bytes; a shorter one leaves the config as it is and returns false.
    bool FromDefaultImage(std::span<const std::uint8_t> image);
    // The built-in default image is for a mouse with an I2C EEPROM (MemType "I2C").
    bool ProgramIsI2c() const { return memType == "I2C"; }
};

// Why no mouse is connected, as far as the system tells.
enum class MouseAbsence {
    NotFound,  // no interface with the mouse's IDs is listed
    NoAccess,  // one is listed, but the system refuses to open it (no permission)
    Other,     // one is listed and opens: it did not answer, or it was refused
};

// The connection to the mouse: discovery, identity check and the feature-report command set.
// Everything except the read-handle accessors runs on the owner's (UI) thread; operations are not
// re-entrant. Device operations report success as a boolean and never throw. The link never
// talks to the screen: what its operations would show (progress, messages, covered pages, the
// poll timer) goes to `events` like the mouse's own events.
class DeviceLink {
  public:
    DeviceLink(HidBackend& backend, DeviceEvents& events, Clock& clock);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    void Configure(const DeviceLinkConfig& config);
    const DeviceLinkConfig& Config() const { return config_; }

    // ---- Discovery and connection ----
    // Number of present HID interfaces that open with no access rights.
    int CountPresentDevices();
    // Opens the vendor interface with these IDs and feature report length 8 (the last qualifying
    // interface wins) and fills the handles and the connection record.
    bool OpenDevice(std::uint16_t vendorId, std::uint16_t productId);
    // The 3500 ms poll: five double counts, then arrival or removal. Also run at once when the
    // backend's watch tells of a change.
    void DevTimerTimer();
    // Forgets the connection and searches again at once.
    void ReFindDev();
    // Asks the opened mouse what it is and accepts (then BtnRead) or refuses it.
    void ReadDevInfo();
    // The reaction to a lost or missing mouse.
    void InitDeviceLost();
    // Why the mouse is not connected: the interfaces with its IDs listed and whether they open.
    // Sends nothing to any device.
    MouseAbsence WhyNoMouse();

    // The backend's announcements of interfaces arriving and leaving (nullptr when it has none).
    // Owners run the poll at once when it tells of a change.
    DeviceWatch* Watch() { return backend_.Watch(); }

    // ---- Command set ----
    bool SendCommand(std::uint8_t cmd, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                     std::uint8_t p3 = 0, std::uint8_t p4 = 0);
    // Fills the answer buffer with 0xFF, then fetches report 0x41 into it; false when the fetch
    // failed (the buffer then holds 0xFF).
    bool FetchAnswer();
    bool SendData(std::span<const std::uint8_t, 7> data);
    // One command 0x05 with P1 = 0 writing `count` (1..3) bytes at `address`; overlay shown and
    // hidden.
    bool WriteWorking(std::uint8_t address, std::uint8_t d0, std::uint8_t d1, std::uint8_t d2,
                      std::uint8_t count);
    // One command 0x05 with P1 = 1 writing 4 bytes; overlay shown and hidden.
    bool WriteWorking4(std::uint8_t address, std::uint8_t d0, std::uint8_t d1, std::uint8_t d2,
                       std::uint8_t d3);
    // Writes `data` into the working copy from `start` in 3-byte pieces; overlay left shown.
    bool WriteWorkingBlock(std::uint8_t start, std::span<const std::uint8_t> data);
    // Reads out.size() (at most 255) bytes of the working copy from `start`.
    bool ReadWorkingBlock(std::uint8_t start, std::span<std::uint8_t> out);
    // Writes `data` (at most 65535 bytes) into the EEPROM from `address`; overlay left shown.
    bool WriteEeprom(std::uint16_t address, std::span<const std::uint8_t> data);
    // Reads out.size() (at most 65535) bytes of the EEPROM from `address`; no overlay.
    bool ReadEeprom(std::uint16_t address, std::span<std::uint8_t> out);
    // As ReadEeprom, with the overlay shown before every fetch (left shown), and `out` kept as it
    // was until the pieces arrive.
    bool ReadEepromShown(std::uint16_t address, std::span<std::uint8_t> out);
    std::uint8_t ReadRegister(std::uint16_t address);
    bool WriteRegister(std::uint16_t address, std::uint8_t value);
    // Waits about 1 s, restarts the mouse (command 0x0E), then waits for it to leave and come back
    // and reads it again as soon as it answers; at most about 16 s, then it searches once more.
    void ResetAndReFind();

    // Bounds of the waits for a mouse: after an arrival (retried every kArrivalRetry until the
    // mouse answers) and after the restart command (601 + 1001 steps of 10 ms).
    static constexpr Clock::Duration kArrivalBound{2100};
    static constexpr Clock::Duration kArrivalRetry{50};
    static constexpr Clock::Duration kRestartBound{16020};
    // Steps of every wait (a Wait progress step is told after each), and how often a wait
    // looks at the interface list when the watch tells nothing.
    static constexpr Clock::Duration kWaitStep{10};
    static constexpr Clock::Duration kScanInterval{50};

    // D0..D6 of the last successful fetch (0xFF where a fetch failed).
    const std::array<std::uint8_t, 7>& Answer() const { return answer_; }

    // ---- Status refreshes (run on the owner's thread; see TPrimeThread) ----
    void RefreshCurrentDPIStatus();
    void RefreshCurrentProfileStatus();

    // ---- State ----
    bool CommandHandleOpen() const { return command_ != nullptr; }
    bool DataHandleOpen() const { return data_ != nullptr; }
    // Both the command and the data handle are open: actions may talk to the mouse.
    bool HandlesOpen() const { return command_ && data_; }
    // ReadDevInfo accepted the mouse on the current handles (identity matched). Write sequences of
    // settings edits send only to an accepted mouse.
    bool Accepted() const { return accepted_; }
    std::uint16_t ConnectedVendorId() const { return connVendor_; }
    std::uint16_t ConnectedProductId() const { return connProduct_; }
    std::uint16_t FeatureReportLength() const { return featureLength_; }
    std::uint16_t InputReportLength() const { return inputLength_.load(); }
    int DevicePresentCount() const { return devicePresentCount_; }
    void SetDevicePresentCount(int count) { devicePresentCount_ = count; }
    bool PollBusy() const { return pollBusy_; }
    // DevMemType: "I2C" once the mouse answered the device information, else empty.
    std::string DevMemType() const;
    // DevMemType is "I2C": the mouse answered the device information.
    bool DevMemIsI2c() const;
    void SetDevMemType(const std::string& type);
    // BusyReading: the image is being decoded into the window; settings edits send nothing.
    // The one gate of the connection (see BusyGate); these two are its short names.
    BusyGate& Gate() { return gate_; }
    bool BusyReading() const { return gate_.Busy(); }
    void SetBusyReading(bool busy) { gate_.Set(busy); }
    // Where the link's events go; the transfers report through the same port.
    DeviceEvents& Events() { return *events_; }
    // DevTimer: enables or disables the poll timer through the UI and remembers the state.
    void SetDevTimerEnabled(bool enabled);
    bool DevTimerEnabled() const { return devTimerEnabled_; }
    // Number of times ReadDevInfo handed an accepted mouse to BtnRead.
    int ImageReadsStarted() const { return imageReads_; }
    // Marks all three handles invalid (closing them) and clears the connection record.
    void InvalidateHandles();

    // ---- Listener support (any thread) ----
    // The read handle, or nullptr when it is invalid.
    std::shared_ptr<HidHandle> ReadHandle() const;
    // Called (on the owner's thread) whenever the read handle changes, and when the outermost
    // device transfer ends. The listener uses it.
    void SetHandleObserver(std::function<void()> onHandleChange,
                           std::function<void()> onTransferEnd);
    // True while a device operation (or an outer TransferScope) is running on the owner's thread.
    bool InTransfer() const { return transferDepth_.load() > 0; }

    // Marks a device transfer for its lifetime. Sequences made of several operations hold one so
    // that status refreshes wait until the whole sequence has finished.
    class TransferScope {
      public:
        explicit TransferScope(DeviceLink& link);
        ~TransferScope();
        TransferScope(const TransferScope&) = delete;
        TransferScope& operator=(const TransferScope&) = delete;

      private:
        DeviceLink& link_;
    };

  private:
    void SetReadHandle(std::shared_ptr<HidHandle> handle);
    bool ReadBlock(std::uint8_t cmd, std::uint16_t address, std::span<std::uint8_t> out,
                   bool shown);
    // The device search table: (vendor ID, product ID) pairs; a pair with a zero ID is skipped.
    std::array<std::pair<std::uint16_t, std::uint16_t>, 2> SearchTable() const;
    bool InterfaceStillPresent();
    // An interface with these IDs and 8-byte feature reports is listed.
    bool VendorInterfaceListed(std::uint16_t vendorId, std::uint16_t productId);
    // The arrival part of the poll: opens the mouse once it answers, within kArrivalBound.
    void OpenArrival();
    // After the restart command: true once the mouse left, came back, answered and ReadDevInfo
    // ran; false when `deadline` came first.
    bool AwaitRestartedMouse(Clock::TimePoint deadline);
    // Waits in kWaitStep steps (telling a Wait step after each) until `until`, or until
    // the watch tells of changes, which it returns.
    std::vector<DeviceChange> Pause(Clock::TimePoint until);
    // Sends one command report between a Report and a Settled step (the overlay shown, hidden).
    bool WriteWorkingReport(const std::array<std::uint8_t, 8>& report);
    void WaitSteps(int steps, Clock::Duration step);

    HidBackend& backend_;
    DeviceEvents* events_;
    Clock& clock_;
    DeviceLinkConfig config_;

    std::shared_ptr<HidHandle> command_;
    std::shared_ptr<HidHandle> data_;
    mutable std::mutex readMutex_;
    std::shared_ptr<HidHandle> read_;

    std::uint16_t connVendor_ = 0;
    std::uint16_t connProduct_ = 0;
    std::uint16_t featureLength_ = 0;
    std::atomic<std::uint16_t> inputLength_{0};

    int devicePresentCount_ = 0;
    bool pollBusy_ = false;
    bool accepted_ = false;
    BusyGate gate_;
    bool devTimerEnabled_ = true;
    int imageReads_ = 0;
    mutable std::mutex memTypeMutex_;
    std::string devMemType_;

    std::array<std::uint8_t, 8> report_{};
    std::array<std::uint8_t, 7> answer_{};

    std::atomic<int> transferDepth_{0};
    std::function<void()> onHandleChange_;
    std::function<void()> onTransferEnd_;
};

}  // namespace tkmv
