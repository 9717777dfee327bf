// A session on the virtual mouse as the window holds one after a read: for tests of the page
// editors at the level of the image and the reports, without widgets.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/device_fixture.h"
#include "device/virtual_mouse.h"
#include "image/profile_file.h"
#include "image/transfer/device_session.h"

namespace tkmv::testing {

struct SessionRig {
    FakeClock clock;
    VirtualMouseFirmware mouse{clock, DefaultImageBytes()};
    VirtualMouseBackend backend{mouse};
    DeviceSession session{backend, clock};

    // `eeprom` is the mouse's content (the built-in default image when empty).
    explicit SessionRig(const std::vector<std::uint8_t>& eeprom = {}) { Configure(eeprom); }

    void Configure(const std::vector<std::uint8_t>& eeprom) {
        if (!eeprom.empty()) mouse.SetEeprom(eeprom);
        std::array<std::uint8_t, kDefaultHeaderSize> header{};
        EXPECT_TRUE(LoadDefaultHeader(header).ok());
        DeviceLinkConfig config;
        config.FromDefaultImage(header);
        session.Link().Configure(config);
    }

    // Finds, checks and reads the mouse as the poll does, then forgets those reports.
    void Connect() {
        DeviceLink& link = session.Link();
        const DeviceLinkConfig& c = link.Config();
        ASSERT_TRUE(link.OpenDevice(c.vendorId, c.productId));
        link.ReadDevInfo();
        ASSERT_TRUE(link.Accepted());
        ASSERT_TRUE(session.LastRead() && session.LastRead()->complete);
        mouse.ClearReports();
    }

    ConfigImage& image() { return session.Image(); }
    ImageTransfer& transfer() { return session.Transfer(); }
    std::vector<std::string> Wire() const { return WireOf(mouse); }
    // Only the feature reports the program set (commands and data), as "40 05 00 A7 01 00 00 01".
    std::vector<std::string> Sets() const {
        std::vector<std::string> out;
        for (const std::string& r : Wire()) {
            if (r.rfind("S ", 0) == 0) out.push_back(r.substr(2));
        }
        return out;
    }
};

// The command report of a one-byte working-copy write at `offset`.
inline std::string WriteFieldReport(std::size_t offset, std::uint8_t value) {
    const std::array<std::uint8_t, 8> r{0x40,  0x05, 0x00, static_cast<std::uint8_t>(offset),
                                        value, 0x00, 0x00, 0x01};
    return Hex(r);
}

}  // namespace tkmv::testing
