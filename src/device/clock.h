#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tkmv {

// Time source of the device link. Every wait of the link (poll arrival wait, restart waits,
// listener waits) and the virtual mouse's restart delay go through it, so tests run on a fake
// clock and never sleep.
class Clock {
  public:
    using Duration = std::chrono::milliseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepFor(Duration d) = 0;
};

// The real monotonic clock.
class SystemClock : public Clock {
  public:
    TimePoint Now() override;
    void SleepFor(Duration d) override;
    // One process-wide instance.
    static SystemClock& Instance();
};

// A clock for tests: SleepFor advances the time at once instead of sleeping. Thread-safe.
// Every sleep is recorded so that tests can check the waits that were made.
class FakeClock : public Clock {
  public:
    TimePoint Now() override;
    void SleepFor(Duration d) override;
    void Advance(Duration d);

    // Durations passed to SleepFor, in call order.
    std::vector<Duration> Sleeps() const;
    void ClearSleeps();
    // Called (outside the clock's lock) after every SleepFor, with the new time.
    void SetSleepHook(std::function<void(TimePoint)> hook);

  private:
    mutable std::mutex mutex_;
    TimePoint now_{Duration{1'000'000}};
    std::vector<Duration> sleeps_;
    std::function<void(TimePoint)> hook_;
};

}  // namespace tkmv
