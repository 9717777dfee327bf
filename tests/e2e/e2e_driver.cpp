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
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "device/clock.h"
#include "device/hidraw_backend.h"
#include "device/udev_watch.h"
#include "device/virtual_mouse.h"
#include "e2e/process.h"
#include "e2e/trace_view.h"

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

// ---- helpers for the tkmvctl checks -----------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;
using tkmv::e2e::FindSteps;
using tkmv::e2e::Join;
using tkmv::e2e::Steps;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string Tool() {
    return gBin + "/tkmvctl";
}

std::string TracePath(const std::string& name) {
    return gWork + "/" + name + ".trace";
}

// Runs tkmvctl with a trace; prints the command and its end for the log.
tkmv::e2e::RunResult Ctl(const std::string& trace, std::vector<std::string> args,
                         std::chrono::milliseconds limit = 30s) {
    Expect(::access(Tool().c_str(), X_OK) == 0, "tkmvctl is not built");
    std::vector<std::string> argv{Tool(), "--trace", TracePath(trace)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string shown;
    for (std::size_t i = 1; i < argv.size(); ++i) shown += " " + argv[i];
    auto r = tkmv::e2e::Run(argv, limit);
    std::printf("  $ tkmvctl%s -> %s in %.2f s\n", shown.c_str(),
                r.timedOut ? "TIMEOUT" : ("exit " + std::to_string(r.exitCode)).c_str(), r.seconds);
    Expect(!r.timedOut, "tkmvctl" + shown + " did not end within its limit: " + r.output);
    return r;
}

void ExpectExit0(const tkmv::e2e::RunResult& r, const std::string& what) {
    Expect(r.exitCode == 0,
           what + " failed (exit " + std::to_string(r.exitCode) + "): " + r.output);
}

std::vector<std::string> TraceSteps(const std::string& trace) {
    return Steps(tkmv::e2e::LoadTrace(TracePath(trace)));
}

void ExpectSteps(const std::vector<std::string>& steps, const std::vector<std::string>& needle,
                 const std::string& what) {
    Expect(FindSteps(steps, needle) >= 0,
           what + ": expected \"" + Join(needle) + "\" in the trace \"" + Join(steps, 60) + "\"");
}

// Opening the mouse and checking what it is: the command and data path tests of the open, then
// the device information command and answer, then the identity block (12 bytes from 484).
const std::vector<std::string> kConnect = {"cmd 0D 00 00 00 00 00 00", "fetch*1",
                                           "cmd 0D 00 00 00 00 00 00", "fetch*1",
                                           "cmd 09 01 E4 00 0C 00 00", "fetch*2"};
// The whole-image read: command 0x09 for 2048 bytes from 0, 293 fetches.
const std::vector<std::string> kWholeRead = {"cmd 09 00 00 08 00 00 00", "fetch*293"};
// The whole-image write: command 0x07 for 2048 bytes at 0, 293 data reports.
const std::vector<std::string> kWholeWrite = {"cmd 07 00 00 08 00 00 00", "data*293"};
const std::string kReset = "cmd 0E 00 00 00 00 00 00";

// The data bytes of the `count` reports of `kind` that follow the command report `command`.
Bytes TransferPayload(const std::string& trace, const std::string& command, const std::string& kind,
                      int count) {
    auto lines = tkmv::e2e::LoadTrace(TracePath(trace));
    Bytes out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (tkmv::e2e::StepOf(lines[i]) != command) continue;
        for (std::size_t j = i + 1; j < lines.size() && count > 0; ++j, --count) {
            if (lines[j].kind != kind || lines[j].bytes.size() != 8) break;
            out.insert(out.end(), lines[j].bytes.begin() + 1, lines[j].bytes.end());
        }
        break;
    }
    return out;
}

// Milliseconds per report over the reports of a trace's whole-image read.
double PerReportMs(const std::string& trace) {
    auto lines = tkmv::e2e::LoadTrace(TracePath(trace));
    for (std::size_t i = 0; i + 293 < lines.size(); ++i) {
        if (tkmv::e2e::StepOf(lines[i]) == kWholeRead[0]) {
            return (lines[i + 293].timeMs - lines[i].timeMs) / 293.0;
        }
    }
    return -1;
}

Bytes Eeprom(Mouse& mouse, const std::string& name) {
    std::string path = gWork + "/" + name + ".eeprom";
    mouse.Ask("eeprom " + path);
    Bytes b = ReadFile(path);
    Expect(b.size() == 2048, "EEPROM dump has " + std::to_string(b.size()) + " bytes");
    return b;
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- the checks ---------------------------------------------------------------------------------

// The hidraw backend against the kernel: the mouse is listed by its IDs with the report lengths
// of its descriptor, feature reports pass, status reports arrive through ReadInput, an unplug
// shows as Gone.
void CheckBackend() {
    Mouse mouse;
    Mouse other({"--other", "--vid", "1D57", "--pid", "0001", "--name", "Other HID device"});
    tkmv::HidrawBackend backend;
    auto list = backend.Enumerate();
    bool foundMouse = false, foundOther = false;
    for (const auto& i : list) {
        if (i.path == mouse.node) {
            foundMouse = true;
            Expect(i.vendorId == 0xD1E4 && i.productId == 0x4A62, "mouse listed with wrong IDs");
            Expect(i.featureReportLength == 8 && i.inputReportLength == 4,
                   "mouse listed with feature length " + std::to_string(i.featureReportLength) +
                       ", input length " + std::to_string(i.inputReportLength));
        }
        if (i.path == other.node) {
            foundOther = true;
            Expect(i.vendorId == 0x1D57 && i.productId == 0x0001, "other device: wrong IDs");
        }
    }
    Expect(foundMouse && foundOther, "Enumerate() misses a device");
    Expect(backend.CountOpenable() == static_cast<int>(list.size()), "CountOpenable() disagrees");

    auto handle = backend.Open(mouse.node, tkmv::HidAccess::ReadWrite);
    Expect(handle != nullptr, "Open() failed");
    std::uint8_t cmd[8] = {0x40, 0x0D, 0, 0, 0, 0, 0, 0};
    Expect(handle->SetFeature(cmd), "SetFeature refused");
    std::uint8_t answer[8] = {0x41};
    Expect(handle->GetFeature(answer), "GetFeature failed");
    Expect(answer[1] < 0x40 && answer[2] == 0x3A && answer[3] == 0xC0, "wrong device information");

    mouse.Ask("cpi 01 02");
    std::uint8_t report[64];
    std::size_t length = 0;
    Expect(handle->ReadInput(report, length) == tkmv::HidReadStatus::Ok, "ReadInput failed");
    Expect(length == 4 && report[0] == 0x42 && report[3] == 0x01,
           "first status report is not 42 00 00 01");
    Expect(handle->ReadInput(report, length) == tkmv::HidReadStatus::Ok && report[3] == 0x00,
           "release report missing");

    std::thread waker([&] {
        std::this_thread::sleep_for(100ms);
        handle->Wake();
    });
    auto woken = handle->ReadInput(report, length);
    waker.join();
    Expect(woken == tkmv::HidReadStatus::Woken, "Wake() did not end a blocked ReadInput");

    mouse.Ask("unplug");
    auto gone = handle->ReadInput(report, length);
    Expect(gone == tkmv::HidReadStatus::Gone, "ReadInput after unplug is not Gone");
    Expect(!handle->SetFeature(cmd), "SetFeature on an unplugged mouse succeeded");
}

void CheckList() {
    Mouse mouse;
    Mouse other({"--other", "--vid", "1D57", "--pid", "0001", "--name", "Other HID device"});
    auto r = Ctl("list", {"list"});
    ExpectExit0(r, "list");
    Expect(r.output.find(mouse.node) != std::string::npos, "list does not show " + mouse.node);
    Expect(r.output.find(other.node) == std::string::npos, "list shows the other device");
    Expect(Lower(r.output).find("d1e4") != std::string::npos, "list does not show the IDs");
}

void CheckInfo() {
    Mouse mouse;
    auto r = Ctl("info", {"info"});
    ExpectExit0(r, "info");
    std::string out = Lower(r.output);
    Expect(out.find("i2c") != std::string::npos, "info does not name the memory kind: " + r.output);
    ExpectSteps(TraceSteps("info"), kConnect, "info");
}

void CheckRead() {
    Mouse mouse;
    std::string file = gWork + "/read.bin";
    auto r = Ctl("read", {"read", file});
    ExpectExit0(r, "read");
    Bytes got = ReadFile(file);
    Bytes eeprom = Eeprom(mouse, "read");
    Expect(got == eeprom, "the profile file differs from the mouse's EEPROM");
    auto steps = TraceSteps("read");
    ExpectSteps(steps, kConnect, "read");
    ExpectSteps(steps, kWholeRead, "read");
    Bytes wire = TransferPayload("read", kWholeRead[0], "get-feature", 293);
    wire.resize(std::min<std::size_t>(wire.size(), 2048));
    Expect(wire == eeprom, "the fetched bytes on the wire differ from the EEPROM");
}

void CheckLoad() {
    Mouse mouse;
    Bytes image = Eeprom(mouse, "load-before");
    // A changed fire macro area: no section checksum covers it.
    for (int i = 0; i < 16; ++i) image[1700 + i] = static_cast<std::uint8_t>(0x30 + i);
    std::string file = gWork + "/load.bin";
    WriteFile(file, image);

    // A file that is not a profile file is refused before anything is written.
    Bytes bad = image;
    bad[495] = 0x00;
    WriteFile(gWork + "/bad.bin", bad);
    auto rb = Ctl("load-bad", {"load", gWork + "/bad.bin"});
    Expect(rb.exitCode != 0, "a file without the storage mark was loaded");
    Expect(FindSteps(TraceSteps("load-bad"), {kWholeWrite[0]}) < 0, "the bad file was written");
    Bytes shortFile(image.begin(), image.begin() + 1000);
    WriteFile(gWork + "/short.bin", shortFile);
    auto rs = Ctl("load-short", {"load", gWork + "/short.bin"});
    Expect(rs.exitCode != 0, "a short file was loaded");
    Expect(FindSteps(TraceSteps("load-short"), {kWholeWrite[0]}) < 0, "the short file was written");

    auto r = Ctl("load", {"load", file}, 60s);
    ExpectExit0(r, "load");
    Expect(Eeprom(mouse, "load-after") == image, "the EEPROM differs from the loaded file");
    Expect(mouse.Ask("stats").find("restarts=1") != std::string::npos,
           "the mouse was not restarted once");
    auto steps = TraceSteps("load");
    long w = FindSteps(steps, kWholeWrite);
    Expect(w >= 0, "no whole-image write in \"" + Join(steps, 60) + "\"");
    Expect(w + 2 < static_cast<long>(steps.size()) && steps[w + 2] == kReset,
           "the write is not followed by the reset command: \"" +
               Join(std::vector<std::string>(steps.begin() + w, steps.end()), 12) + "\"");
    long again = FindSteps(steps, kConnect, w + 3);
    Expect(again >= 0, "no re-find after the reset");
    Expect(FindSteps(steps, kWholeRead, again) >= 0, "no read-back after the re-find");

    Bytes wire = TransferPayload("load", kWholeWrite[0], "set-feature", 293);
    Expect(wire.size() == 293 * 7, "the write did not carry 293 data reports");
    Expect(Bytes(wire.begin(), wire.begin() + 2048) == image,
           "the data on the wire differ from the file");
    // The short last piece (4 bytes) keeps the previous piece's last 3 bytes behind it.
    Expect(std::equal(wire.begin() + 2048, wire.end(), wire.begin() + 2048 - 7),
           "the staging bytes of the last data report are not the previous piece's");
}

void CheckSet() {
    Mouse mouse;
    auto r = Ctl("set", {"set", "StepTime", "20"});
    ExpectExit0(r, "set StepTime 20");
    ExpectSteps(TraceSteps("set"), {"cmd 05 00 38 14 00 00 01"}, "set StepTime");
    auto bad = Ctl("set-bad", {"set", "StepTime", "300"});
    Expect(bad.exitCode != 0, "a value out of range was accepted");
    Expect(FindSteps(TraceSteps("set-bad"), {"cmd 05 00 38 2C 00 00 01"}) < 0,
           "an out-of-range value was sent");
    auto unknown = Ctl("set-unknown", {"set", "NoSuchField", "1"});
    Expect(unknown.exitCode != 0, "an unknown field was accepted");
}

void CheckWatch() {
    Mouse mouse;
    tkmv::e2e::Background watch({Tool(), "--trace", TracePath("watch"), "watch"});
    // Connected once the identity block was read.
    auto connected = [] { return FindSteps(TraceSteps("watch"), kConnect) >= 0; };
    for (int i = 0; i < 200 && !connected(); ++i)
        watch.WaitFor([](const std::string&) { return false; }, 50ms);
    Expect(connected(), "watch did not connect: " + watch.Output());

    mouse.Ask("cpi 01 03");
    bool cpi = watch.WaitFor(
        [](const std::string& o) { return Lower(o).find("cpi") != std::string::npos; }, 5s);
    Expect(cpi, "watch printed no CPI event: " + watch.Output());

    // Another HID device comes and goes: each change lasts longer than the tool's 3.5 s poll, so
    // the poll sees both the arrival and the removal; the connection stays.
    auto idle = [&](std::chrono::milliseconds d) {
        watch.WaitFor([](const std::string&) { return false; }, d);
    };
    {
        Mouse other({"--other", "--vid", "1D57", "--pid", "0001", "--name", "Other HID device"});
        idle(4500ms);
    }
    idle(4500ms);

    mouse.Ask("profile 01");
    bool profile = watch.WaitFor(
        [](const std::string& o) { return Lower(o).find("profile") != std::string::npos; }, 5s);
    Expect(profile, "watch printed no profile event: " + watch.Output());
    int code = watch.Interrupt(5s);
    Expect(code != -1, "watch did not end on SIGINT");
    auto steps = TraceSteps("watch");
    ExpectSteps(steps, {"input 42 00 00 01", "input 42 00 00 00"}, "watch");
    ExpectSteps(steps, {"cmd 09 00 A6 00 01 00 00", "fetch*1"}, "watch: CPI level re-read");
    ExpectSteps(steps, {"input 42 00 00 08", "input 42 00 00 00"}, "watch");
    ExpectSteps(steps, {"cmd 09 00 A4 00 01 00 00", "fetch*1"}, "watch: profile re-read");
    std::string out = Lower(watch.Output());
    Expect(out.find("lost") == std::string::npos &&
               out.find("waiting to reconnect") == std::string::npos,
           "the other device's coming and going disturbed the connection: " + watch.Output());
}

// The mouse vanishes in the middle of a whole-image transfer: the tool ends with an error, soon,
// and finds the mouse again afterwards.
void CheckUnplugDuringTransfer() {
    {
        Mouse mouse;
        mouse.Ask("unplug-in 09 150");  // counted from the first read command (the identity read)
        std::string file = gWork + "/unplugged.bin";
        ::unlink(file.c_str());
        auto r = Ctl("unplug-read", {"read", file}, 40s);
        Expect(r.exitCode != 0, "read reported success although the mouse vanished: " + r.output);
        Expect(!r.output.empty(), "read failed without a message");
        std::printf("  read message: %s", r.output.c_str());
        Expect(ReadFile(file).size() != 2048 || ReadFile(file) == Eeprom(mouse, "x"),
               "a damaged profile file was saved");
        mouse.Ask("plug");
        mouse.Ask("wait");
        ExpectExit0(Ctl("unplug-read-after", {"info"}), "info after re-plug");
    }
    {
        Mouse mouse;
        Bytes image = Eeprom(mouse, "unplug-write");
        for (int i = 0; i < 8; ++i) image[1800 + i] = 0x11;
        std::string file = gWork + "/unplug-write.bin";
        WriteFile(file, image);
        mouse.Ask("unplug-in 07 100");
        auto r = Ctl("unplug-write", {"load", file}, 60s);
        Expect(r.exitCode != 0, "load reported success although the mouse vanished: " + r.output);
        Expect(!r.output.empty(), "load failed without a message");
        std::printf("  load message: %s", r.output.c_str());
        mouse.Ask("plug");
        mouse.Ask("wait");
        ExpectExit0(Ctl("unplug-write-after", {"info"}), "info after re-plug");
    }
}

// Information only: the cost of one report in process (the virtual mouse behind its backend) and
// through the kernel (hidraw and uhid), measured the same way, and the tool's own per-report time
// in a whole-image read on both.
void CheckTiming() {
    const int n = 3000;
    auto perReport = [&](tkmv::HidHandle& h) {
        std::uint8_t data[8];
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            data[0] = 0x41;
            Expect(h.GetFeature(data), "GetFeature failed in the timing loop");
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                   .count() /
               n;
    };
    tkmv::VirtualMouseFirmware firmware(tkmv::SystemClock::Instance());
    firmware.SetRecording(false);
    tkmv::VirtualMouseBackend virtualBackend(firmware);
    auto vh = virtualBackend.Open(tkmv::VirtualMouseBackend::kVendorPath, tkmv::HidAccess::None);
    Expect(vh != nullptr, "cannot open the in-process virtual mouse");
    double inProcess = perReport(*vh);

    Mouse mouse;
    tkmv::HidrawBackend backend;
    auto hh = backend.Open(mouse.node, tkmv::HidAccess::None);
    Expect(hh != nullptr, "cannot open " + mouse.node);
    double kernel = perReport(*hh);
    std::printf("info: per feature report: in process %.2f us, through hidraw/uhid %.2f us\n",
                inProcess, kernel);
    if (::access(Tool().c_str(), X_OK) == 0) {
        Ctl("timing-virtual", {"--virtual", "read", gWork + "/timing-virtual.bin"});
        Ctl("timing-hidraw", {"read", gWork + "/timing-hidraw.bin"});
        std::printf("info: tkmvctl whole-image read, per report: virtual %.1f us, hidraw %.1f us\n",
                    PerReportMs("timing-virtual") * 1000, PerReportMs("timing-hidraw") * 1000);
    }
}

// The kernel's announcements of hidraw nodes, as the tools' watch reads them: an arrival and a
// removal each arrive as one change naming the node, without scanning.
void CheckDeviceWatch() {
    tkmv::HidrawBackend backend;
    tkmv::DeviceWatch* watch = backend.Watch();
    Expect(watch != nullptr, "no device watch on the hidraw backend");
    watch->TakeChanges();
    auto waitChange = [&](tkmv::DeviceChange::Kind kind, const std::string& node) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto deadline = t0 + 3s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const tkmv::DeviceChange& c : watch->TakeChanges()) {
                if (c.kind == kind && (node.empty() || c.path == node)) {
                    return std::make_pair(c.path, std::chrono::duration<double, std::milli>(
                                                      std::chrono::steady_clock::now() - t0)
                                                      .count());
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return std::make_pair(std::string(), -1.0);
    };
    Mouse mouse;
    // The node exists once the adapter answers "wait"; its arrival was announced before that.
    auto added = waitChange(tkmv::DeviceChange::Kind::Added, mouse.node);
    Expect(!added.first.empty(), "the arrival of " + mouse.node + " was not announced");
    mouse.Ask("unplug");
    auto removed = waitChange(tkmv::DeviceChange::Kind::Removed, mouse.node);
    Expect(!removed.first.empty(), "the removal of " + mouse.node + " was not announced");
    const auto t0 = std::chrono::steady_clock::now();
    mouse.Ask("plug");
    auto again = waitChange(tkmv::DeviceChange::Kind::Added, "");
    Expect(again.first.rfind("/dev/hidraw", 0) == 0, "the new node was not announced");
    std::printf(
        "info: removal announced %.1f ms after the unplug command; arrival of %s %.1f ms "
        "after the plug command\n",
        removed.second, again.first.c_str(),
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}

// The same through libudev, as the normal build watches (tkmv-udev-probe, with its shared
// libraries): with no udev daemon in the VM, libudev reads the kernel's events.
void CheckUdevWatch() {
    const std::string probe = gBin + "/tkmv-udev-probe";
    Expect(::access(probe.c_str(), X_OK) == 0, "tkmv-udev-probe is not in the VM");
    tkmv::e2e::Background watch({probe});
    auto has = [](const std::string& text) {
        return [text](const std::string& o) { return o.find(text) != std::string::npos; };
    };
    Expect(watch.WaitFor(has("ready"), 5s), "the probe did not start: " + watch.Output());
    Expect(watch.Output().find("ready libudev") != std::string::npos,
           "the probe does not watch through libudev: " + watch.Output());
    Mouse mouse;
    Expect(watch.WaitFor(has("+" + mouse.node + "\n"), 3s),
           "libudev did not announce " + mouse.node + ": " + watch.Output());
    mouse.Ask("unplug");
    Expect(watch.WaitFor(has("-" + mouse.node + "\n"), 3s),
           "libudev did not announce the removal of " + mouse.node + ": " + watch.Output());
}

// The restart that ends a reset: the tool carries on as soon as the mouse is back, finds a mouse
// that comes back late up to the bound, and ends in the no-device state when it never does.
void CheckRestart() {
    struct Case {
        const char* name;
        std::string pause;  // the adapter's restart pause: milliseconds or "never"
        bool found;
        double atLeast, atMost;  // seconds of the whole run
    };
    // 1 s before the restart command, the pause, then the read; the bound is 16 s after it.
    const std::vector<Case> cases = {
        {"back after 300 ms", "300", true, 1.3, 8.0},
        {"back after 15 s", "15000", true, 16.0, 30.0},
        {"never back", "never", false, 17.0, 40.0},
    };
    for (const Case& c : cases) {
        Mouse mouse;
        mouse.Ask("restart-pause " + c.pause);
        const std::string trace = std::string("restart-") + (c.found ? c.pause : "never");
        auto r = Ctl(trace, {"reset", "1"}, 60s);
        const std::string what = std::string(c.name) + ": ";
        Expect(r.seconds >= c.atLeast && r.seconds <= c.atMost,
               what + "the run took " + std::to_string(r.seconds) + " s");
        auto steps = TraceSteps(trace);
        long reset = FindSteps(steps, {kReset});
        Expect(reset >= 0, what + "no restart command in the trace");
        Expect(mouse.Ask("stats").find("restarts=1") != std::string::npos,
               what + "the mouse was not restarted once");
        long again = FindSteps(steps, kConnect, reset + 1);
        if (c.found) {
            ExpectExit0(r, what + "reset 1");
            Expect(again >= 0 && FindSteps(steps, kWholeRead, again) >= 0,
                   what + "the mouse was not opened and read again after the restart");
        } else {
            Expect(r.exitCode != 0, what + "reset reported success: " + r.output);
            Expect(r.output.find("not found again") != std::string::npos,
                   what + "no message that the mouse did not come back: " + r.output);
            std::printf("  message: %s", r.output.c_str());
            mouse.Ask("plug");
            mouse.Ask("wait");
            ExpectExit0(Ctl("restart-never-after", {"info"}), what + "info after plugging in");
        }
    }
}

// Figures, not checks (run on request: `run-vm.sh figures`): command to ready for the commands
// that restart the mouse, and plug-in to image read, through the kernel, for tkmvctl and, when
// the VM carries one, tkmvctl-before (a build of an older tree).
void Figures() {
    const int runs = 3;
    std::vector<std::pair<std::string, std::string>> tools = {{"after", Tool()}};
    if (::access((gBin + "/tkmvctl-before").c_str(), X_OK) == 0) {
        tools.push_back({"before", gBin + "/tkmvctl-before"});
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    auto shown = [](const std::vector<double>& v) {
        std::string out;
        for (double x : v) out += (out.empty() ? "" : " ") + std::to_string(x).substr(0, 5);
        return out;
    };
    std::string file = gWork + "/figures.bin";
    for (const auto& [label, tool] : tools) {
        const std::vector<std::vector<std::string>> commands = {
            {"info"}, {"load", file}, {"reset", "1"}, {"set", "RepRate", "2"}};
        for (const auto& args : commands) {
            std::vector<double> seconds;
            for (int i = 0; i < runs; ++i) {
                Mouse mouse;  // restart pause 1 s
                if (args[0] == "load") WriteFile(file, Eeprom(mouse, "figures"));  // its own image
                std::vector<std::string> argv{tool};
                argv.insert(argv.end(), args.begin(), args.end());
                auto r = tkmv::e2e::Run(argv, 120s);
                Expect(!r.timedOut && r.exitCode == 0,
                       label + " " + args[0] + " failed: " + r.output);
                seconds.push_back(r.seconds);
            }
            std::printf("info: figure %s %s: median %.2f s (%s)\n", label.c_str(), args[0].c_str(),
                        median(seconds), shown(seconds).c_str());
        }
        // Plug-in to image read: `watch` connected, the mouse unplugged and plugged in again,
        // from the plug command to the next "connected" line.
        std::vector<double> ms, nodeMs;
        for (int i = 0; i < runs; ++i) {
            Mouse mouse;
            tkmv::e2e::Background watch({tool, "watch"});
            auto has = [](const char* text) {
                return [text](const std::string& o) { return o.find(text) != std::string::npos; };
            };
            auto ended = [&watch, &label = label](const std::string& why) {
                const int code = watch.Interrupt(5s);
                return label + " watch " + why + " (exit " + std::to_string(code) +
                       "): " + watch.Output();
            };
            if (!watch.WaitFor(has("watching"), 10s)) throw Failure{ended("did not connect")};
            mouse.Ask("unplug");
            // Longer than the poll's period, so that the older tool has surely noticed too.
            watch.WaitFor([](const std::string&) { return false; }, 4000ms);
            const auto t0 = std::chrono::steady_clock::now();
            mouse.Ask("plug");
            mouse.Ask("wait");  // answers once the node is in /dev
            nodeMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            if (!watch.WaitFor(has("connected"), 15s))
                throw Failure{ended("did not connect again")};
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            watch.Interrupt(5s);
        }
        std::printf(
            "info: figure %s plug-in to image read: median %.0f ms (%s); the node was "
            "in /dev after %.0f ms (%s)\n",
            label.c_str(), median(ms), shown(ms).c_str(), median(nodeMs), shown(nodeMs).c_str());
    }
}

struct Check {
    const char* name;
    std::function<void()> run;
    bool onlyWhenNamed = false;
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
        {"backend", CheckBackend},
        {"timing", CheckTiming},
        {"list", CheckList},
        {"info", CheckInfo},
        {"read", CheckRead},
        {"load", CheckLoad},
        {"set", CheckSet},
        {"watch", CheckWatch},
        {"unplug", CheckUnplugDuringTransfer},
        {"devwatch", CheckDeviceWatch},
        {"udevwatch", CheckUdevWatch},
        {"restart", CheckRestart},
        {"figures", Figures, true},
    };
    int passed = 0, failed = 0;
    for (const auto& c : checks) {
        const bool named = std::find(only.begin(), only.end(), c.name) != only.end();
        if (!named && (!only.empty() || c.onlyWhenNamed)) continue;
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
