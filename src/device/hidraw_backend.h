#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/device_watch.h"
#include "device/hid_backend.h"

namespace tkmv {

// HID backend over the Linux hidraw driver.
//
// Interfaces are listed from sysfs: every <sysfsRoot>/class/hidraw/hidrawN is one HID interface
// with the node <devRoot>/hidrawN. Its IDs come from the HID_ID line of device/uevent
// ("HID_ID=0003:0000D1E4:00004A62", bus:vendor:product), which every HID bus fills in, USB or
// not (a uhid or Bluetooth device has no USB parent). Its report lengths come from the report
// descriptor in device/report_descriptor. When sysfs lacks either, the node itself is asked
// (HIDIOCGRAWINFO, HIDIOCGRDESCSIZE/HIDIOCGRDESC) if it can be opened.
//
// Access: hidraw has no "no access rights" open. Both HidAccess values open the node read/write
// (O_RDWR), which the feature-report ioctls and read() need; CountOpenable() counts the nodes that
// open that way. The udev rule 70-tkmv745x.rules grants the logged-in user that access to the
// mouse's node, so the tool never needs root.
//
// Reports carry the report ID in byte 0. For a device without report IDs the kernel delivers
// input reports without that byte; ReadInput() then stores a 0 byte in front so that byte 0 is
// always the report ID and the lengths of Enumerate() (which count that byte) hold.
class HidrawBackend : public HidBackend {
  public:
    explicit HidrawBackend(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

    std::vector<HidInterfaceInfo> Enumerate() override;
    int CountOpenable() override;
    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) override;
    // The udev monitor of hidraw arrivals and removals, made on first use; nullptr when there is
    // none, and for a sysfs tree other than the system's (tests).
    DeviceWatch* Watch() override;

  private:
    struct Entry {
        std::string name;     // "hidraw3"
        std::string sysPath;  // <sysfsRoot>/class/hidraw/hidraw3
        std::string devPath;  // <devRoot>/hidraw3
    };
    std::vector<Entry> ListEntries() const;
    // IDs and report lengths of one interface; zeros for what neither sysfs nor the node tells.
    HidInterfaceInfo Describe(const Entry& entry) const;

    std::string sysfsRoot_;
    std::string devRoot_;
    std::mutex watchMutex_;
    bool watchTried_ = false;
    std::unique_ptr<DeviceWatch> watch_;
};

// Parses the HID_ID line of a HID device's uevent text ("HID_ID=0003:0000D1E4:00004A62").
// Returns false when the line is missing or malformed.
bool ParseHidIdFromUevent(const std::string& ueventText, std::uint32_t& bus,
                          std::uint16_t& vendorId, std::uint16_t& productId);

}  // namespace tkmv
