#pragma once
// A HID device made by this process through /dev/uhid: the kernel's HID core turns it into a
// /dev/hidrawN node exactly as it does for a USB mouse. Requests the kernel sends (get and set
// report) are handed to a callback on this object's own thread, because a hidraw feature ioctl
// blocks until the device answers.

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <dirent.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tkmv::e2e {

struct UhidIdentity {
    std::string name;
    std::string phys;  // unique per process, so that the hidraw node can be found again
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<std::uint8_t> descriptor;
    // Asked at every creation when set: the controller takes its USB IDs from its EEPROM when it
    // starts, so a restart can change them.
    std::function<std::pair<std::uint16_t, std::uint16_t>()> currentIds;
};

// What the device does with the kernel's requests.
struct UhidRequest {
    bool isGet = false;
    std::uint8_t reportId = 0;
    std::uint8_t reportType = 0;     // UHID_FEATURE_REPORT, ...
    std::vector<std::uint8_t> data;  // set: the report as sent (report ID in byte 0)
};

enum class UhidAnswer {
    Reply,    // answer with `reply` (get) or success (set)
    Refuse,   // answer with an error (EIO)
    Unplug,   // answer nothing and destroy the device (an unplug in the middle of a request)
    Restart,  // answer, then destroy, pause, create (the controller's restart)
};

class UhidDevice {
  public:
    using Handler = std::function<UhidAnswer(const UhidRequest&, std::vector<std::uint8_t>& reply)>;

    UhidDevice(UhidIdentity identity, Handler handler, std::chrono::milliseconds restartPause)
        : id_(std::move(identity)),
          handler_(std::move(handler)),
          restartPauseMs_(restartPause.count()) {}
    ~UhidDevice() { Close(); }
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Opens /dev/uhid, creates the device and starts the answering thread.
    bool Open(std::string& error) {
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            error = std::string("cannot open /dev/uhid: ") + std::strerror(errno);
            return false;
        }
        if (!Create()) {
            error = std::string("UHID_CREATE2 failed: ") + std::strerror(errno);
            return false;
        }
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    // How long the device stays away after a restart, from the next one on; kNeverBack: it stays
    // away until created by hand.
    static constexpr long long kNeverBack = -1;
    void SetRestartPause(long long ms) { restartPauseMs_ = ms; }

    void Close() {
        if (fd_ < 0) return;
        {
            std::lock_guard lock(writeMutex_);
            stop_ = true;
            cv_.notify_all();
        }
        Destroy();
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        fd_ = -1;
    }

    bool Create() {
        std::lock_guard lock(writeMutex_);
        if (created_) return true;
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        auto& c = ev.u.create2;
        std::snprintf(reinterpret_cast<char*>(c.name), sizeof c.name, "%s", id_.name.c_str());
        std::snprintf(reinterpret_cast<char*>(c.phys), sizeof c.phys, "%s", id_.phys.c_str());
        c.rd_size = static_cast<std::uint16_t>(id_.descriptor.size());
        c.bus = 0x03;  // BUS_USB
        if (id_.currentIds) std::tie(id_.vendorId, id_.productId) = id_.currentIds();
        c.vendor = id_.vendorId;
        c.product = id_.productId;
        c.version = 0x0100;
        std::memcpy(c.rd_data, id_.descriptor.data(), id_.descriptor.size());
        if (!WriteEvent(ev)) return false;
        created_ = true;
        ++generation_;
        cv_.notify_all();
        return true;
    }

    void Destroy() {
        std::lock_guard lock(writeMutex_);
        if (!created_) return;
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        WriteEvent(ev);
        created_ = false;
        cv_.notify_all();
    }

    // Sends an input report (report ID in byte 0).
    bool SendInput(std::span<const std::uint8_t> report) {
        std::lock_guard lock(writeMutex_);
        if (!created_) return false;
        uhid_event ev{};
        ev.type = UHID_INPUT2;
        ev.u.input2.size = static_cast<std::uint16_t>(report.size());
        std::memcpy(ev.u.input2.data, report.data(), report.size());
        return WriteEvent(ev);
    }

    bool IsCreated() {
        std::lock_guard lock(writeMutex_);
        return created_;
    }
    int Restarts() const { return restarts_; }
    long Requests() const { return requests_; }

    // Waits until the device exists and its hidraw node is in /dev; returns the node's path, or
    // an empty string after `timeout`.
    std::string WaitForNode(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        {
            std::unique_lock lock(writeMutex_);
            if (!cv_.wait_until(lock, deadline, [this] { return created_; })) return {};
        }
        while (std::chrono::steady_clock::now() < deadline) {
            std::string node = FindNode();
            if (!node.empty() && ::access(node.c_str(), F_OK) == 0) return node;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    }

    // The hidraw node whose HID device carries this device's phys text, or "".
    std::string FindNode() const {
        std::string result;
        DIR* dir = ::opendir("/sys/class/hidraw");
        if (!dir) return result;
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream uevent(std::string("/sys/class/hidraw/") + e->d_name + "/device/uevent");
            std::string line;
            while (std::getline(uevent, line)) {
                if (line == "HID_PHYS=" + id_.phys) result = std::string("/dev/") + e->d_name;
            }
        }
        ::closedir(dir);
        return result;
    }

  private:
    bool WriteEvent(const uhid_event& ev) {
        ssize_t n = ::write(fd_, &ev, sizeof ev);
        return n == static_cast<ssize_t>(sizeof ev);
    }

    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            int r = ::poll(&p, 1, 100);
            if (r <= 0) continue;
            uhid_event ev{};
            ssize_t n = ::read(fd_, &ev, sizeof ev);
            if (n <= 0) continue;
            if (ev.type == UHID_GET_REPORT) {
                UhidRequest req;
                req.isGet = true;
                req.reportId = ev.u.get_report.rnum;
                req.reportType = ev.u.get_report.rtype;
                Answer(ev.u.get_report.id, req);
            } else if (ev.type == UHID_SET_REPORT) {
                UhidRequest req;
                req.reportId = ev.u.set_report.rnum;
                req.reportType = ev.u.set_report.rtype;
                req.data.assign(ev.u.set_report.data, ev.u.set_report.data + ev.u.set_report.size);
                Answer(ev.u.set_report.id, req);
            }
        }
    }

    void Answer(std::uint32_t requestId, const UhidRequest& req) {
        ++requests_;
        std::vector<std::uint8_t> reply;
        UhidAnswer a = handler_(req, reply);
        if (a == UhidAnswer::Unplug) {
            Destroy();
            return;
        }
        {
            std::lock_guard lock(writeMutex_);
            uhid_event ev{};
            bool ok = a != UhidAnswer::Refuse;
            if (req.isGet) {
                ev.type = UHID_GET_REPORT_REPLY;
                ev.u.get_report_reply.id = requestId;
                ev.u.get_report_reply.err = ok ? 0 : EIO;
                if (ok) {
                    ev.u.get_report_reply.size = static_cast<std::uint16_t>(reply.size());
                    std::memcpy(ev.u.get_report_reply.data, reply.data(), reply.size());
                }
            } else {
                ev.type = UHID_SET_REPORT_REPLY;
                ev.u.set_report_reply.id = requestId;
                ev.u.set_report_reply.err = ok ? 0 : EIO;
            }
            WriteEvent(ev);
        }
        if (a == UhidAnswer::Restart) {
            // As on USB, the host sees the request completed before the device drops off the
            // bus: destroying at once would turn the answer into EIO for the waiting ioctl.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Destroy();
            ++restarts_;
            const long long pause = restartPauseMs_;
            if (pause == kNeverBack) return;  // until a "plug"
            std::unique_lock lock(writeMutex_);
            // A "plug" or the end of the adapter cuts the pause short.
            cv_.wait_for(lock, std::chrono::milliseconds(pause),
                         [this] { return stop_ || created_; });
            lock.unlock();
            if (!stop_) Create();
        }
    }

    UhidIdentity id_;
    Handler handler_;
    std::atomic<long long> restartPauseMs_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex writeMutex_;
    std::condition_variable cv_;
    bool created_ = false;
    int generation_ = 0;
    std::atomic<int> restarts_{0};
    std::atomic<long> requests_{0};
};

// The mouse's vendor collection: feature reports 0x40 and 0x41 with 7 data bytes each, input
// report 0x42 with 3 data bytes (8, 8 and 4 bytes with the report ID).
inline std::vector<std::uint8_t> MouseReportDescriptor() {
    return {
        0x06, 0x00, 0xFF,  // Usage Page (vendor 0xFF00)
        0x09, 0x01,        // Usage (1)
        0xA1, 0x01,        // Collection (Application)
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
        0x85, 0x40,        //   Report ID (0x40): command
        0x09, 0x02,        //   Usage (2)
        0x95, 0x07,        //   Report Count (7)
        0xB1, 0x02,        //   Feature (Data, Var, Abs)
        0x85, 0x41,        //   Report ID (0x41): data
        0x09, 0x03,        //   Usage (3)
        0x95, 0x07,        //   Report Count (7)
        0xB1, 0x02,        //   Feature (Data, Var, Abs)
        0x85, 0x42,        //   Report ID (0x42): status events
        0x09, 0x04,        //   Usage (4)
        0x95, 0x03,        //   Report Count (3)
        0x81, 0x02,        //   Input (Data, Var, Abs)
        0xC0,              // End Collection
    };
}

}  // namespace tkmv::e2e
