#pragma once

// Counts the feature reports that failed on their way to or from the mouse.
//
// The command set reports only whether the first report of a block transfer was accepted: a fetch
// that fails later reads as 0xFF and a data report that is refused goes unnoticed. Callers that
// must know whether a whole transfer went through (saving a profile file, the command-line tool)
// wrap their backend in a ReportHealthBackend and compare the failure count before and after.

#include <atomic>
#include <cstdint>
#include <memory>

#include "device/hid_backend.h"

namespace tkmv {

class ReportHealthBackend : public HidBackend {
  public:
    explicit ReportHealthBackend(std::unique_ptr<HidBackend> inner);
    // Wraps a backend owned elsewhere (it must outlive this one).
    explicit ReportHealthBackend(HidBackend& inner);

    std::vector<HidInterfaceInfo> Enumerate() override;
    int CountOpenable() override;
    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) override;
    DeviceWatch* Watch() override { return inner_.Watch(); }

    // Feature reports (set or get) that failed through handles opened here, since construction.
    std::uint64_t Failures() const { return failures_->load(); }
    // Feature reports exchanged (successful or not).
    std::uint64_t Reports() const { return reports_->load(); }

  private:
    class Handle;
    std::unique_ptr<HidBackend> owned_;
    HidBackend& inner_;
    // Shared with the handles, which may outlive the backend object in a window's teardown.
    std::shared_ptr<std::atomic<std::uint64_t>> failures_;
    std::shared_ptr<std::atomic<std::uint64_t>> reports_;
};

}  // namespace tkmv
