/*
 * Turns hidraw add and remove events into DeviceChange values and queues them from a background
 * thread. Monitor comes in two builds: with libudev it reads a udev monitor, and without it it
 * binds a netlink uevent socket and hands each datagram to ParseKernelUevent. Both builds go
 * through ChangeOf, so the same name and action rules apply. Create opens the monitor and a stop
 * eventfd before the thread starts. The destructor signals that eventfd so that Run's poll returns
 * and the thread can be joined.
 */
#include "device/udev_watch.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#if defined(TKMV_HAVE_UDEV)
#include <libudev.h>
#endif

namespace tkmv {

namespace {

// Accepts only "hidraw" followed by digits and only the actions add and remove. For example, add
// with hidraw3 under /dev gives Added with path /dev/hidraw3, while hidraw, hidraw3a or a change
// action give nullopt.
std::optional<DeviceChange> ChangeOf(std::string_view action, std::string_view name,
                                     const std::string& devRoot) {
    // Only a plain node name: it becomes a path below devRoot.
    if (name.size() <= 6 || name.substr(0, 6) != "hidraw") return std::nullopt;
    for (char c : name.substr(6)) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    DeviceChange change;
    if (action == "add") {
        change.kind = DeviceChange::Kind::Added;
    } else if (action == "remove") {
        change.kind = DeviceChange::Kind::Removed;
    } else {
        return std::nullopt;
    }
    change.path = devRoot + "/" + std::string(name);
    return change;
}

}  // namespace

std::optional<DeviceChange> ParseKernelUevent(std::span<const char> message,
                                              const std::string& devRoot) {
    // Every field ends with a NUL; an unterminated tail is not read.
    std::string_view rest(message.data(), message.size());
    // Cutting at the last NUL drops any trailing bytes, so every field read below ends with a
    // terminator and no find runs past the message.
    const std::size_t end = rest.rfind('\0');
    if (end == std::string_view::npos) return std::nullopt;
    rest = rest.substr(0, end + 1);

    std::string_view header = rest.substr(0, rest.find('\0'));
    // The first field is the header, and a message whose header has no @ is dropped whole.
    if (header.find('@') == std::string_view::npos) return std::nullopt;  // not the kernel's
    rest.remove_prefix(header.size() + 1);
    std::string_view action, subsystem, name, devpath;
    // Fields without = are skipped, and a key given twice keeps its last value.
    while (!rest.empty()) {
        std::string_view field = rest.substr(0, rest.find('\0'));
        rest.remove_prefix(field.size() + 1);
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "ACTION") action = value;
        if (key == "SUBSYSTEM") subsystem = value;
        if (key == "DEVNAME") name = value;
        if (key == "DEVPATH") devpath = value;
    }
    if (subsystem != "hidraw") return std::nullopt;
    // Without DEVNAME, the last component of DEVPATH is used, so a DEVPATH ending in
    // /hidraw/hidraw2 yields hidraw2; with neither, the empty name fails ChangeOf.
    if (name.empty() && !devpath.empty()) name = devpath.substr(devpath.rfind('/') + 1);
    return ChangeOf(action, name, devRoot);
}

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

    // Takes the udev source when /run/udev/control exists and the kernel source otherwise; any
    // failing step returns false and the destructor frees what was made.
    bool Open() {
        context = udev_new();
        if (!context) return false;
        // The daemon's events once it has applied its rules; the kernel's where no daemon runs.
        const bool daemon = access("/run/udev/control", F_OK) == 0;
        monitor = udev_monitor_new_from_netlink(context, daemon ? "udev" : "kernel");
        return monitor &&
               udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) >= 0 &&
               udev_monitor_enable_receiving(monitor) >= 0;
    }
    int Fd() const { return udev_monitor_get_fd(monitor); }

    std::optional<DeviceChange> Receive(const std::string& devRoot) {
        udev_device* device = udev_monitor_receive_device(monitor);
        if (!device) return std::nullopt;
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        std::optional<DeviceChange> change;
        if (action && name) change = ChangeOf(action, name, devRoot);
        udev_device_unref(device);
        return change;
    }
};

#else

// The kernel's uevent broadcast, read without libudev.
struct UdevWatch::Monitor {
    int socketFd = -1;
    int stopFd = -1;

    ~Monitor() {
        if (socketFd >= 0) close(socketFd);
        if (stopFd >= 0) close(stopFd);
    }

    // The socket is non-blocking, so a Receive with nothing pending gets an error from recvmsg and
    // returns nullopt instead of stalling the thread.
    bool Open() {
        socketFd =
            socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
        if (socketFd < 0) return false;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = 1;  // the kernel's own events
        return bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    int Fd() const { return socketFd; }

    std::optional<DeviceChange> Receive(const std::string& devRoot) {
        char buffer[8192];
        sockaddr_nl sender{};
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // Reads one datagram; one larger than the buffer is flagged MSG_TRUNC and dropped, and a
        // nonzero sender port is a user-space process.
        const ssize_t got = recvmsg(socketFd, &message, 0);
        // Only what the kernel itself sent, whole.
        if (got <= 0 || (message.msg_flags & MSG_TRUNC) || sender.nl_pid != 0) {
            return std::nullopt;
        }
        return ParseKernelUevent(std::span<const char>(buffer, static_cast<std::size_t>(got)),
                                 devRoot);
    }
};

#endif

const char* UdevWatch::Source() {
#if defined(TKMV_HAVE_UDEV)
    return "libudev";
#else
    return "kernel socket";
#endif
}

// Either failing step returns nullptr, and the Monitor destructor closes whatever was opened.
std::unique_ptr<UdevWatch> UdevWatch::Create(const std::string& devRoot) {
    auto m = std::make_unique<Monitor>();
    if (!m->Open()) return nullptr;
    m->stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m->stopFd < 0) return nullptr;
    return std::unique_ptr<UdevWatch>(new UdevWatch(std::move(m), devRoot));
}

UdevWatch::UdevWatch(std::unique_ptr<Monitor> monitor, std::string devRoot)
    : monitor_(std::move(monitor)), devRoot_(std::move(devRoot)) {
    // monitor_ and devRoot_ are declared before thread_, so Run sees them initialised.
    thread_ = std::thread([this] { Run(); });
}

UdevWatch::~UdevWatch() {
    const std::uint64_t one = 1;
    // Adding one to the eventfd makes it readable, which ends Run's poll before the join.
    [[maybe_unused]] ssize_t written = write(monitor_->stopFd, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
}

void UdevWatch::Run() {
    const int fd = monitor_->Fd();
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {monitor_->stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop signal is checked before any event, so shutdown wins when both descriptors are
        // ready.
        if (fds[1].revents & POLLIN) return;
        if (fds[0].revents & (POLLNVAL | POLLHUP)) return;
        // An error (events dropped on a full socket) is cleared by the next read; what was
        // dropped the poll and the scans still find.
        if (!(fds[0].revents & (POLLIN | POLLERR))) continue;
        if (auto change = monitor_->Receive(devRoot_)) Push(std::move(*change));
    }
}

}  // namespace tkmv
