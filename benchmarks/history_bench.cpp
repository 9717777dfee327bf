// The cost of a snapshot of the mouse, taken before every operation that replaces more than one
// field of its memory (target: well under a millisecond). The folder holds the full hundred
// snapshots, so every take also prunes the oldest one. The file is flushed to its disk, so the
// figure depends on the file system of the folder: run it with TMPDIR on the disk of
// $XDG_STATE_HOME for the figure a user sees.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "history/history_store.h"

namespace {

using namespace tkmv;

void BM_TakeSnapshot(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tkmv-history-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    HistoryStore store(folder);
    Snapshot s;
    s.image.fill(0x5A);
    s.operation = "Restore defaults (image 2)";
    s.identity = {0x04D9, 0xA0CD, 5, 12};
    std::uint32_t n = 0;
    for (int i = 0; i < static_cast<int>(kKeepSnapshots); ++i) {
        s.image[0] = static_cast<std::uint8_t>(++n);
        s.image[1] = static_cast<std::uint8_t>(n >> 8);
        s.timeMicros = NowMicros();
        store.Take(s);
    }
    for (auto _ : state) {
        // A different image each time: nothing is skipped as a repeat.
        ++n;
        s.image[0] = static_cast<std::uint8_t>(n);
        s.image[1] = static_cast<std::uint8_t>(n >> 8);
        s.image[2] = static_cast<std::uint8_t>(n >> 16);
        s.timeMicros = NowMicros();
        const TakeResult r = store.Take(s);
        if (r.outcome != TakeResult::Outcome::Kept) state.SkipWithError(r.error.c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
