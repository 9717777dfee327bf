/*
 * Implements the Linux hidraw backend. Interfaces are the hidrawN entries under the sysfs class
 * directory, listed in numeric order and described from their uevent and report descriptor files,
 * or by ioctls on the node when sysfs has no descriptor. Open yields a HidrawHandle that owns the
 * node's descriptor and an eventfd. Feature reports go through ioctls, and ReadInput polls both
 * descriptors so that Wake() from another thread can end a blocked read. The udev watch is created
 * lazily, once, and only for the real /sys root.
 */
#include "device/hidraw_backend.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "device/report_descriptor.h"
#include "device/udev_watch.h"

namespace tkmv {
namespace {

namespace fs = std::filesystem;

// Non-blocking, so the node's read in ReadInput returns EAGAIN instead of hanging; the only wait
// is in poll(). CountOpenable uses the same flags, so its count matches what Open can open.
constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
// The ioctl size field has 14 bits.
constexpr std::size_t kMaxIoctlReport = (1u << 14) - 1;

// nullopt when the file cannot be opened or the read fails; an empty file gives an empty string,
// which callers must check separately.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

// Number N of a "hidrawN" name, or -1.
long HidrawNumber(const std::string& name) {
    // "hidraw" alone, "hidraw1a" or any other name give -1; "hidraw12" gives 12. The 1000000 guard
    // stops the number before a long could overflow.
    static constexpr std::string_view kPrefix = "hidraw";
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
    long number = 0;
    for (std::size_t i = kPrefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 1000000) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// A descriptor that does not parse leaves info and usesReportIds untouched. Lengths are clamped to
// 0xFFFF to fit the 16-bit fields.
void ApplyDescriptor(std::span<const std::uint8_t> descriptor, HidInterfaceInfo& info,
                     bool& usesReportIds) {
    const auto parsed = ParseReportDescriptor(descriptor);
    if (!parsed) return;
    info.inputReportLength =
        static_cast<std::uint16_t>(std::min<std::size_t>(parsed->maxInputLength, 0xFFFF));
    info.featureReportLength =
        static_cast<std::uint16_t>(std::min<std::size_t>(parsed->maxFeatureLength, 0xFFFF));
    usesReportIds = parsed->usesReportIds;
}

// IDs and report lengths from sysfs. Returns false when the IDs are not there.
bool DescribeFromSysfs(const std::string& sysPath, HidInterfaceInfo& info, bool& usesReportIds,
                       bool& haveDescriptor) {
    // haveDescriptor tells Describe whether the lengths came from a descriptor; IDs alone do not
    // stop it from asking the node.
    haveDescriptor = false;
    const auto uevent = ReadWholeFile(sysPath + "/device/uevent");
    std::uint32_t bus = 0;
    if (!uevent || !ParseHidIdFromUevent(*uevent, bus, info.vendorId, info.productId)) {
        return false;
    }
    const auto descriptor = ReadWholeFile(sysPath + "/device/report_descriptor");
    // An empty descriptor file counts as absent.
    if (descriptor && !descriptor->empty()) {
        haveDescriptor = true;
        ApplyDescriptor(std::span(reinterpret_cast<const std::uint8_t*>(descriptor->data()),
                                  descriptor->size()),
                        info, usesReportIds);
    }
    return true;
}

// IDs and report lengths asked of an open hidraw node. Returns false when the node does not
// answer as a hidraw node.
bool DescribeFromNode(int fd, HidInterfaceInfo& info, bool& usesReportIds) {
    hidraw_devinfo devinfo{};
    if (ioctl(fd, HIDIOCGRAWINFO, &devinfo) < 0) return false;
    info.vendorId = static_cast<std::uint16_t>(devinfo.vendor);
    info.productId = static_cast<std::uint16_t>(devinfo.product);
    int size = 0;
    // Without a descriptor size the node still counts as described: the IDs are set and the
    // lengths stay 0.
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0) return true;
    auto descriptor = std::make_unique<hidraw_report_descriptor>();
    // Clamped to the capacity of the kernel's descriptor buffer.
    descriptor->size = static_cast<std::uint32_t>(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
    if (ioctl(fd, HIDIOCGRDESC, descriptor.get()) < 0) return true;
    ApplyDescriptor(std::span<const std::uint8_t>(descriptor->value, descriptor->size), info,
                    usesReportIds);
    return true;
}

class HidrawHandle : public HidHandle {
  public:
    HidrawHandle(int fd, int wakeFd, HidInterfaceInfo info, bool usesReportIds)
        : fd_(fd), wakeFd_(wakeFd), info_(std::move(info)), usesReportIds_(usesReportIds) {}
    ~HidrawHandle() override {
        close(fd_);
        close(wakeFd_);
    }
    HidrawHandle(const HidrawHandle&) = delete;
    HidrawHandle& operator=(const HidrawHandle&) = delete;

    const HidInterfaceInfo& Info() const override { return info_; }

    bool SetFeature(std::span<const std::uint8_t> report) override {
        // report[0] carries the report ID; the length must fit the ioctl size field. Calls
        // interrupted by a signal are retried.
        if (report.empty() || report.size() > kMaxIoctlReport) return false;
        // The kernel only reads the buffer for a set request.
        auto* data = const_cast<std::uint8_t*>(report.data());
        int result;
        do {
            result = ioctl(fd_, HIDIOCSFEATURE(report.size()), data);
        } while (result < 0 && errno == EINTR);
        return result >= 0;
    }

    bool GetFeature(std::span<std::uint8_t> report) override {
        if (report.empty() || report.size() > kMaxIoctlReport) return false;
        int result;
        do {
            result = ioctl(fd_, HIDIOCGFEATURE(report.size()), report.data());
        } while (result < 0 && errno == EINTR);
        // A zero-length answer counts as failure.
        if (result <= 0) return false;
        // A shorter answer leaves no stale bytes behind.
        if (static_cast<std::size_t>(result) < report.size()) {
            std::fill(report.begin() + result, report.end(), std::uint8_t{0});
        }
        return true;
    }

    HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) override {
        length = 0;
        // Without report IDs the kernel delivers reports with no ID byte, so one byte is reserved
        // and set to 0, keeping byte 0 as the report ID slot. A 6-byte read then gives length 7.
        const std::size_t prefix = usesReportIds_ ? 0 : 1;
        if (report.size() <= prefix) return HidReadStatus::Error;
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            // Infinite timeout: only data on the node, a hang-up or a wake ends the wait.
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return HidReadStatus::Error;
            }
            // The wake is checked first, so a pending Wake() wins over queued reports. Reading the
            // eventfd resets its counter so the next call blocks again.
            if (fds[1].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t drained = read(wakeFd_, &count, sizeof count);
                return HidReadStatus::Woken;
            }
            if (fds[0].revents & POLLIN) {
                // Reports still queued when the device went away are delivered first.
                const ssize_t n = read(fd_, report.data() + prefix, report.size() - prefix);
                if (n > 0) {
                    if (prefix) report[0] = 0;
                    length = static_cast<std::size_t>(n) + prefix;
                    return HidReadStatus::Ok;
                }
                if (n == 0) return HidReadStatus::Gone;
                // Poll said readable but no data came (another reader took it, or a signal
                // arrived): poll again.
                if (errno == EAGAIN || errno == EINTR) continue;
                if (errno == EIO || errno == ENODEV) return HidReadStatus::Gone;
                return HidReadStatus::Error;
            }
            // A hang-up or error with nothing left to read means the interface went away.
            if (fds[0].revents & (POLLHUP | POLLERR)) return HidReadStatus::Gone;
            if (fds[0].revents & POLLNVAL) return HidReadStatus::Error;
        }
    }

    // Writes add to the eventfd counter, so several Wake() calls before a read end only one
    // ReadInput as Woken.
    void Wake() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
    }

  private:
    int fd_;
    int wakeFd_;
    HidInterfaceInfo info_;
    bool usesReportIds_;
};

}  // namespace

// Only the first HID_ID line is used; a malformed one returns false without trying later lines.
// Each of the three fields needs 1..8 hex digits, and vendor and product must fit 16 bits. "1:2:3"
// gives bus 1, vendor 2, product 3, while "0003:046D" fails because the second ':' is missing.
bool ParseHidIdFromUevent(const std::string& ueventText, std::uint32_t& bus,
                          std::uint16_t& vendorId, std::uint16_t& productId) {
    std::istringstream lines(ueventText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("HID_ID=", 0) != 0) continue;
        const std::string value = line.substr(7);
        // bus:vendor:product in hexadecimal, e.g. 0003:0000D1E4:00004A62.
        unsigned long parts[3];
        std::size_t pos = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t end = i < 2 ? value.find(':', pos) : value.size();
            if (end == std::string::npos || end == pos || end - pos > 8) return false;
            for (std::size_t k = pos; k < end; ++k) {
                if (!std::isxdigit(static_cast<unsigned char>(value[k]))) return false;
            }
            parts[i] = std::strtoul(value.substr(pos, end - pos).c_str(), nullptr, 16);
            pos = end + 1;
        }
        if (parts[1] > 0xFFFF || parts[2] > 0xFFFF) return false;
        bus = static_cast<std::uint32_t>(parts[0]);
        vendorId = static_cast<std::uint16_t>(parts[1]);
        productId = static_cast<std::uint16_t>(parts[2]);
        return true;
    }
    return false;
}

// Both roots are parameters, so a test can point the backend at a directory tree of its own.
HidrawBackend::HidrawBackend(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {}

// An error while iterating ends the listing quietly with the entries gathered so far; names that
// are not hidrawN are skipped.
std::vector<HidrawBackend::Entry> HidrawBackend::ListEntries() const {
    std::vector<std::pair<long, Entry>> numbered;
    std::error_code ec;
    const fs::path classDir = fs::path(sysfsRoot_) / "class" / "hidraw";
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long number = HidrawNumber(name);
        if (number < 0) continue;
        numbered.push_back({number, Entry{name, it->path().string(), devRoot_ + "/" + name}});
    }
    // Numeric order, so that hidraw10 comes after hidraw9.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> entries;
    for (auto& [number, entry] : numbered) entries.push_back(std::move(entry));
    return entries;
}

// Sysfs is used only when it gave a descriptor as well. If the node answers, its description
// replaces the sysfs one entirely; if the node cannot be opened, the sysfs IDs (or zeros) are
// returned.
HidInterfaceInfo HidrawBackend::Describe(const Entry& entry) const {
    HidInterfaceInfo info;
    info.path = entry.devPath;
    bool usesReportIds = true;  // not needed for a listing
    bool haveDescriptor = false;
    if (DescribeFromSysfs(entry.sysPath, info, usesReportIds, haveDescriptor) && haveDescriptor) {
        return info;
    }
    // Ask the node itself when sysfs does not tell (read access is enough for the queries).
    const int fd = open(entry.devPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        HidInterfaceInfo fromNode;
        fromNode.path = entry.devPath;
        if (DescribeFromNode(fd, fromNode, usesReportIds)) info = fromNode;
        close(fd);
    }
    return info;
}

// Every listed entry appears, even one that could not be described (IDs and lengths 0).
std::vector<HidInterfaceInfo> HidrawBackend::Enumerate() {
    std::vector<HidInterfaceInfo> result;
    for (const Entry& entry : ListEntries()) {
        result.push_back(Describe(entry));
    }
    return result;
}

// Each node is opened with Open's flags and closed at once; nothing is sent to it.
int HidrawBackend::CountOpenable() {
    int count = 0;
    for (const Entry& entry : ListEntries()) {
        const int fd = open(entry.devPath.c_str(), kOpenFlags);
        if (fd < 0) continue;
        ++count;
        close(fd);
    }
    return count;
}

// The access level is ignored: every node is opened read-write.
std::unique_ptr<HidHandle> HidrawBackend::Open(const std::string& path, HidAccess /*access*/) {
    const int fd = open(path.c_str(), kOpenFlags);
    if (fd < 0) return nullptr;
    HidInterfaceInfo info;
    info.path = path;
    bool usesReportIds = true;
    bool known = DescribeFromNode(fd, info, usesReportIds);
    if (!known) {
        // Not answering as a hidraw node (or a test tree): look the node's name up in sysfs.
        const std::string name = fs::path(path).filename().string();
        if (HidrawNumber(name) >= 0) {
            Entry entry{name, (fs::path(sysfsRoot_) / "class" / "hidraw" / name).string(), path};
            bool haveDescriptor = false;
            known = DescribeFromSysfs(entry.sysPath, info, usesReportIds, haveDescriptor);
        }
    }
    // A node described neither by ioctl nor by sysfs is refused, and so is one whose eventfd
    // cannot be made. In both cases the node's descriptor is closed here; otherwise the handle
    // owns both descriptors.
    const int wakeFd = known ? eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
    if (wakeFd < 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<HidrawHandle>(fd, wakeFd, std::move(info), usesReportIds);
}

// The mutex makes the lazy set-up happen once across threads. A failed creation leaves nullptr and
// is not retried; a root other than /sys never gets a watch.
DeviceWatch* HidrawBackend::Watch() {
    std::lock_guard lock(watchMutex_);
    if (!watchTried_) {
        watchTried_ = true;
        if (sysfsRoot_ == "/sys") watch_ = UdevWatch::Create(devRoot_);
    }
    return watch_.get();
}

}  // namespace tkmv
