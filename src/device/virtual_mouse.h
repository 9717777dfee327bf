#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/device_watch.h"
#include "device/hid_backend.h"
#include "files/host_file.h"

namespace tkmv {

// One report the virtual mouse saw or sent, as 8 bytes (input reports use the first 4).
struct VirtualReport {
    enum class Kind { SetFeature, GetFeature, Input };
    Kind kind = Kind::SetFeature;
    std::array<std::uint8_t, 8> bytes{};  // for GetFeature: the report as answered
    bool ok = false;                      // false when the mouse refused or failed it
};

// Faults the virtual mouse can be told to show. Report and fetch indices count from the moment
// the faults are set (SetFaults), starting at 0.
struct VirtualMouseFaults {
    int refuseCommand = -1;       // command number (0x01..0x0E) whose 0x40 report is refused
    long failFetchAt = -1;        // index of the 0x41 fetch that fails (counting fetches)
    bool failAllFetches = false;  // every 0x41 fetch fails
    long disappearAtReport = -1;  // index of the feature report at which the mouse is unplugged
                                  // (that report fails; counting sets and fetches)
    std::optional<std::array<std::uint8_t, 2>> identity;    // read back for EEPROM 484..485
    std::optional<std::array<std::uint8_t, 7>> deviceInfo;  // answer of command 0x0D
    std::uint16_t featureReportLength = 8;                  // length the vendor interface declares
    long hangAtReport = -1;  // index of the feature report that never returns (a mouse that
                             // stops answering): it blocks until ReleaseHungReports or an unplug
};

// Firmware emulator of a mouse with the TKMV745x controller: a 2048-byte EEPROM, the 256-byte
// working copy of its start, a 64 KiB register space, the feature-report commands 0x01, 0x02,
// 0x05, 0x06, 0x07, 0x09, 0x0D and 0x0E, and the 4-byte status input reports 0x42. Writes into
// the working copy (command 0x05) take effect at once and are written through to the EEPROM, with
// the checksums of the sections they change kept valid, so that they last over a restart. It knows
// nothing of how it is reached: VirtualMouseBackend puts it behind HidBackend, and other wrappers
// (a /dev/uhid device) can drive it through HandleSetFeature, HandleGetFeature and
// TakeInputReport. All methods are thread-safe.
class VirtualMouseFirmware {
  public:
    static constexpr std::uint16_t kDefaultVendorId = 0xD1E4;
    static constexpr std::uint16_t kDefaultProductId = 0x4A62;
    static constexpr std::size_t kEepromSize = 2048;
    // The device information answer D0..D6: an I2C-EEPROM mouse.
    static constexpr std::array<std::uint8_t, 7> kDeviceInfo{0x21, 0x3A, 0xC0, 0x08,
                                                             0x00, 0x00, 0x00};

    // Starts powered up with `defaultEeprom` in its EEPROM: its first 2048 bytes, 0xFF beyond
    // what it holds (an erased EEPROM when it is empty). The programs pass the built-in default
    // image 1 (DefaultImageBytes in image/profile_file.h).
    explicit VirtualMouseFirmware(Clock& clock, std::span<const std::uint8_t> defaultEeprom = {});
    // Releases hung reports and waits until they have left.
    ~VirtualMouseFirmware();

    // ---- EEPROM file ----
    // Loads the EEPROM from a file of exactly 2048 bytes and restarts the mouse; on any problem
    // (missing, not a regular file, unreadable, another size) nothing changes and `error` says why.
    bool LoadEepromFile(const std::string& path, std::string* error = nullptr);
    // Saves the EEPROM atomically (WriteFileAtomically).
    bool SaveEepromFile(const std::string& path, std::string* error = nullptr) const;
    // How the EEPROM file is shared with other programs that use it (each takes the file's
    // HostFileLock around its read-change-replace).
    enum class FileSharing {
        // The lock is taken for each save only (the window, which runs for long). A save finds
        // out whether another program replaced the file since this mouse last loaded or saved
        // it, and then takes that program's EEPROM (see FlushBackingFile).
        PerSave,
        // The lock is taken before the file is read and held until ReleaseBackingFile or the
        // end of the mouse (a tkmvctl run: a second run waits for the first to finish).
        Held,
    };
    // Keeps the EEPROM in this file, as a real mouse keeps it over a power cycle: loads it when it
    // exists (refused, and left alone, when it is not a whole EEPROM image) and refuses a file
    // that could not be written later (missing or read-only folder, read-only file, full disk) or
    // whose lock another program holds for longer than `wait`. The EEPROM is then saved at once
    // after every completed EEPROM store, restart, unplug and button press; working-copy writes
    // (written through to the EEPROM) are saved with the next of these or by FlushBackingFile.
    // Empty path: no file.
    bool SetBackingFile(const std::string& path, std::string* error = nullptr,
                        FileSharing sharing = FileSharing::PerSave,
                        std::chrono::milliseconds wait = kHostFileLockWait);
    // Saves the EEPROM into the file now when it changed since the last save, and takes what
    // another program wrote into the file meanwhile: its bytes, with the bytes this mouse changed
    // since then on top (the checksums of the working-copy sections made valid again). When both
    // changed the same byte elsewhere, the file wins whole (this mouse's changes since its last
    // save are dropped, and the failure observer is told). A mouse whose EEPROM the file changed
    // restarts, so that the program using it reads it again. Returns the error text of a failed
    // save (the change stays unsaved and the next flush tries again), empty otherwise. With
    // PerSave sharing it waits at most `wait` for another program that holds the lock; with zero
    // a save that would wait is left for the next flush (not a failure).
    std::string FlushBackingFile(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Ends a Held lock (the file stays in use, shared PerSave).
    void ReleaseBackingFile();
    // Called (outside the mouse's lock) when a save of the file fails after the last one
    // succeeded, with the error text, and when another program's change of the file won over
    // changes of this mouse.
    void SetSaveFailureObserver(std::function<void(const std::string&)> observer);

    // ---- USB side ----
    // A set feature report (report ID in byte 0, 8 bytes). False when the mouse refuses it.
    bool HandleSetFeature(std::span<const std::uint8_t> report);
    // A get feature report: report[0] names the report ID (0x41); bytes 1..7 are filled. False when
    // the mouse fails it.
    bool HandleGetFeature(std::span<std::uint8_t> report);
    // The next status input report (0x42, 0, 0, code), if any; removes it from the queue.
    std::optional<std::array<std::uint8_t, 4>> TakeInputReport();
    // In the interface list now: plugged in and not in the middle of a restart.
    bool Present();
    // Changes at every restart and unplug: handles opened before are dead.
    std::uint64_t Generation() const;
    // Away for a restart that ends by itself once its delay is over (nothing announces that).
    bool Restarting() const;
    // USB IDs, taken from EEPROM bytes 0..3 at power-up (the built-in IDs for a blank EEPROM).
    std::uint16_t VendorId() const;
    std::uint16_t ProductId() const;
    std::uint16_t FeatureReportLength() const;
    static constexpr std::uint16_t kInputReportLength = 4;
    // Called (outside the mouse's lock) when an input report is queued, and at restart, unplug
    // and plug.
    void SetChangeObserver(std::function<void()> observer);

    // ---- The mouse's own buttons ----
    // A CPI button: `kind` 0x01, 0x02 or 0x04; the current CPI level (offset 166) becomes `level`
    // in the working copy and the EEPROM (user checksum kept valid). Sends the event report, then,
    // when `release`, the release report 0x00.
    void PressCpiButton(std::uint8_t kind, std::uint8_t level, bool release = true);
    // The profile switch: the low nibble of offset 166 becomes `profile`; event code 0x08.
    void PressProfileButton(std::uint8_t profile, bool release = true);
    void ReleaseButton();  // the release report alone
    void QueueInputReport(std::array<std::uint8_t, 4> report);

    // ---- Life ----
    void Unplug();
    void Plug();
    // Restart as command 0x0E does: the mouse's interfaces leave the list and come back, as a new
    // device, when the restart delay is over (1 s unless set; kNeverBack: not until Plug()).
    void Restart();
    static constexpr Clock::Duration kNeverBack{-1};
    void SetRestartDelay(Clock::Duration delay);
    int RestartCount() const;

    // ---- State and test access ----
    std::array<std::uint8_t, kEepromSize> Eeprom() const;
    void SetEeprom(std::span<const std::uint8_t> bytes);  // first 2048 bytes; takes effect at once
    std::array<std::uint8_t, 256> Working() const;
    std::uint8_t Register(std::uint16_t address) const;
    void SetFaults(const VirtualMouseFaults& faults);
    // Lets reports blocked by `hangAtReport` return (failed); the fault is cleared.
    void ReleaseHungReports();
    VirtualMouseFaults Faults() const;
    // The reports seen and sent, oldest first: the last kReportRecordLimit of them, so that a
    // mouse that runs for long (tkmvctl watch, the window) does not grow without end.
    static constexpr std::size_t kReportRecordLimit = std::size_t{1} << 16;
    std::vector<VirtualReport> Reports() const;
    void ClearReports();
    void SetRecording(bool on);  // off: reports are not kept (benchmarks)

  private:
    enum class Stream { None, Answer, Working, Eeprom };

    void PowerUpLocked();
    void RestartLocked();
    void Record(VirtualReport::Kind kind, std::span<const std::uint8_t> bytes, bool ok);
    bool PresentLocked() const;
    void WriteWorkingLocked(std::uint8_t address, std::span<const std::uint8_t> bytes);
    void UserByteLocked(std::size_t offset, std::uint8_t value);
    void SaveBacking();
    static bool ReadEepromFile(const std::string& path,
                               std::array<std::uint8_t, kEepromSize>& bytes, std::string* error);
    void Notify();
    // Runs `handle` under the lock, records the report (as it stands afterwards) and tells the
    // observer when the mouse left or came back meanwhile.
    bool HandleReport(VirtualReport::Kind kind, std::span<const std::uint8_t> report,
                      const std::function<bool()>& handle);
    // Counts the report; false when the mouse is absent or vanishes at this report.
    bool ReportArrivesLocked();
    bool SetFeatureLocked(std::span<const std::uint8_t> report);
    bool GetFeatureLocked(std::span<std::uint8_t> report);

    Clock& clock_;
    mutable std::mutex mutex_;
    std::array<std::uint8_t, kEepromSize> eeprom_{};
    std::array<std::uint8_t, 256> working_{};
    std::vector<std::uint8_t> registers_;
    std::uint16_t vendorId_ = kDefaultVendorId;
    std::uint16_t productId_ = kDefaultProductId;

    bool unplugged_ = false;
    Clock::TimePoint absentUntil_{};
    Clock::Duration restartDelay_{1000};
    std::uint64_t generation_ = 1;
    int restarts_ = 0;

    Stream stream_ = Stream::None;
    std::uint32_t streamAddress_ = 0;
    std::uint32_t streamRemaining_ = 0;
    std::array<std::uint8_t, 7> answer_{};
    std::uint32_t writeAddress_ = 0;
    std::uint32_t writeRemaining_ = 0;

    VirtualMouseFaults faults_;
    long reportIndex_ = 0;
    long fetchIndex_ = 0;
    int hung_ = 0;  // reports blocked by hangAtReport
    std::condition_variable hangChanged_;

    std::vector<std::array<std::uint8_t, 4>> input_;
    bool recording_ = true;
    std::deque<VirtualReport> reports_;
    std::string backingFile_;
    // What the file held when this mouse last loaded or saved it (the EEPROM it started with
    // when there was no file): a file that differs was written by another program.
    std::array<std::uint8_t, kEepromSize> backingBase_{};
    HostFileLock backingLock_;      // held for the whole use with FileSharing::Held
    bool backingDirty_ = false;     // the EEPROM changed since the file was saved
    bool saveAfterReport_ = false;  // the report being handled ends with a save
    std::string saveFailed_;        // error of the last save, empty when it succeeded
    std::mutex saveMutex_;          // one save at a time, so that an older copy never wins
    std::function<void(const std::string&)> saveFailureObserver_;
    std::function<void()> observer_;
};

// HidBackend over a VirtualMouseFirmware: the mouse shows two interfaces (the pointer interface,
// without feature reports, and the vendor interface with feature report length 8 and input
// length 4), both with the mouse's USB IDs, followed by any other devices a test adds.
class VirtualMouseBackend : public HidBackend {
  public:
    static constexpr const char* kPointerPath = "virtual:mouse/input0";
    static constexpr const char* kVendorPath = "virtual:mouse/input1";

    explicit VirtualMouseBackend(VirtualMouseFirmware& firmware);
    ~VirtualMouseBackend() override;

    std::vector<HidInterfaceInfo> Enumerate() override;
    int CountOpenable() override;
    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) override;

    // Another HID device (keyboard, second interface...). `openable` false: listed but refuses to
    // open. Its handles answer no feature report.
    void AddOtherDevice(const HidInterfaceInfo& info, bool openable = true);
    void RemoveOtherDevice(const std::string& path);
    // The system refuses read/write access to the mouse (the read handle stays invalid).
    void SetRefuseReadWrite(bool refuse);
    // The mouse's plugging and re-enumeration as arrivals and removals (VirtualMouseWatch).
    DeviceWatch* Watch() override;

    VirtualMouseFirmware& Firmware() { return firmware_; }

  private:
    class Handle;
    // Tells the watch (when there is one) that the interface list may have changed.
    void TellWatch();
    struct Other {
        HidInterfaceInfo info;
        bool openable = true;
    };

    VirtualMouseFirmware& firmware_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Other> others_;
    bool refuseReadWrite_ = false;
    std::unique_ptr<DeviceWatch> watch_;  // last: its thread uses the members above
};

}  // namespace tkmv
