#pragma once
// The adapter's view of the firmware emulator: feature reports in and out, the restart of command
// 0x0E, the status input reports, and the EEPROM for the suite to compare against.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace tkmv::e2e {

class MouseFirmware {
  public:
    virtual ~MouseFirmware() = default;
    // The emulator, starting with `defaultEeprom` in its EEPROM, or with the EEPROM loaded from
    // `eepromFile` when that is not empty. `restartPause` is how long the mouse stays away after
    // command 0x0E.
    static std::unique_ptr<MouseFirmware> Make(std::span<const std::uint8_t> defaultEeprom,
                                               const std::string& eepromFile,
                                               std::chrono::milliseconds restartPause,
                                               std::string& error);

    // A feature report sent by the host (report ID in byte 0); false when the mouse refuses it.
    virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
    // A feature report fetched by the host; report[0] holds the report ID on entry.
    virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
    // How long the controller takes to start again after the next restarts.
    virtual void SetRestartPause(std::chrono::milliseconds pause) = 0;
    // True once after a report that restarted the controller.
    virtual bool TakeRestart() = 0;
    // Waits (at most `limit`) until the controller is back after a restart.
    virtual void WaitPresent(std::chrono::milliseconds limit) = 0;
    // Status input reports the mouse has queued, oldest first.
    virtual std::optional<std::array<std::uint8_t, 4>> TakeInput() = 0;
    // Called when an input report was queued.
    virtual void OnInput(std::function<void()> observer) = 0;
    // The mouse's own buttons: a CPI step of `kind` (0x01, 0x02, 0x04) to `level`, a profile
    // switch; both followed by the release report.
    virtual void PressCpi(std::uint8_t kind, std::uint8_t level) = 0;
    virtual void PressProfile(std::uint8_t profile) = 0;
    virtual void QueueInput(std::array<std::uint8_t, 4> report) = 0;
    // The USB IDs the controller enumerates with (taken from its EEPROM when it starts).
    virtual std::pair<std::uint16_t, std::uint16_t> UsbIds() = 0;
    virtual bool SaveEeprom(const std::string& path, std::string& error) = 0;
};

}  // namespace tkmv::e2e
