#include "device/virtual_watch.h"

#include <chrono>

namespace tkmv {

namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(50);

std::string PathOf(const std::string& key) {
    return key.substr(0, key.find('#'));
}

}  // namespace

DeviceWatch* VirtualMouseBackend::Watch() {
    DeviceWatch* made = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (watch_) return watch_.get();
        watch_ = std::make_unique<VirtualMouseWatch>(*this);
        made = watch_.get();
    }
    // The first look (outside the lock, as it lists the interfaces) is what later looks compare
    // with.
    made->TakeChanges();
    return made;
}

VirtualMouseWatch::VirtualMouseWatch(VirtualMouseBackend& backend) : backend_(backend) {}

VirtualMouseWatch::~VirtualMouseWatch() {
    SetObserver(nullptr);
}

std::set<std::string> VirtualMouseWatch::Listed() {
    const std::string generation = "#" + std::to_string(backend_.Firmware().Generation());
    std::set<std::string> listed;
    for (const HidInterfaceInfo& info : backend_.Enumerate()) {
        const bool own = info.path == VirtualMouseBackend::kPointerPath ||
                         info.path == VirtualMouseBackend::kVendorPath;
        listed.insert(own ? info.path + generation : info.path);
    }
    return listed;
}

bool VirtualMouseWatch::LookLocked() {
    std::set<std::string> listed = Listed();
    if (firstLook_) {
        firstLook_ = false;
        seen_ = std::move(listed);
        return false;
    }
    const std::size_t before = pending_.size();
    for (const std::string& key : seen_) {
        if (!listed.contains(key)) pending_.push_back({DeviceChange::Kind::Removed, PathOf(key)});
    }
    for (const std::string& key : listed) {
        if (!seen_.contains(key)) pending_.push_back({DeviceChange::Kind::Added, PathOf(key)});
    }
    seen_ = std::move(listed);
    return pending_.size() != before;
}

std::vector<DeviceChange> VirtualMouseWatch::TakeChanges() {
    std::lock_guard lock(mutex_);
    LookLocked();
    std::vector<DeviceChange> taken;
    taken.swap(pending_);
    return taken;
}

void VirtualMouseWatch::SetObserver(std::function<void()> observer) {
    std::thread old;
    {
        std::lock_guard lock(observerMutex_);
        stop_ = true;
        old = std::move(thread_);
    }
    stopCv_.notify_all();
    if (old.joinable()) old.join();
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(observer);
    stop_ = false;
    if (observer_) thread_ = std::thread([this] { Run(); });
}

void VirtualMouseWatch::Run() {
    for (;;) {
        {
            std::unique_lock lock(observerMutex_);
            if (stopCv_.wait_for(lock, kLookInterval, [this] { return stop_; })) return;
        }
        bool changed = false;
        {
            std::lock_guard lock(mutex_);
            changed = LookLocked();
        }
        if (!changed) continue;
        std::lock_guard lock(observerMutex_);
        if (!stop_ && observer_) observer_();
    }
}

}  // namespace tkmv
