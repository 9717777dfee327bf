#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "device/device_watch.h"

namespace tkmv {

// Arrivals and removals of hidraw interfaces as udev announces them: a thread waits on the udev
// monitor's socket and queues each "add" and "remove" of the hidraw subsystem with the node's
// path (`devRoot`/hidrawN). When the udev daemon runs, its events come after its rules have
// given the node its access rights; otherwise the kernel's own events are taken (a node may then
// refuse to open for a moment, which the link's retries cover). A build without libudev (the
// static tools) reads the kernel's events from its own netlink socket.
class UdevWatch : public QueuedDeviceWatch {
  public:
    // nullptr when no monitor can be set up (no netlink socket).
    static std::unique_ptr<UdevWatch> Create(const std::string& devRoot = "/dev");
    // Where this build takes the events from: "libudev" or "kernel socket".
    static const char* Source();
    ~UdevWatch() override;
    UdevWatch(const UdevWatch&) = delete;
    UdevWatch& operator=(const UdevWatch&) = delete;

  private:
    struct Monitor;
    UdevWatch(std::unique_ptr<Monitor> monitor, std::string devRoot);
    void Run();

    std::unique_ptr<Monitor> monitor_;
    std::string devRoot_;
    std::thread thread_;
};

// One message of the kernel's uevent socket ("add@DEVPATH", then KEY=VALUE fields, each ended
// by a NUL) as a change of a hidraw node under `devRoot`; nullopt for any other subsystem or
// action, and for a message that is cut short or names no plain hidrawN node.
std::optional<DeviceChange> ParseKernelUevent(std::span<const char> message,
                                              const std::string& devRoot);

}  // namespace tkmv
