#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "device/device_watch.h"
#include "device/virtual_mouse.h"

namespace tkmv {

// The virtual mouse's arrivals and removals: its two interfaces leave at an unplug or a restart
// and come back at a plug or when the restart delay is over, each time as a new device (a
// removal and an arrival even when nobody looked while the mouse was away); the other devices a
// test adds and removes come and go as well. Changes are worked out by comparing with what was
// seen last whenever they are asked for, so that a fake clock needs no thread; once an observer
// is set, a thread also looks whenever the backend tells of a change (Poke) and tells it. Only
// while the mouse is away for a restart, whose end nothing announces, does the thread look every
// 50 ms of real time; otherwise it sleeps until told.
class VirtualMouseWatch : public DeviceWatch {
  public:
    explicit VirtualMouseWatch(VirtualMouseBackend& backend);
    ~VirtualMouseWatch() override;
    VirtualMouseWatch(const VirtualMouseWatch&) = delete;
    VirtualMouseWatch& operator=(const VirtualMouseWatch&) = delete;

    std::vector<DeviceChange> TakeChanges() override;
    void SetObserver(std::function<void()> observer) override;
    // The interface list may have changed: the thread looks at once. Any thread; never blocks
    // for long.
    void Poke();

  private:
    // What is listed now: paths, the mouse's own with its generation ("path#3").
    std::set<std::string> Listed();
    // Appends the differences from the last look to pending_; true when there were any.
    bool LookLocked();
    void Run();

    VirtualMouseBackend& backend_;
    std::mutex mutex_;
    bool firstLook_ = true;  // nothing seen yet: the first look only notes what is there
    std::set<std::string> seen_;
    std::vector<DeviceChange> pending_;

    std::mutex observerMutex_;  // held while the observer runs
    std::function<void()> observer_;
    std::mutex wakeMutex_;  // never held while calling out, so that Poke can come from anywhere
    std::condition_variable wakeCv_;
    bool stop_ = false;   // guarded by wakeMutex_
    bool poked_ = false;  // guarded by wakeMutex_
    std::thread thread_;  // guarded by wakeMutex_
};

}  // namespace tkmv
