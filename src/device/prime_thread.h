#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "device/clock.h"
#include "device/device_link.h"

namespace tkmv {

// The status listener: a background thread that reads the mouse's 0x42 input reports from the
// link's read handle, remembers which kind of change the mouse announced, and when the button is
// released queues the matching refreshes for the owner's thread, 200 ms apart.
//
// The owner drains the queue on its own thread with DrainRefreshes(); `notifyOwner` is called
// from the listener thread whenever something was queued (the window posts itself an event; the
// command-line tool wakes its loop). Refreshes queued while the link is in a transfer stay queued
// until the transfer has finished; the owner is notified again then.
class TPrimeThread {
  public:
    enum class Refresh { Cpi, Profile };

    TPrimeThread(DeviceLink& link, Clock& clock, std::function<void()> notifyOwner);
    ~TPrimeThread();  // Stop()
    TPrimeThread(const TPrimeThread&) = delete;
    TPrimeThread& operator=(const TPrimeThread&) = delete;

    // StartListener: starts the thread at below-normal priority. Registers with the link's handle
    // and transfer observers, so call it on the owner's thread.
    void Start();
    // Ends the thread: wakes a blocked read and joins. Safe to call more than once.
    void Stop();
    // Called from the listener thread when the read handle reports the mouse gone (unplugged or
    // restarting), so that the owner looks for the change at once instead of at the next poll.
    // Set it before Start().
    void SetGoneObserver(std::function<void()> onGone) { onGone_ = std::move(onGone); }

    // Runs the queued refreshes in order on the calling (owner's) thread, unless the link is in
    // the middle of a transfer; returns the number run.
    int DrainRefreshes();

    // Pending flags CPI-1, CPI-2, CPI-3, PROFILE (for tests and diagnostics).
    struct Flags {
        bool cpi1 = false, cpi2 = false, cpi3 = false, profile = false;
    };
    Flags PendingFlags() const;
    // Number of queued refreshes not yet run.
    std::size_t QueuedRefreshes() const;
    // Number of input reports the thread has read and handled (for tests waiting on the thread).
    std::uint64_t ReportsSeen() const { return reportsSeen_.load(); }

  private:
    void Run();
    void HandleEvent(std::uint8_t code);
    // Until the link sets another read handle or Stop() is called; `retry`: at most a while.
    void WaitForHandleChange(std::uint64_t generation, bool retry);
    void Queue(Refresh refresh);

    DeviceLink& link_;
    Clock& clock_;
    std::function<void()> notifyOwner_;
    std::function<void()> onGone_;
    const HidHandle* goneHandle_ = nullptr;  // the last handle reported gone (listener thread)

    std::thread thread_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> cpi1_{false}, cpi2_{false}, cpi3_{false}, profile_{false};
    std::atomic<std::uint64_t> reportsSeen_{0};

    mutable std::mutex mutex_;
    std::condition_variable handleChanged_;
    std::uint64_t handleGeneration_ = 0;
    std::deque<Refresh> queue_;
    std::condition_variable finishedCv_;
    std::atomic<bool> finished_{false};
    bool draining_ = false;  // owner's thread only
};

}  // namespace tkmv
