/*
 * Keeps one watch per backend and turns interface listings into arrival and removal events. Each
 * look lists the interfaces, tags the mouse's two own paths with the firmware generation, and
 * compares the result with the set seen last, so a restart yields a removal and an arrival even
 * when both happened between looks. TakeChanges looks on the caller's thread; the thread started
 * by SetObserver looks when poked and calls the observer only when a look found something.
 */
#include "device/virtual_watch.h"

#include <chrono>

namespace tkmv {

namespace {

// How often the thread looks while the mouse is away for a restart.
constexpr auto kLookInterval = std::chrono::milliseconds(50);

// Strips the generation suffix, so "path#3" gives "path"; a key without '#' comes back whole,
// since find returns npos and substr then takes everything.
std::string PathOf(const std::string& key) {
    return key.substr(0, key.find('#'));
}

}  // namespace

// A second call returns the same watch and takes no look; only the call that creates it runs the
// baseline TakeChanges.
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

void VirtualMouseBackend::TellWatch() {
    DeviceWatch* watch = nullptr;
    {
        std::lock_guard lock(mutex_);
        watch = watch_.get();
    }
    // The pointer is read under the lock but used after it is released, so Poke runs without the
    // backend's mutex held.
    if (watch) static_cast<VirtualMouseWatch*>(watch)->Poke();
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
    // Counting pending_ first keeps changes nobody has taken yet queued, while only this look's
    // additions decide the result. Removals are queued before arrivals, so a restart reads as
    // Removed then Added for the same path.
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
        std::lock_guard lock(wakeMutex_);
        stop_ = true;
        old = std::move(thread_);
    }
    wakeCv_.notify_all();
    // The old thread is joined with wakeMutex_ released, so Run can see stop_ and return.
    if (old.joinable()) old.join();
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(observer);
    if (!observer_) return;
    std::lock_guard wake(wakeMutex_);
    stop_ = false;
    poked_ = true;  // what changed while nobody was told is told at once
    thread_ = std::thread([this] { Run(); });
}

void VirtualMouseWatch::Poke() {
    {
        std::lock_guard lock(wakeMutex_);
        poked_ = true;
    }
    wakeCv_.notify_all();
}

void VirtualMouseWatch::Run() {
    bool restarting = false;
    for (;;) {
        {
            std::unique_lock lock(wakeMutex_);
            const auto woken = [this] { return stop_ || poked_; };
            if (restarting) {
                // While restarting, the wait ends every kLookInterval without a poke, because
                // nothing announces the restart's end.
                wakeCv_.wait_for(lock, kLookInterval, woken);
            } else {
                wakeCv_.wait(lock, woken);
            }
            if (stop_) return;
            poked_ = false;
        }
        // Asked before looking: a restart that ends between the two is still looked for again,
        // and one that begins after it announces itself.
        restarting = backend_.Firmware().Restarting();
        bool changed = false;
        {
            std::lock_guard lock(mutex_);
            changed = LookLocked();
        }
        if (!changed) continue;
        std::lock_guard lock(observerMutex_);
        if (observer_) observer_();
    }
}

}  // namespace tkmv
