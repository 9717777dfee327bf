#pragma once
// The adapter's view of the firmware emulator: feature reports in and out, the restart request of
// command 0x0E, and the EEPROM for the suite to compare against.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tkmv::e2e {

class MouseFirmware {
  public:
    virtual ~MouseFirmware() = default;
    // The emulator, its EEPROM loaded from `eepromFile` when that is not empty.
    static std::unique_ptr<MouseFirmware> Make(const std::string& eepromFile, std::string& error);

    // A feature report sent by the host (report ID in byte 0); false when the mouse refuses it.
    virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
    // A feature report fetched by the host; report[0] holds the report ID on entry.
    virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
    // True once after a report that restarts the controller.
    virtual bool TakeRestart() = 0;
    virtual bool SaveEeprom(const std::string& path, std::string& error) = 0;
};

}  // namespace tkmv::e2e
