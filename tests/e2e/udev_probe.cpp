// tkmv-udev-probe: prints the arrivals and removals of hidraw nodes as the hidraw backend's
// device watch reports them, one line each ("+/dev/hidraw0", "-/dev/hidraw0"), after a first
// line "ready SOURCE" naming where the watch takes its events from. Runs until killed.
#include <chrono>
#include <cstdio>
#include <thread>

#include "device/hidraw_backend.h"
#include "device/udev_watch.h"

int main() {
    tkmv::HidrawBackend backend;
    tkmv::DeviceWatch* watch = backend.Watch();
    if (!watch) {
        std::puts("no watch");
        return 1;
    }
    std::printf("ready %s\n", tkmv::UdevWatch::Source());
    std::fflush(stdout);
    for (;;) {
        for (const tkmv::DeviceChange& c : watch->TakeChanges()) {
            std::printf("%c%s\n", c.kind == tkmv::DeviceChange::Kind::Added ? '+' : '-',
                        c.path.c_str());
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
