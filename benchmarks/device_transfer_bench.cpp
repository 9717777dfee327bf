// Our own cost per feature report of the two whole-image transfers, measured on the virtual
// mouse so that the USB wire is out of the picture.

#include <benchmark/benchmark.h>

#include <array>

#include "device/clock.h"
#include "device/device_events.h"
#include "device/device_link.h"
#include "device/virtual_mouse.h"
#include "image/profile_file.h"

namespace {

using namespace tkmv;

constexpr double kReportsPerTransfer = 1 + 293;  // one command and 293 data reports

struct Rig {
    Rig() : mouse(clock, DefaultImageBytes()), backend(mouse), link(backend, events, clock) {
        mouse.SetRecording(false);
        link.OpenDevice(VirtualMouseFirmware::kDefaultVendorId,
                        VirtualMouseFirmware::kDefaultProductId);
    }
    FakeClock clock;
    VirtualMouseFirmware mouse;
    VirtualMouseBackend backend;
    NullDeviceEvents events;
    DeviceLink link;
};

// "per_report": our time per report (target: under 20 us).
void SetCounters(benchmark::State& state) {
    const double reports = kReportsPerTransfer * static_cast<double>(state.iterations());
    state.counters["per_report"] =
        benchmark::Counter(reports, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadWholeImage(benchmark::State& state) {
    Rig rig;
    std::array<std::uint8_t, 2048> out{};
    for (auto _ : state) {
        if (!rig.link.ReadEepromShown(0, out)) state.SkipWithError("read refused");
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state);
}
BENCHMARK(BM_ReadWholeImage);

void BM_WriteWholeImage(benchmark::State& state) {
    Rig rig;
    std::array<std::uint8_t, 2048> data = rig.mouse.Eeprom();
    for (auto _ : state) {
        if (!rig.link.WriteEeprom(0, data)) state.SkipWithError("write refused");
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}
BENCHMARK(BM_WriteWholeImage);

}  // namespace

BENCHMARK_MAIN();
