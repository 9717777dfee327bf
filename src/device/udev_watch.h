#pragma once

#include <memory>
#include <string>
#include <thread>

#include "device/device_watch.h"

namespace tkmv {

// Arrivals and removals of hidraw interfaces as udev announces them: a thread waits on the udev
// monitor's socket and queues each "add" and "remove" of the hidraw subsystem with the node's
// path (`devRoot`/hidrawN). When the udev daemon runs, its events come after its rules have
// given the node its access rights; otherwise the kernel's own events are taken (a node may then
// refuse to open for a moment, which the link's retries cover).
class UdevWatch : public QueuedDeviceWatch {
  public:
    // nullptr when no monitor can be set up (no netlink socket, a build without libudev).
    static std::unique_ptr<UdevWatch> Create(const std::string& devRoot = "/dev");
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

}  // namespace tkmv
