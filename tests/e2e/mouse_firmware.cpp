// Bridges the adapter to the firmware emulator.
#include "e2e/mouse_firmware.h"

#include <fstream>
#include <vector>

namespace tkmv::e2e {
namespace {

// Placeholder until the emulator is linked in: answers the device information command only, so
// that the uhid plumbing can be exercised.
class PlaceholderFirmware final : public MouseFirmware {
  public:
    bool SetFeature(std::span<const std::uint8_t> report) override {
        if (report.size() < 2) return false;
        if (report[0] == 0x40) {
            lastCommand_ = report[1];
            restart_ = report[1] == 0x0E;
        }
        return true;
    }
    bool GetFeature(std::span<std::uint8_t> report) override {
        if (report.size() < 8 || report[0] != 0x41) return false;
        if (lastCommand_ == 0x0D) {
            report[1] = 0x01;
            report[2] = 0x3A;
            report[3] = 0xC0;
        }
        return true;
    }
    bool TakeRestart() override {
        bool r = restart_;
        restart_ = false;
        return r;
    }
    bool SaveEeprom(const std::string& path, std::string& error) override {
        std::ofstream out(path, std::ios::binary);
        std::vector<char> bytes(2048, static_cast<char>(0xFF));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) error = "cannot write " + path;
        return static_cast<bool>(out);
    }

  private:
    std::uint8_t lastCommand_ = 0;
    bool restart_ = false;
};

}  // namespace

std::unique_ptr<MouseFirmware> MouseFirmware::Make(const std::string&, std::string&) {
    return std::make_unique<PlaceholderFirmware>();
}

}  // namespace tkmv::e2e
