#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tkmv {

class DeviceWatch;

// One HID interface present on the system.
struct HidInterfaceInfo {
    std::string path;  // what Open() takes (e.g. "/dev/hidraw3")
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t featureReportLength = 0;  // longest feature report in bytes, report ID included
    std::uint16_t inputReportLength = 0;    // longest input report in bytes, report ID included
};

enum class HidAccess {
    None,       // enough to query attributes and to exchange feature reports
    ReadWrite,  // also reads input reports
};

enum class HidReadStatus {
    Ok,     // a report was read
    Woken,  // Wake() was called from another thread
    Gone,   // the interface disappeared (unplugged or restarted)
    Error,  // any other failure
};

// An open HID interface. Reports carry their report ID in byte 0.
class HidHandle {
  public:
    virtual ~HidHandle() = default;

    virtual const HidInterfaceInfo& Info() const = 0;
    // Sends a feature report; false when the device or the system refuses it.
    virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
    // Gets a feature report; report[0] names the report ID on entry. False on failure.
    virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
    // Blocks until an input report arrives, Wake() is called, or the interface fails.
    // On Ok, `length` is the number of bytes stored in `report`.
    virtual HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) = 0;
    // Wakes a ReadInput() blocked in another thread; safe to call from any thread.
    virtual void Wake() = 0;
};

// The platform's HID interfaces: Linux hidraw for real mice, or the virtual mouse.
class HidBackend {
  public:
    virtual ~HidBackend() = default;

    // All present HID interfaces with their IDs and report lengths.
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Number of present interfaces that can be opened with HidAccess::None.
    virtual int CountOpenable() = 0;
    // Opens an interface; nullptr when the system refuses.
    virtual std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) = 0;
    // The system's announcements of interfaces arriving and leaving, owned by the backend; nullptr
    // when there are none (the link then finds changes by scanning alone).
    virtual DeviceWatch* Watch() { return nullptr; }
};

}  // namespace tkmv
