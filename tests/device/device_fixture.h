#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/device_events.h"
#include "device/device_link.h"
#include "device/message_text.h"
#include "device/virtual_mouse.h"

namespace tkmv::testing {

// Records the device events the link raised, in order, named as the window shows them: a report
// step shows the loading overlay, a wait step processes window messages, a message is shown with
// each language key's text as "<key>".
class RecordingHost : public DeviceEvents {
  public:
    std::vector<std::string> calls;
    std::function<void()> onProcess;  // runs at a wait step
    std::function<void()> onOverlay;  // runs where the overlay is shown
    std::function<void()> onBtnRead;  // runs inside MouseAccepted
    int overlayShows = 0;
    int overlayHides = 0;
    int processed = 0;

    void Progress(ProgressStep step) override {
        switch (step.kind) {
            case ProgressStep::Kind::Begun:
            case ProgressStep::Kind::Report:
                ++overlayShows;
                calls.push_back("ShowLoadingOverlay");
                if (onOverlay) onOverlay();
                break;
            case ProgressStep::Kind::Wait:
                ++processed;
                if (onProcess) onProcess();
                break;
            case ProgressStep::Kind::Settled:
                ++overlayHides;
                calls.push_back("HideLoadingOverlay");
                break;
        }
    }
    void PagesCovered(bool covered) override {
        calls.push_back(covered ? "ShowDisableAll" : "HideDisableAll");
    }
    void OperationStarted() override { calls.push_back("HideAllMenus"); }
    void Message(const UserMessage& message) override {
        calls.push_back("Message " + Text(message));
    }
    void MouseRefused(const UserMessage& message) override {
        calls.push_back("RefusedBox " + Text(message));
    }
    void PollTimerChanged(bool enabled) override {
        calls.push_back(enabled ? "DevTimer on" : "DevTimer off");
    }
    void NoMouse() override { calls.push_back("NoMouse"); }
    void MouseRemoved() override { calls.push_back("MouseRemoved"); }
    void IdentityRead(std::uint8_t m, std::uint8_t p) override {
        calls.push_back("Identity " + std::to_string(m) + " " + std::to_string(p));
    }
    void MouseAccepted() override {
        calls.push_back("MouseAccepted");
        if (onBtnRead) onBtnRead();
    }
    void CpiLevelChanged(std::uint8_t level) override {
        calls.push_back("Cpi " + std::to_string(level));
    }
    void ProfileChanged(std::uint8_t profileByte) override {
        calls.push_back("Profile " + std::to_string(profileByte & 0x0F));
    }

    // The calls other than overlay shows and hides.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c != "ShowLoadingOverlay" && c != "HideLoadingOverlay") out.push_back(c);
        }
        return out;
    }

    static std::string Text(const UserMessage& message) {
        return MessageText(message, [](std::string_view key) { return "<" + std::string(key) + ">"; });
    }
};

inline std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        s += buf;
    }
    return s;
}

// "S 40 0D ..." for a set, "G 41 ..." for a fetch, "I 42 00 00 01" for an input report; a
// trailing " !" marks a report the mouse refused.
inline std::string Describe(const VirtualReport& r) {
    const char* kind = r.kind == VirtualReport::Kind::SetFeature   ? "S "
                       : r.kind == VirtualReport::Kind::GetFeature ? "G "
                                                                   : "I ";
    const std::size_t n = r.kind == VirtualReport::Kind::Input ? 4 : 8;
    return kind + Hex(std::span(r.bytes).first(n)) + (r.ok ? "" : " !");
}

// Every report the mouse has seen, described as above.
inline std::vector<std::string> WireOf(const VirtualMouseFirmware& mouse) {
    std::vector<std::string> out;
    for (const auto& r : mouse.Reports()) out.push_back(Describe(r));
    return out;
}

// A virtual mouse with a fresh EEPROM of known content and a link to it on a fake clock.
// Identity block: manufacturer 0x12, product 0x34; the link is configured to accept it.
class DeviceTest : public ::testing::Test {
  public:
    static constexpr std::uint8_t kManu = 0x12;
    static constexpr std::uint8_t kProd = 0x34;

    DeviceTest() : mouse(clock), backend(mouse), link(backend, host, clock) {
        mouse.SetEeprom(PatternImage());
        DeviceLinkConfig config;
        config.vendorId = 0xD1E4;
        config.productId = 0x4A62;
        config.memType = "I2C";
        config.defaultManuId = kManu;
        config.defaultProdId = kProd;
        link.Configure(config);
    }

    // Image bytes: offset i holds (i * 7 + 3) mod 256, with the USB IDs and identity in place.
    static std::array<std::uint8_t, 2048> PatternImage() {
        std::array<std::uint8_t, 2048> image;
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        image[0] = 0xD1;
        image[1] = 0xE4;
        image[2] = 0x4A;
        image[3] = 0x62;
        image[484] = kManu;
        image[485] = kProd;
        image[495] = 0xE0;
        return image;
    }

    // Opens the mouse and forgets the reports of the opening.
    void Open() {
        ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
        mouse.ClearReports();
        host.calls.clear();
    }

    std::vector<std::string> Wire() const { return WireOf(mouse); }

    FakeClock clock;
    VirtualMouseFirmware mouse;
    VirtualMouseBackend backend;
    RecordingHost host;
    DeviceLink link;
};

}  // namespace tkmv::testing
