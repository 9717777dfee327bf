#include "device/timeout_backend.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tkmv {

namespace {

// The calls of one handle, run one at a time on a thread of their own so that the caller can stop
// waiting. Shared with that thread, which may outlive the handle when a call never returns.
struct Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<bool()> job;  // the call waiting to run
    bool running = false;
    bool done = false;
    bool result = false;
    bool quit = false;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return quit || (job && !running); });
            if (quit) return;
            running = true;
            std::function<bool()> call = std::move(job);
            job = nullptr;
            lock.unlock();
            const bool ok = call();
            lock.lock();
            running = false;
            done = true;
            result = ok;
            changed.notify_all();
        }
    }
};

class TimeoutHandle : public HidHandle {
  public:
    TimeoutHandle(std::unique_ptr<HidHandle> inner, std::chrono::milliseconds limit)
        : inner_(std::move(inner)), limit_(limit), worker_(std::make_shared<Worker>()) {
        thread_ = std::thread([worker = worker_] { worker->Run(); });
    }

    ~TimeoutHandle() override {
        bool stuck = false;
        {
            std::lock_guard lock(worker_->mutex);
            worker_->quit = true;
            stuck = worker_->running;
        }
        worker_->changed.notify_all();
        // A call that never returned keeps its thread, and through its job the inner handle,
        // until it does.
        if (stuck) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    const HidInterfaceInfo& Info() const override { return inner_->Info(); }

    bool SetFeature(std::span<const std::uint8_t> report) override {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(report.begin(), report.end());
        return Call([inner = inner_, bytes] { return inner->SetFeature(*bytes); });
    }

    bool GetFeature(std::span<std::uint8_t> report) override {
        // The answer is taken into a copy: a call that comes back late must not write into a
        // buffer its caller has given up.
        auto buffer = std::make_shared<std::vector<std::uint8_t>>(report.begin(), report.end());
        const bool ok = Call([inner = inner_, buffer] { return inner->GetFeature(*buffer); });
        if (ok) std::copy(buffer->begin(), buffer->end(), report.begin());
        return ok;
    }

    HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) override {
        if (dead_) {
            length = 0;
            return HidReadStatus::Gone;
        }
        return inner_->ReadInput(report, length);
    }

    void Wake() override {
        if (!dead_) inner_->Wake();
    }

  private:
    bool Call(std::function<bool()> call) {
        if (dead_) return false;
        std::unique_lock lock(worker_->mutex);
        worker_->job = std::move(call);
        worker_->done = false;
        worker_->changed.notify_all();
        if (!worker_->changed.wait_for(lock, limit_, [&] { return worker_->done; })) {
            dead_ = true;
            return false;
        }
        return worker_->result;
    }

    std::shared_ptr<HidHandle> inner_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
    bool dead_ = false;
};

}  // namespace

TimeoutBackend::TimeoutBackend(std::unique_ptr<HidBackend> inner, std::chrono::milliseconds limit)
    : inner_(std::move(inner)), limit_(limit) {}

std::vector<HidInterfaceInfo> TimeoutBackend::Enumerate() {
    return inner_->Enumerate();
}

int TimeoutBackend::CountOpenable() {
    return inner_->CountOpenable();
}

std::unique_ptr<HidHandle> TimeoutBackend::Open(const std::string& path, HidAccess access) {
    auto handle = inner_->Open(path, access);
    if (!handle) return nullptr;
    return std::make_unique<TimeoutHandle>(std::move(handle), limit_);
}

}  // namespace tkmv
