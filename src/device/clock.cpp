/*
 * Gives the real monotonic time in milliseconds, and a test clock whose sleeps move its own time
 * on and are recorded.
 */
#include "device/clock.h"

#include <thread>

namespace tkmv {

Clock::TimePoint SystemClock::Now() {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SystemClock::SleepFor(Duration d) {
    // Zero or negative durations return at once.
    if (d.count() > 0) std::this_thread::sleep_for(d);
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

Clock::TimePoint FakeClock::Now() {
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::SleepFor(Duration d) {
    std::function<void(TimePoint)> hook;
    TimePoint now;
    {
        std::lock_guard lock(mutex_);
        // A non-positive sleep leaves the time as it is but is still recorded and still runs the
        // hook.
        if (d.count() > 0) now_ += d;
        sleeps_.push_back(d);
        hook = hook_;
        now = now_;
    }
    // The hook runs after the lock is released, so it may call Now or Advance without deadlocking.
    if (hook) hook(now);
}

void FakeClock::Advance(Duration d) {
    std::lock_guard lock(mutex_);
    now_ += d;
}

std::vector<Clock::Duration> FakeClock::Sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void FakeClock::ClearSleeps() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

void FakeClock::SetSleepHook(std::function<void(TimePoint)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

}  // namespace tkmv
