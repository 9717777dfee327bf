#include "device/prime_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tkmv {

namespace {

constexpr Clock::Duration kRefreshDelay{200};
// How long the thread waits before it reads again after a read failed for another reason than the
// mouse leaving; a new handle wakes it earlier. Without a handle, or on one whose mouse is gone
// (which never reads again), it sleeps until the link sets a new handle.
constexpr auto kRetryWait = std::chrono::milliseconds(250);

}  // namespace

TPrimeThread::TPrimeThread(DeviceLink& link, Clock& clock, std::function<void()> notifyOwner)
    : link_(link), clock_(clock), notifyOwner_(std::move(notifyOwner)) {}

TPrimeThread::~TPrimeThread() {
    Stop();
}

void TPrimeThread::Start() {
    if (thread_.joinable()) return;
    terminate_ = false;
    finished_ = false;  // a listener started again after a stop runs until the next stop
    link_.SetHandleObserver(
        [this] {
            {
                std::lock_guard lock(mutex_);
                ++handleGeneration_;
            }
            handleChanged_.notify_all();
        },
        [this] {
            // The transfer that held queued refreshes back has finished.
            if (QueuedRefreshes() > 0 && notifyOwner_) notifyOwner_();
        });
    thread_ = std::thread([this] { Run(); });
}

void TPrimeThread::Stop() {
    if (!thread_.joinable()) return;
    terminate_ = true;
    {
        std::lock_guard lock(mutex_);
        ++handleGeneration_;
    }
    handleChanged_.notify_all();
    // Wake a blocked read until the thread has seen the request (a wake can fall between the
    // thread taking the handle and starting its read).
    while (!finished_.load()) {
        if (auto handle = link_.ReadHandle()) handle->Wake();
        handleChanged_.notify_all();
        std::unique_lock lock(mutex_);
        finishedCv_.wait_for(lock, std::chrono::milliseconds(20),
                             [this] { return finished_.load(); });
    }
    thread_.join();
    link_.SetHandleObserver(nullptr, nullptr);
}

void TPrimeThread::Run() {
    // Below-normal priority: the listener never competes with the window.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    std::vector<std::uint8_t> buffer;
    while (!terminate_) {
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            generation = handleGeneration_;
        }
        std::shared_ptr<HidHandle> handle = link_.ReadHandle();
        if (!handle) {
            WaitForHandleChange(generation, false);
            continue;
        }
        // The buffer takes the interface's whole input report.
        buffer.assign(std::max<std::size_t>(link_.InputReportLength(), 4), 0);
        std::size_t length = 0;
        const HidReadStatus status = handle->ReadInput(buffer, length);
        if (status == HidReadStatus::Woken) continue;
        if (status != HidReadStatus::Ok) {
            // A lost mouse: tell the owner (once per handle), then wait until the link opens a
            // new handle (after another failure, or a while, then retry).
            const bool gone = status == HidReadStatus::Gone;
            if (gone && handle.get() != goneHandle_) {
                goneHandle_ = handle.get();
                if (onGone_) onGone_();
            }
            handle.reset();
            WaitForHandleChange(generation, !gone);
            continue;
        }
        handle.reset();
        if (length >= 4 && buffer[0] == kStatusReport) HandleEvent(buffer[3]);
        reportsSeen_.fetch_add(1);
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedCv_.notify_all();
}

void TPrimeThread::WaitForHandleChange(std::uint64_t generation, bool retry) {
    std::unique_lock lock(mutex_);
    const auto changed = [&] { return terminate_.load() || handleGeneration_ != generation; };
    if (retry) {
        handleChanged_.wait_for(lock, kRetryWait, changed);
    } else {
        handleChanged_.wait(lock, changed);
    }
}

void TPrimeThread::HandleEvent(std::uint8_t code) {
    switch (code) {
        case 0x01:
            cpi1_ = true;
            return;
        case 0x02:
            cpi2_ = true;
            return;
        case 0x04:
            cpi3_ = true;
            return;
        case 0x08:
            profile_ = true;
            return;
        case 0x00:
            break;
        default:
            return;
    }
    // Button released: give the mouse time to store the new value before it is read back.
    for (std::atomic<bool>* flag : {&cpi1_, &cpi2_, &cpi3_}) {
        if (!flag->load()) continue;
        clock_.SleepFor(kRefreshDelay);
        if (terminate_) return;
        Queue(Refresh::Cpi);
        *flag = false;
    }
    if (profile_) {
        clock_.SleepFor(kRefreshDelay);
        if (terminate_) return;
        Queue(Refresh::Profile);
        profile_ = false;
    }
}

void TPrimeThread::Queue(Refresh refresh) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(refresh);
    }
    if (notifyOwner_) notifyOwner_();
}

int TPrimeThread::DrainRefreshes() {
    if (draining_ || link_.InTransfer()) return 0;
    draining_ = true;
    int run = 0;
    while (!link_.InTransfer()) {
        Refresh next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            next = queue_.front();
            queue_.pop_front();
        }
        if (next == Refresh::Cpi) {
            link_.RefreshCurrentDPIStatus();
        } else {
            link_.RefreshCurrentProfileStatus();
        }
        ++run;
    }
    draining_ = false;
    return run;
}

TPrimeThread::Flags TPrimeThread::PendingFlags() const {
    return Flags{cpi1_.load(), cpi2_.load(), cpi3_.load(), profile_.load()};
}

std::size_t TPrimeThread::QueuedRefreshes() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace tkmv
