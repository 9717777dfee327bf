#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tkmv {

// A HID interface that appeared or went away.
struct DeviceChange {
    enum class Kind { Added, Removed };
    Kind kind = Kind::Added;
    std::string path;  // as HidBackend::Enumerate() lists it
};

// Tells of HID interfaces arriving and leaving as the system announces them (udev on Linux, the
// virtual mouse's own plugging and restarts), so that discovery and the wait for a restarted
// mouse need not sleep out their full bounds. A watch only hastens: whatever it misses, the
// count poll and the scans of the link still find.
class DeviceWatch {
  public:
    virtual ~DeviceWatch() = default;

    // The changes noticed since the last call, oldest first. Never blocks; any thread.
    virtual std::vector<DeviceChange> TakeChanges() = 0;
    // `observer` is called (from any thread, possibly the watch's own) whenever a change is
    // noticed; an owner with an event loop posts itself a wake-up. Empty: nobody is told. Once
    // this returns, the previous observer is no longer called.
    virtual void SetObserver(std::function<void()> observer) = 0;
};

// A watch fed by hand: Push() queues a change and tells the observer. The base of the system
// watches, and a test's stand-in for them.
class QueuedDeviceWatch : public DeviceWatch {
  public:
    std::vector<DeviceChange> TakeChanges() override {
        std::lock_guard lock(mutex_);
        std::vector<DeviceChange> taken;
        taken.swap(changes_);
        return taken;
    }

    void SetObserver(std::function<void()> observer) override {
        std::lock_guard lock(observerMutex_);
        observer_ = std::move(observer);
    }

    void Push(DeviceChange change) {
        {
            std::lock_guard lock(mutex_);
            changes_.push_back(std::move(change));
        }
        std::lock_guard lock(observerMutex_);
        if (observer_) observer_();
    }

  private:
    std::mutex mutex_;
    std::vector<DeviceChange> changes_;
    std::mutex observerMutex_;  // held while the observer runs, so that SetObserver waits for it
    std::function<void()> observer_;
};

}  // namespace tkmv
