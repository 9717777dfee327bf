// Bridges the adapter to the firmware emulator that also backs the in-process virtual mouse.
#include "e2e/mouse_firmware.h"

#include <thread>

#include "device/clock.h"
#include "device/virtual_mouse.h"

namespace tkmv::e2e {
namespace {

// Adapts VirtualMouseFirmware to the MouseFirmware interface. Most calls forward directly; the
// exception is restart detection, which compares the firmware's restart counter with a copy kept
// here.
class Emulator final : public MouseFirmware {
  public:
    Emulator(std::span<const std::uint8_t> defaultEeprom, std::chrono::milliseconds restartPause)
        : firmware_(SystemClock::Instance(), defaultEeprom) {
        firmware_.SetRestartDelay(std::chrono::duration_cast<Clock::Duration>(restartPause));
        firmware_.SetRecording(false);
        // Takes a baseline of the counter so that restarts made while the firmware is set up are
        // not reported by the first TakeRestart.
        restarts_ = firmware_.RestartCount();
    }
    bool Load(const std::string& path, std::string& error) {
        bool ok = firmware_.LoadEepromFile(path, &error);
        restarts_ = firmware_.RestartCount();  // loading restarts the emulator; no 0x0E was sent
        return ok;
    }

    bool SetFeature(std::span<const std::uint8_t> report) override {
        return firmware_.HandleSetFeature(report);
    }
    bool GetFeature(std::span<std::uint8_t> report) override {
        return firmware_.HandleGetFeature(report);
    }
    void SetRestartPause(std::chrono::milliseconds pause) override {
        firmware_.SetRestartDelay(std::chrono::duration_cast<Clock::Duration>(pause));
    }
    // Reports a change in the counter since the last call, then takes the new count as the
    // baseline. For example, with a baseline of 2 and a count of 4, the result is true, and a
    // second call returns false. Several restarts between calls show up as a single true.
    bool TakeRestart() override {
        int now = firmware_.RestartCount();
        bool restarted = now != restarts_;
        restarts_ = now;
        return restarted;
    }
    // Polls every 5 ms until the firmware is present or the deadline passes. It does not say which
    // one happened, so callers check presence themselves.
    void WaitPresent(std::chrono::milliseconds limit) override {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!firmware_.Present() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::optional<std::array<std::uint8_t, 4>> TakeInput() override {
        return firmware_.TakeInputReport();
    }
    void OnInput(std::function<void()> observer) override {
        firmware_.SetChangeObserver(std::move(observer));
    }
    void PressCpi(std::uint8_t kind, std::uint8_t level) override {
        firmware_.PressCpiButton(kind, level, true);
    }
    void PressProfile(std::uint8_t profile) override {
        firmware_.PressProfileButton(profile, true);
    }
    void QueueInput(std::array<std::uint8_t, 4> report) override {
        firmware_.QueueInputReport(report);
    }
    std::pair<std::uint16_t, std::uint16_t> UsbIds() override {
        return {firmware_.VendorId(), firmware_.ProductId()};
    }
    bool SaveEeprom(const std::string& path, std::string& error) override {
        return firmware_.SaveEepromFile(path, &error);
    }

  private:
    VirtualMouseFirmware firmware_;
    // The restart count last seen by the constructor, Load or TakeRestart.
    int restarts_ = 0;
};

}  // namespace

// Returns nullptr only when a file is named and loading it fails; `error` then holds the reason.
std::unique_ptr<MouseFirmware> MouseFirmware::Make(std::span<const std::uint8_t> defaultEeprom,
                                                   const std::string& eepromFile,
                                                   std::chrono::milliseconds restartPause,
                                                   std::string& error) {
    auto emulator = std::make_unique<Emulator>(defaultEeprom, restartPause);
    // An empty path keeps `defaultEeprom` and skips Load, so no restart is absorbed.
    if (!eepromFile.empty() && !emulator->Load(eepromFile, error)) return nullptr;
    return emulator;
}

}  // namespace tkmv::e2e
