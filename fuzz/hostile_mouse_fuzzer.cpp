// A mouse that answers garbage, short or wrong reports, refuses reports, declares wrong report
// lengths, shows extra interfaces or vanishes: the virtual mouse behind a backend whose faults the
// fuzzer's bytes choose, driven through the connection, the read and a few write sequences.
//
// Input: a fault plan (pairs of "reports to pass honestly" and "fault", with the fault's bytes)
// read lazily as reports arrive; whatever is left when the mouse was read picks further steps.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device/virtual_mouse.h"
#include "fuzz_support.h"
#include "image/transfer/device_session.h"

using namespace tkmv;

namespace {

enum Fault : std::uint8_t {
    kRefuse,   // the report fails
    kLost,     // a set report is dropped but claimed sent; a fetch answers nothing new
    kGarbage,  // a fetch answers the fault's bytes
    kShort,    // a fetch fills only the first bytes, the rest stays as it was
    kWrongId,  // a fetch answers under another report ID
    kFlip,     // one byte of an honest answer is changed
    kUnplug,   // the mouse goes away at this report
    kFaultCount,
};

class Plan {
  public:
    explicit Plan(FuzzedDataProvider& in) : in_(in) { Next(); }

    // The fault for the next report, if any.
    std::optional<Fault> Take() {
        if (!armed_) return std::nullopt;
        if (gap_ > 0) {
            --gap_;
            return std::nullopt;
        }
        const Fault fault = fault_;
        Next();
        return fault;
    }
    std::uint8_t Byte() { return in_.ConsumeIntegral<std::uint8_t>(); }
    FuzzedDataProvider& Input() { return in_; }

  private:
    void Next() {
        armed_ = in_.remaining_bytes() >= 2;
        if (!armed_) return;
        gap_ = in_.ConsumeIntegralInRange<int>(0, 400);
        fault_ = static_cast<Fault>(in_.ConsumeIntegralInRange<int>(0, kFaultCount - 1));
    }

    FuzzedDataProvider& in_;
    bool armed_ = false;
    int gap_ = 0;
    Fault fault_ = kRefuse;
};

class HostileHandle : public HidHandle {
  public:
    HostileHandle(std::unique_ptr<HidHandle> real, HidInterfaceInfo info, Plan& plan,
                  VirtualMouseFirmware& mouse)
        : real_(std::move(real)), info_(std::move(info)), plan_(plan), mouse_(mouse) {}

    const HidInterfaceInfo& Info() const override { return info_; }

    bool SetFeature(std::span<const std::uint8_t> report) override {
        const auto fault = plan_.Take();
        if (!fault) return real_->SetFeature(report);
        switch (*fault) {
            case kLost:
                return true;
            case kUnplug:
                mouse_.Unplug();
                return false;
            case kGarbage:
            case kFlip:
                // Sent, but the system reports a failure.
                real_->SetFeature(report);
                return false;
            default:
                return false;
        }
    }

    bool GetFeature(std::span<std::uint8_t> report) override {
        const auto fault = plan_.Take();
        if (!fault) return real_->GetFeature(report);
        switch (*fault) {
            case kRefuse:
                return false;
            case kLost:
                return true;
            case kGarbage:
                for (std::size_t i = 1; i < report.size(); ++i) report[i] = plan_.Byte();
                return true;
            case kShort: {
                std::vector<std::uint8_t> honest(report.begin(), report.end());
                const bool ok = real_->GetFeature(honest);
                const std::size_t keep =
                    plan_.Input().ConsumeIntegralInRange<std::size_t>(0, report.size());
                std::copy_n(honest.begin(), keep, report.begin());
                return ok;
            }
            case kWrongId: {
                const bool ok = real_->GetFeature(report);
                if (!report.empty()) report[0] = plan_.Byte();
                return ok;
            }
            case kFlip: {
                const bool ok = real_->GetFeature(report);
                if (!report.empty()) report[plan_.Byte() % report.size()] ^= plan_.Byte() | 1;
                return ok;
            }
            case kUnplug:
                mouse_.Unplug();
                return false;
            default:
                return false;
        }
    }

    HidReadStatus ReadInput(std::span<std::uint8_t>, std::size_t& length) override {
        length = 0;
        return HidReadStatus::Gone;
    }
    void Wake() override {}

  private:
    std::unique_ptr<HidHandle> real_;
    HidInterfaceInfo info_;
    Plan& plan_;
    VirtualMouseFirmware& mouse_;
};

class HostileBackend : public HidBackend {
  public:
    HostileBackend(VirtualMouseBackend& real, VirtualMouseFirmware& mouse, Plan& plan)
        : real_(real), mouse_(mouse), plan_(plan) {}

    std::vector<HidInterfaceInfo> Enumerate() override {
        std::vector<HidInterfaceInfo> list = real_.Enumerate();
        if (!plan_.Take()) return list;
        // A disturbed list: wrong lengths declared, an interface twice, one missing.
        const std::uint8_t how = plan_.Byte();
        if (!list.empty()) {
            HidInterfaceInfo& victim = list[how % list.size()];
            switch (how >> 4 & 3) {
                case 0:
                    victim.featureReportLength = plan_.Input().ConsumeIntegral<std::uint16_t>();
                    break;
                case 1:
                    victim.inputReportLength = plan_.Input().ConsumeIntegral<std::uint16_t>();
                    break;
                case 2:
                    list.push_back(victim);
                    break;
                case 3:
                    list.erase(list.begin() + how % list.size());
                    break;
            }
        }
        lengths_ = list;
        return list;
    }

    int CountOpenable() override {
        const int count = real_.CountOpenable();
        return plan_.Take() ? count + (plan_.Byte() % 3) - 1 : count;
    }

    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) override {
        if (plan_.Take()) return nullptr;
        std::unique_ptr<HidHandle> real = real_.Open(path, access);
        if (!real) return nullptr;
        HidInterfaceInfo info = real->Info();
        // The handle declares what the disturbed list said about it.
        for (const HidInterfaceInfo& listed : lengths_) {
            if (listed.path == path) info = listed;
        }
        return std::make_unique<HostileHandle>(std::move(real), info, plan_, mouse_);
    }

  private:
    VirtualMouseBackend& real_;
    VirtualMouseFirmware& mouse_;
    Plan& plan_;
    std::vector<HidInterfaceInfo> lengths_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Plan plan(in);
    FakeClock clock;
    VirtualMouseFirmware mouse(clock, DefaultImageBytes());
    mouse.SetRecording(false);
    VirtualMouseBackend virtual_backend(mouse);
    HostileBackend backend(virtual_backend, mouse, plan);
    DeviceSession session(backend, clock);
    DeviceLink& link = session.Link();
    link.Configure(fuzz::ProgramLinkConfig());

    const auto check_read = [&] {
        // Whatever arrived, the distribution leaves every section valid.
        if (session.LastRead() && session.LastRead()->read) {
            for (Section s : kAllSections) TKMV_FUZZ_CHECK(session.Image().SectionValid(s));
        }
    };

    const DeviceLinkConfig& c = link.Config();
    if (link.OpenDevice(c.vendorId, c.productId)) link.ReadDevInfo();
    check_read();

    for (int step = 0; step < 6 && in.remaining_bytes() > 0; ++step) {
        session.ForgetLastRead();
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
            case 0:
                link.DevTimerTimer();
                break;
            case 1:
                link.ReFindDev();
                break;
            case 2:
                link.RefreshCurrentDPIStatus();
                break;
            case 3:
                link.RefreshCurrentProfileStatus();
                break;
            case 4: {
                const auto offset = in.ConsumeIntegralInRange<std::size_t>(0, 255);
                const auto value = in.ConsumeIntegral<std::uint8_t>();
                session.Transfer().WriteField(offset, value);
                // Stored in the image whether or not it went out.
                TKMV_FUZZ_CHECK(session.Image().Byte(offset) == value);
                break;
            }
            case 5:
                session.Transfer().SaveProfiles();
                break;
            case 6:
                session.Transfer().WriteVendorSection();
                break;
            case 7:
                session.Transfer().ResetToDefault(in.ConsumeIntegralInRange<int>(1, 3));
                break;
            case 8:
                clock.Advance(Clock::Duration{in.ConsumeIntegralInRange<int>(0, 20000)});
                mouse.Plug();
                break;
            case 9:
                session.Transfer().ReadXData(in.ConsumeIntegral<std::uint16_t>());
                break;
        }
        check_read();
    }
    return 0;
}
