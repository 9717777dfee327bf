#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "device/hid_backend.h"

namespace tkmv {

// A HID backend whose feature reports end within a time limit: a mouse that stops answering (a
// get or set that blocks in the driver) makes the call fail after `limit` instead of hanging the
// program. The handle is then dead: every later feature report fails at once, as on a mouse that
// was unplugged, so that a transfer ends with its failure and the caller reports it. Input reads
// (the listener's blocking reads, ended by Wake) pass through.
class TimeoutBackend : public HidBackend {
  public:
    static constexpr std::chrono::milliseconds kDefaultLimit{3000};

    explicit TimeoutBackend(std::unique_ptr<HidBackend> inner,
                            std::chrono::milliseconds limit = kDefaultLimit);

    std::vector<HidInterfaceInfo> Enumerate() override;
    int CountOpenable() override;
    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) override;
    // Arrivals and removals are the inner backend's.
    DeviceWatch* Watch() override { return inner_->Watch(); }

    HidBackend& Inner() { return *inner_; }

  private:
    std::unique_ptr<HidBackend> inner_;
    std::chrono::milliseconds limit_;
};

}  // namespace tkmv
