// tkmv-e2e: the suite that runs inside the VM. It starts the uhid mouse adapter, drives tkmvctl
// against the /dev/hidraw node the kernel makes of it, and checks results, EEPROM contents and the
// report traces. Prints one PASS/FAIL line per check and a closing "N passed, N failed" line.
//
// Usage: tkmv-e2e [--bin DIR] [--work DIR] [CHECK...]   (no CHECK: all of them)

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e/process.h"

using namespace std::chrono_literals;

namespace {

std::string gBin = "/bin";
std::string gWork = "/tmp/e2e";

struct Failure {
    std::string why;
};

void Expect(bool ok, const std::string& why) {
    if (!ok) throw Failure{why};
}

std::string Adapter() {
    return gBin + "/tkmv-uhid-mouse";
}

// Starts an adapter and waits for its hidraw node.
struct Mouse {
    tkmv::e2e::Helper helper;
    std::string node;
    explicit Mouse(std::vector<std::string> extra = {})
        : helper([&] {
              std::vector<std::string> argv{Adapter()};
              argv.insert(argv.end(), extra.begin(), extra.end());
              return argv;
          }()) {
        std::string a = helper.Ask("wait");
        Expect(a.rfind("ok /dev/hidraw", 0) == 0, "adapter did not come up: " + a);
        node = a.substr(3);
    }
    std::string Ask(const std::string& line) {
        std::string a = helper.Ask(line);
        Expect(a.rfind("ok", 0) == 0, "adapter: " + line + ": " + a);
        return a;
    }
};

bool WaitGone(const std::string& node, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (::access(node.c_str(), F_OK) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::usleep(2000);
    }
    return true;
}

// The kernel path on its own: the node appears with the mouse's IDs, feature reports go through
// and the node vanishes on unplug, with the open descriptor failing.
void CheckUhid() {
    Mouse mouse;
    int fd = ::open(mouse.node.c_str(), O_RDWR | O_CLOEXEC);
    Expect(fd >= 0, "cannot open " + mouse.node);
    hidraw_devinfo info{};
    Expect(::ioctl(fd, HIDIOCGRAWINFO, &info) == 0, "HIDIOCGRAWINFO failed");
    Expect(info.bustype == 3 && static_cast<std::uint16_t>(info.vendor) == 0xD1E4 &&
               static_cast<std::uint16_t>(info.product) == 0x4A62,
           "wrong IDs on the hidraw node");
    std::uint8_t cmd[8] = {0x40, 0x0D, 0, 0, 0, 0, 0, 0};
    Expect(::ioctl(fd, HIDIOCSFEATURE(8), cmd) == 8, "set feature 0x40 failed");
    std::uint8_t data[8] = {0x41};
    Expect(::ioctl(fd, HIDIOCGFEATURE(8), data) == 8, "get feature 0x41 failed");
    Expect(data[0] == 0x41 && data[2] == 0x3A && data[3] == 0xC0,
           "device information answer did not arrive");

    const int n = 2000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        data[0] = 0x41;
        Expect(::ioctl(fd, HIDIOCGFEATURE(8), data) == 8, "get feature failed in the loop");
    }
    double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
        n;
    std::printf("info: feature report round trip through hidraw and uhid: %.1f us\n", us);

    mouse.Ask("unplug");
    Expect(WaitGone(mouse.node, 2s), "node did not vanish after unplug");
    Expect(::ioctl(fd, HIDIOCGFEATURE(8), data) < 0, "ioctl on an unplugged node succeeded");
    ::close(fd);
    mouse.Ask("plug");
    Expect(mouse.helper.Ask("wait").rfind("ok /dev/hidraw", 0) == 0, "no node after re-plug");
}

struct Check {
    const char* name;
    std::function<void()> run;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--bin" && i + 1 < argc) {
            gBin = argv[++i];
        } else if (a == "--work" && i + 1 < argc) {
            gWork = argv[++i];
        } else {
            only.push_back(a);
        }
    }
    ::mkdir(gWork.c_str(), 0755);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const std::vector<Check> checks = {
        {"uhid", CheckUhid},
    };
    int passed = 0, failed = 0;
    for (const auto& c : checks) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
        auto t0 = std::chrono::steady_clock::now();
        try {
            c.run();
            ++passed;
            std::printf(
                "PASS %s (%.2f s)\n", c.name,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        } catch (const Failure& f) {
            ++failed;
            std::printf("FAIL %s: %s\n", c.name, f.why.c_str());
        }
    }
    std::printf("e2e: %d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
