// tkmv-uhid-mouse: the virtual mouse behind /dev/uhid. The kernel turns it into a /dev/hidrawN
// node, so that tkmvctl talks to it through the real HID stack exactly as to a USB mouse. Every
// feature report is answered by the firmware emulator that also backs the in-process virtual mouse.
//
// Usage: tkmv-uhid-mouse [--vid HEX] [--pid HEX] [--name TEXT] [--eeprom FILE] [--other]
//                        [--restart-pause-ms N]
//   --restart-pause-ms  how long the mouse stays away after the restart command (default 1000)
//   --other    a second, unrelated HID device: same report layout, no firmware behind it (sets are
//              accepted, gets answer zeros)
//
// Control: one command a line on standard input, one answer line ("ok ..." or "err ...") on
// standard output:
//   wait                  wait until the device and its hidraw node exist; answers the node's path
//   eeprom FILE           write the emulator's 2048-byte EEPROM to FILE
//   cpi KIND LEVEL        the mouse's CPI button: level LEVEL becomes current, then event KIND
//                         (01, 02 or 04) and the release event 00 are sent
//   profile N             the mouse's profile switch: profile N, event 08, release 00
//   event CODE            send input report 0x42 00 00 CODE alone (CODE in hex)
//   unplug-after N        destroy the device instead of answering the N-th request from now on
//   unplug-in CMD N       the same, counted from the next command report 0x40 CMD (CMD in hex):
//                         an unplug in the middle of that command's transfer
//   unplug | plug         destroy / create the device now
//   restart-pause MS|never  how long the mouse stays away after the next restart commands;
//                         never: it stays away until "plug"
//   stats                 requests answered, restarts, whether the device exists
//   quit                  destroy the device and exit (also on end of input)

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "e2e/mouse_firmware.h"
#include "e2e/uhid_device.h"
#include "image/profile_file.h"

using namespace std::chrono_literals;

namespace {

struct Options {
    std::uint16_t vendorId = 0xD1E4;
    std::uint16_t productId = 0x4A62;
    std::string name = "TKMV745x Gaming Mouse";
    std::string eepromFile;
    bool other = false;
    int restartPauseMs = 1000;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "tkmv-uhid-mouse: %s\n", why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--vid") {
            o.vendorId = static_cast<std::uint16_t>(std::stoul(value(), nullptr, 16));
        } else if (a == "--pid") {
            o.productId = static_cast<std::uint16_t>(std::stoul(value(), nullptr, 16));
        } else if (a == "--name") {
            o.name = value();
        } else if (a == "--eeprom") {
            o.eepromFile = value();
        } else if (a == "--other") {
            o.other = true;
        } else if (a == "--restart-pause-ms") {
            o.restartPauseMs = std::stoi(value());
        } else {
            Usage(("unknown option " + a).c_str());
        }
    }
    return o;
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt = Parse(argc, argv);

    std::unique_ptr<tkmv::e2e::MouseFirmware> firmware;
    if (!opt.other) {
        std::string error;
        firmware =
            tkmv::e2e::MouseFirmware::Make(tkmv::DefaultImageBytes(), opt.eepromFile,
                                           std::chrono::milliseconds(opt.restartPauseMs), error);
        if (!firmware) Usage(error.c_str());
    }

    // Requests left before the device vanishes in the middle of one (0: never).
    std::atomic<long> unplugCountdown{0};
    // Command that arms the countdown when it arrives (-1: none), and the count it arms.
    std::atomic<int> unplugCommand{-1};
    std::atomic<long> unplugArmCount{0};

    auto handler = [&](const tkmv::e2e::UhidRequest& req,
                       std::vector<std::uint8_t>& reply) -> tkmv::e2e::UhidAnswer {
        using tkmv::e2e::UhidAnswer;
        if (unplugCountdown > 0 && --unplugCountdown == 0) return UhidAnswer::Unplug;
        if (!req.isGet && req.data.size() >= 2 && req.data[0] == 0x40 &&
            req.data[1] == unplugCommand) {
            unplugCommand = -1;
            unplugCountdown = unplugArmCount.load();
        }
        if (req.reportType != UHID_FEATURE_REPORT) return UhidAnswer::Refuse;
        if (!firmware) {
            if (req.isGet) {
                reply.assign(8, 0);
                reply[0] = req.reportId;
            }
            return UhidAnswer::Reply;
        }
        if (req.isGet) {
            reply.assign(8, 0);
            reply[0] = req.reportId;
            return firmware->GetFeature(reply) ? UhidAnswer::Reply : UhidAnswer::Refuse;
        }
        if (!firmware->SetFeature(req.data)) return UhidAnswer::Refuse;
        return firmware->TakeRestart() ? UhidAnswer::Restart : UhidAnswer::Reply;
    };

    tkmv::e2e::UhidIdentity id;
    id.name = opt.name;
    id.phys = "tkmv-e2e-" + std::to_string(::getpid());
    id.vendorId = opt.vendorId;
    id.productId = opt.productId;
    id.descriptor = tkmv::e2e::MouseReportDescriptor();
    if (firmware) id.currentIds = [&] { return firmware->UsbIds(); };
    tkmv::e2e::UhidDevice device(id, handler, std::chrono::milliseconds(opt.restartPauseMs));
    if (firmware) {
        // Status reports the emulator queues go out as uhid input reports.
        firmware->OnInput([&] {
            while (auto report = firmware->TakeInput()) device.SendInput(*report);
        });
    }
    std::string error;
    if (!device.Open(error)) {
        std::fprintf(stderr, "tkmv-uhid-mouse: %s\n", error.c_str());
        return 1;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        std::string cmd = line.substr(0, line.find(' '));
        std::string arg =
            line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        if (cmd == "wait") {
            std::string node = device.WaitForNode(8s);
            Say(node.empty() ? "err no hidraw node" : "ok " + node);
        } else if (cmd == "eeprom") {
            if (!firmware) {
                Say("err no firmware");
            } else {
                Say(firmware->SaveEeprom(arg, error) ? "ok" : "err " + error);
            }
        } else if (cmd == "event" || cmd == "cpi" || cmd == "profile") {
            if (!firmware) {
                Say("err no firmware");
                continue;
            }
            if (!device.IsCreated()) {
                Say("err device absent");
                continue;
            }
            std::size_t space = arg.find(' ');
            auto hex = [](const std::string& t) {
                return static_cast<std::uint8_t>(std::stoul(t, nullptr, 16));
            };
            if (cmd == "event") {
                firmware->QueueInput({0x42, 0x00, 0x00, hex(arg)});
            } else if (cmd == "cpi" && space != std::string::npos) {
                firmware->PressCpi(hex(arg.substr(0, space)), hex(arg.substr(space + 1)));
            } else if (cmd == "profile") {
                firmware->PressProfile(hex(arg));
            } else {
                Say("err usage");
                continue;
            }
            Say("ok");
        } else if (cmd == "unplug-after") {
            unplugCountdown = std::stol(arg);
            Say("ok");
        } else if (cmd == "unplug-in") {
            std::size_t space = arg.find(' ');
            if (space == std::string::npos) {
                Say("err usage: unplug-in CMD N");
                continue;
            }
            unplugArmCount = std::stol(arg.substr(space + 1));
            unplugCommand = static_cast<int>(std::stoul(arg.substr(0, space), nullptr, 16));
            Say("ok");
        } else if (cmd == "unplug") {
            device.Destroy();
            Say("ok");
        } else if (cmd == "plug") {
            Say(device.Create() ? "ok" : "err create failed");
        } else if (cmd == "restart-pause") {
            if (arg == "never") {
                device.SetRestartPause(tkmv::e2e::UhidDevice::kNeverBack);
                Say("ok");
                continue;
            }
            char* end = nullptr;
            const long ms = std::strtol(arg.c_str(), &end, 10);
            if (arg.empty() || *end != '\0' || ms < 0 || ms > 600000) {
                Say("err usage: restart-pause MS|never");
                continue;
            }
            device.SetRestartPause(ms);
            if (firmware) firmware->SetRestartPause(std::chrono::milliseconds(ms));
            Say("ok");
        } else if (cmd == "stats") {
            Say("ok requests=" + std::to_string(device.Requests()) + " restarts=" +
                std::to_string(device.Restarts()) + " present=" + (device.IsCreated() ? "1" : "0"));
        } else if (cmd == "quit") {
            break;
        } else {
            Say("err unknown command " + cmd);
        }
    }
    device.Close();
    return 0;
}
