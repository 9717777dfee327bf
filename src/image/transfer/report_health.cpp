/*
 * Wraps a HID backend so that each feature report set or fetched through a handle it opens is
 * counted, and each one that failed is counted again as a failure. Open asks the inner backend for
 * a handle and, when it gets one, wraps it in a Handle that shares this backend's two atomic
 * counters. Enumeration, counting and the device watch pass straight through, and so do input
 * reads and Wake, uncounted.
 */
#include "image/transfer/report_health.h"

namespace tkmv {

class ReportHealthBackend::Handle : public HidHandle {
  public:
    Handle(std::unique_ptr<HidHandle> inner, std::shared_ptr<std::atomic<std::uint64_t>> failures,
           std::shared_ptr<std::atomic<std::uint64_t>> reports)
        : inner_(std::move(inner)), failures_(std::move(failures)), reports_(std::move(reports)) {}

    const HidInterfaceInfo& Info() const override { return inner_->Info(); }
    bool SetFeature(std::span<const std::uint8_t> report) override {
        return Count(inner_->SetFeature(report));
    }
    bool GetFeature(std::span<std::uint8_t> report) override {
        return Count(inner_->GetFeature(report));
    }
    HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) override {
        return inner_->ReadInput(report, length);
    }
    void Wake() override { inner_->Wake(); }

  private:
    // Adds one to reports_ for every exchange and to failures_ only when ok is false, then returns
    // ok unchanged so callers see the inner result.
    bool Count(bool ok) {
        reports_->fetch_add(1);
        if (!ok) failures_->fetch_add(1);
        return ok;
    }

    std::unique_ptr<HidHandle> inner_;
    std::shared_ptr<std::atomic<std::uint64_t>> failures_;
    std::shared_ptr<std::atomic<std::uint64_t>> reports_;
};

// owned_ must be set before inner_ binds to the object it now holds; the members' declaration
// order keeps that so.
ReportHealthBackend::ReportHealthBackend(std::unique_ptr<HidBackend> inner)
    : owned_(std::move(inner)),
      inner_(*owned_),
      failures_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      reports_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

// owned_ stays empty here, so destroying this wrapper leaves the borrowed backend alone.
ReportHealthBackend::ReportHealthBackend(HidBackend& inner)
    : inner_(inner),
      failures_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      reports_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

std::vector<HidInterfaceInfo> ReportHealthBackend::Enumerate() {
    return inner_.Enumerate();
}

int ReportHealthBackend::CountOpenable() {
    return inner_.CountOpenable();
}

std::unique_ptr<HidHandle> ReportHealthBackend::Open(const std::string& path, HidAccess access) {
    std::unique_ptr<HidHandle> h = inner_.Open(path, access);
    if (!h) return nullptr;
    return std::make_unique<Handle>(std::move(h), failures_, reports_);
}

}  // namespace tkmv
