#include "device/udev_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(TKMV_HAVE_UDEV)
#include <libudev.h>
#endif

namespace tkmv {

#if defined(TKMV_HAVE_UDEV)

struct UdevWatch::Monitor {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    int stopFd = -1;

    ~Monitor() {
        if (monitor) udev_monitor_unref(monitor);
        if (context) udev_unref(context);
        if (stopFd >= 0) close(stopFd);
    }
};

std::unique_ptr<UdevWatch> UdevWatch::Create(const std::string& devRoot) {
    auto m = std::make_unique<Monitor>();
    m->context = udev_new();
    if (!m->context) return nullptr;
    // The daemon's events once it has applied its rules; the kernel's where no daemon runs.
    const bool daemon = access("/run/udev/control", F_OK) == 0;
    m->monitor = udev_monitor_new_from_netlink(m->context, daemon ? "udev" : "kernel");
    if (!m->monitor) return nullptr;
    if (udev_monitor_filter_add_match_subsystem_devtype(m->monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m->monitor) < 0) {
        return nullptr;
    }
    m->stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m->stopFd < 0) return nullptr;
    return std::unique_ptr<UdevWatch>(new UdevWatch(std::move(m), devRoot));
}

UdevWatch::UdevWatch(std::unique_ptr<Monitor> monitor, std::string devRoot)
    : monitor_(std::move(monitor)), devRoot_(std::move(devRoot)) {
    thread_ = std::thread([this] { Run(); });
}

UdevWatch::~UdevWatch() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(monitor_->stopFd, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
}

void UdevWatch::Run() {
    const int fd = udev_monitor_get_fd(monitor_->monitor);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {monitor_->stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) return;
        if (!(fds[0].revents & POLLIN)) continue;
        udev_device* device = udev_monitor_receive_device(monitor_->monitor);
        if (!device) continue;
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        if (action && name) {
            DeviceChange change;
            change.path = devRoot_ + "/" + name;
            if (std::strcmp(action, "add") == 0) {
                change.kind = DeviceChange::Kind::Added;
                Push(std::move(change));
            } else if (std::strcmp(action, "remove") == 0) {
                change.kind = DeviceChange::Kind::Removed;
                Push(std::move(change));
            }
        }
        udev_device_unref(device);
    }
}

#else

struct UdevWatch::Monitor {};

std::unique_ptr<UdevWatch> UdevWatch::Create(const std::string&) {
    return nullptr;
}

UdevWatch::UdevWatch(std::unique_ptr<Monitor> monitor, std::string devRoot)
    : monitor_(std::move(monitor)), devRoot_(std::move(devRoot)) {}

UdevWatch::~UdevWatch() = default;

void UdevWatch::Run() {}

#endif

}  // namespace tkmv
