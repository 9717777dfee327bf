#include "device/device_link.h"

#include <algorithm>

namespace tkmv {

namespace {

constexpr std::size_t kPiece = 7;

std::size_t Pieces(std::size_t length, std::size_t piece) {
    return (length + piece - 1) / piece;
}

}  // namespace

bool DeviceLinkConfig::FromDefaultImage(std::span<const std::uint8_t> image) {
    if (image.size() < 496) return false;
    vendorId = static_cast<std::uint16_t>(image[0] << 8 | image[1]);
    productId = static_cast<std::uint16_t>(image[2] << 8 | image[3]);
    if (image[495] == 0xE0) {
        memType = "I2C";
        defaultManuId = image[484];
        defaultProdId = image[485];
    } else {
        memType = "Flash";
    }
    return true;
}

DeviceLink::TransferScope::TransferScope(DeviceLink& link) : link_(link) {
    link_.transferDepth_.fetch_add(1);
}

DeviceLink::TransferScope::~TransferScope() {
    if (link_.transferDepth_.fetch_sub(1) == 1 && link_.onTransferEnd_) link_.onTransferEnd_();
}

DeviceLink::DeviceLink(HidBackend& backend, DeviceEvents& events, Clock& clock)
    : backend_(backend), events_(&events), clock_(clock) {}

DeviceLink::~DeviceLink() {
    InvalidateHandles();
}

void DeviceLink::Configure(const DeviceLinkConfig& config) {
    config_ = config;
}

std::string DeviceLink::DevMemType() const {
    std::lock_guard lock(memTypeMutex_);
    return devMemType_;
}

bool DeviceLink::DevMemIsI2c() const {
    return DevMemType() == "I2C";
}

void DeviceLink::SetDevMemType(const std::string& type) {
    std::lock_guard lock(memTypeMutex_);
    devMemType_ = type;
}

void DeviceLink::SetDevTimerEnabled(bool enabled) {
    devTimerEnabled_ = enabled;
    events_->PollTimerChanged(enabled);
}

std::shared_ptr<HidHandle> DeviceLink::ReadHandle() const {
    std::lock_guard lock(readMutex_);
    return read_;
}

void DeviceLink::SetHandleObserver(std::function<void()> onHandleChange,
                                   std::function<void()> onTransferEnd) {
    onHandleChange_ = std::move(onHandleChange);
    onTransferEnd_ = std::move(onTransferEnd);
}

void DeviceLink::SetReadHandle(std::shared_ptr<HidHandle> handle) {
    std::shared_ptr<HidHandle> old;
    {
        std::lock_guard lock(readMutex_);
        old = std::move(read_);
        read_ = std::move(handle);
    }
    // A listener blocked on the old handle must let go of it.
    if (old) old->Wake();
    if (onHandleChange_) onHandleChange_();
}

void DeviceLink::InvalidateHandles() {
    command_.reset();
    data_.reset();
    accepted_ = false;
    connVendor_ = 0;
    connProduct_ = 0;
    SetReadHandle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Discovery and connection

int DeviceLink::CountPresentDevices() {
    return backend_.CountOpenable();
}

bool DeviceLink::OpenDevice(std::uint16_t vendorId, std::uint16_t productId) {
    bool result = false;
    for (const HidInterfaceInfo& entry : backend_.Enumerate()) {
        std::shared_ptr<HidHandle> h = backend_.Open(entry.path, HidAccess::None);
        if (!h) continue;
        const HidInterfaceInfo info = h->Info();
        if (info.featureReportLength != kFeatureReportLength || info.vendorId != vendorId ||
            info.productId != productId) {
            continue;  // h closes here
        }
        SetReadHandle(std::shared_ptr<HidHandle>(backend_.Open(entry.path, HidAccess::ReadWrite)));
        result = true;
        accepted_ = false;
        connVendor_ = vendorId;
        connProduct_ = productId;
        featureLength_ = info.featureReportLength;
        inputLength_ = info.inputReportLength;
        // Command path: the device information command must be accepted.
        const std::array<std::uint8_t, 8> info_cmd{
            kCommandReport, kCmdDeviceInfo, 0, 0, 0, 0, 0, 0};
        if (h->SetFeature(info_cmd)) command_ = h;
        // Data path: a fetch of report 0x41 must succeed.
        std::array<std::uint8_t, 8> fetch{kDataReport, 0, 0, 0, 0, 0, 0, 0};
        if (h->GetFeature(fetch)) data_ = h;
    }
    return result;
}

std::array<std::pair<std::uint16_t, std::uint16_t>, 2> DeviceLink::SearchTable() const {
    // Entry 1 comes from the built-in default image; entry 2 is never filled.
    return {std::pair{config_.vendorId, config_.productId},
            std::pair<std::uint16_t, std::uint16_t>{0, 0}};
}

bool DeviceLink::InterfaceStillPresent() {
    if (connVendor_ == 0 || connProduct_ == 0) return false;
    return VendorInterfaceListed(connVendor_, connProduct_);
}

bool DeviceLink::VendorInterfaceListed(std::uint16_t vendorId, std::uint16_t productId) {
    for (const HidInterfaceInfo& info : backend_.Enumerate()) {
        if (info.vendorId == vendorId && info.productId == productId &&
            info.featureReportLength == kFeatureReportLength) {
            return true;
        }
    }
    return false;
}

void DeviceLink::WaitSteps(int steps, Clock::Duration step) {
    // Timed by the clock rather than by counting sleeps: on a busy machine a 10 ms sleep can
    // take twice that, and the wait must not grow with it.
    const Clock::TimePoint until = clock_.Now() + steps * step;
    for (Clock::TimePoint now = clock_.Now(); now < until; now = clock_.Now()) {
        clock_.SleepFor(std::min(step, until - now));
        events_->Progress({ProgressStep::Kind::Wait});
    }
}

std::vector<DeviceChange> DeviceLink::Pause(Clock::TimePoint until) {
    DeviceWatch* watch = backend_.Watch();
    for (Clock::TimePoint now = clock_.Now(); now < until; now = clock_.Now()) {
        clock_.SleepFor(std::min(kWaitStep, until - now));
        events_->Progress({ProgressStep::Kind::Wait});
        if (!watch) continue;
        std::vector<DeviceChange> changes = watch->TakeChanges();
        if (!changes.empty()) return changes;
    }
    return {};
}

bool DeviceLink::AwaitRestartedMouse(Clock::TimePoint deadline) {
    const auto [vid, pid] = SearchTable()[0];
    if (vid == 0 || pid == 0) return false;
    // First the mouse's old interface must go (a removal, or its absence from a scan); then a
    // new one must come and answer the device information command.
    bool gone = false;
    Clock::TimePoint nextScan = clock_.Now();
    while (clock_.Now() < deadline) {
        bool look = clock_.Now() >= nextScan;
        for (const DeviceChange& change : Pause(std::min(deadline, nextScan))) {
            look = true;
            if (change.kind == DeviceChange::Kind::Removed) gone = true;
        }
        if (!look && clock_.Now() < nextScan) continue;
        nextScan = clock_.Now() + kScanInterval;
        if (!gone) gone = !InterfaceStillPresent();
        if (!gone) continue;
        if (!VendorInterfaceListed(vid, pid)) continue;
        InvalidateHandles();
        if (OpenDevice(vid, pid) && HandlesOpen()) {
            ReadDevInfo();
            return true;
        }
    }
    return false;
}

void DeviceLink::DevTimerTimer() {
    if (pollBusy_) return;
    pollBusy_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{pollBusy_};

    int agreed = 0;
    int current = 0;
    for (int round = 0; round < 5; ++round) {
        const int first = CountPresentDevices();
        const int second = CountPresentDevices();
        if (first == second) ++agreed;
        current = first;
    }
    if (current == devicePresentCount_ || agreed < 2) return;

    if (current < devicePresentCount_) {
        // Another device leaving (a keyboard unplugged) also lowers the count: the mouse is lost
        // only when its own interface is gone.
        if (!InterfaceStillPresent()) {
            InitDeviceLost();
            InvalidateHandles();
        }
    } else {
        OpenArrival();
    }
    devicePresentCount_ = current;
}

void DeviceLink::OpenArrival() {
    // The arrival wait is a bound, not a cost: the mouse is opened as soon as its interface
    // answers the device information command. Until the bound, an interface that is missing or
    // does not answer yet is tried again shortly (and at once when the watch tells of a change);
    // at the bound it is opened as it is, and a missing mouse is the no-device state.
    const Clock::TimePoint deadline = clock_.Now() + kArrivalBound;
    for (;;) {
        const bool last = clock_.Now() >= deadline;
        for (const auto& [vid, pid] : SearchTable()) {
            if (vid == 0 || pid == 0) continue;
            if (OpenDevice(vid, pid) && (HandlesOpen() || last)) {
                ReadDevInfo();
                return;
            }
            if (last) InitDeviceLost();
        }
        if (last) return;
        Pause(std::min(deadline, clock_.Now() + kArrivalRetry));
    }
}

void DeviceLink::ReFindDev() {
    InvalidateHandles();
    for (const auto& [vid, pid] : SearchTable()) {
        if (vid == 0 || pid == 0) {
            InitDeviceLost();
            continue;
        }
        if (OpenDevice(vid, pid)) {
            ReadDevInfo();
            return;
        }
    }
}

void DeviceLink::ReadDevInfo() {
    accepted_ = false;
    if (!SendCommand(kCmdDeviceInfo)) return;
    FetchAnswer();
    if (!(answer_[0] < 0x40 && answer_[1] == 0x3A && answer_[2] == 0xC0)) return;
    SetDevMemType("I2C");
    if (!config_.ProgramIsI2c()) {
        events_->Message(UserMessage::Key("Str102"));
        events_->NoMouse();
        return;
    }
    std::array<std::uint8_t, 12> identity{};
    ReadEeprom(484, identity);
    events_->IdentityRead(identity[0], identity[1]);
    const int manu = identity[0];
    const int prod = identity[1];
    if ((manu == config_.defaultManuId && prod == config_.defaultProdId) ||
        (manu == config_.revManuId && prod == config_.revProdId)) {
        accepted_ = true;
        ++imageReads_;
        events_->MouseAccepted();
        return;
    }
    SetDevTimerEnabled(false);
    events_->MouseRefused(UserMessage::Key("Str107"));
    SetDevTimerEnabled(true);
}

void DeviceLink::InitDeviceLost() {
    events_->OperationStarted();
    events_->Progress({ProgressStep::Kind::Wait});
    events_->NoMouse();
    events_->MouseRemoved();
    SetDevMemType("");
    accepted_ = false;
    events_->PagesCovered(true);
    events_->Message(UserMessage{{"Str100", "Str101"}, {}});
}

// ---------------------------------------------------------------------------------------------
// Command set

bool DeviceLink::SendCommand(std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                             std::uint8_t p4) {
    TransferScope scope(*this);
    if (!command_) return false;
    report_ = {kCommandReport, cmd, p1, p2, p3, p4, 0, 0};
    return command_->SetFeature(report_);
}

bool DeviceLink::FetchAnswer() {
    TransferScope scope(*this);
    answer_.fill(0xFF);
    if (!data_) return false;
    std::array<std::uint8_t, 8> fetch{kDataReport, 0, 0, 0, 0, 0, 0, 0};
    if (!data_->GetFeature(fetch)) return false;
    std::copy(fetch.begin() + 1, fetch.end(), answer_.begin());
    return true;
}

bool DeviceLink::SendData(std::span<const std::uint8_t, 7> data) {
    TransferScope scope(*this);
    if (!data_) return false;
    report_[0] = kDataReport;
    std::copy(data.begin(), data.end(), report_.begin() + 1);
    return data_->SetFeature(report_);
}

bool DeviceLink::WriteWorkingReport(const std::array<std::uint8_t, 8>& report) {
    TransferScope scope(*this);
    if (!command_) return false;
    events_->Progress({ProgressStep::Kind::Report});
    report_ = report;
    // The caller's answer to the step may run other work, which may have lost the handle.
    const bool ok = command_ && command_->SetFeature(report_);
    events_->Progress({ProgressStep::Kind::Settled});
    return ok;
}

bool DeviceLink::WriteWorking(std::uint8_t address, std::uint8_t d0, std::uint8_t d1,
                              std::uint8_t d2, std::uint8_t count) {
    return WriteWorkingReport({kCommandReport, kCmdWriteWorking, 0x00, address, d0, d1, d2, count});
}

bool DeviceLink::WriteWorking4(std::uint8_t address, std::uint8_t d0, std::uint8_t d1,
                               std::uint8_t d2, std::uint8_t d3) {
    return WriteWorkingReport({kCommandReport, kCmdWriteWorking, 0x01, address, d0, d1, d2, d3});
}

bool DeviceLink::WriteWorkingBlock(std::uint8_t start, std::span<const std::uint8_t> data) {
    TransferScope scope(*this);
    if (!command_) return false;
    // The answer buffer doubles as the staging buffer: a short last piece keeps the bytes of
    // the previous piece (0xFF for a one-piece write) beyond its count.
    answer_.fill(0xFF);
    const std::size_t pieces = Pieces(data.size(), 3);
    for (std::size_t j = 0; j < pieces; ++j) {
        events_->Progress({ProgressStep::Kind::Report});
        const std::size_t count = std::min<std::size_t>(3, data.size() - 3 * j);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(3 * j), count, answer_.begin());
        report_ = {kCommandReport, kCmdWriteWorking,
                   0x00,           static_cast<std::uint8_t>((start + 3 * j) % 256),
                   answer_[0],     answer_[1],
                   answer_[2],     static_cast<std::uint8_t>(count)};
        // A handle lost while messages were processed ends the transfer quietly.
        if (command_) command_->SetFeature(report_);
    }
    return true;
}

bool DeviceLink::WriteEeprom(std::uint16_t address, std::span<const std::uint8_t> data) {
    TransferScope scope(*this);
    if (data.size() > 0xFFFF) return false;
    answer_.fill(0xFF);
    const auto length = static_cast<std::uint16_t>(data.size());
    if (!SendCommand(kCmdWriteEeprom, static_cast<std::uint8_t>(address >> 8),
                     static_cast<std::uint8_t>(address & 0xFF),
                     static_cast<std::uint8_t>(length >> 8),
                     static_cast<std::uint8_t>(length & 0xFF))) {
        return false;
    }
    const std::size_t pieces = Pieces(data.size(), kPiece);
    for (std::size_t j = 0; j < pieces; ++j) {
        events_->Progress({ProgressStep::Kind::Report});
        const std::size_t count = std::min(kPiece, data.size() - kPiece * j);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(kPiece * j), count, answer_.begin());
        SendData(std::span<const std::uint8_t, 7>(answer_));
    }
    return true;
}

bool DeviceLink::ReadBlock(std::uint8_t cmd, std::uint16_t address, std::span<std::uint8_t> out,
                           bool shown) {
    TransferScope scope(*this);
    answer_.fill(0xFF);
    if (!shown) std::fill(out.begin(), out.end(), std::uint8_t{0xFF});
    bool sent = false;
    if (cmd == kCmdReadWorking) {
        sent = SendCommand(cmd, 0x00, static_cast<std::uint8_t>(address), 0x00,
                           static_cast<std::uint8_t>(out.size()));
    } else {
        sent = SendCommand(cmd, static_cast<std::uint8_t>(address >> 8),
                           static_cast<std::uint8_t>(address & 0xFF),
                           static_cast<std::uint8_t>(out.size() >> 8),
                           static_cast<std::uint8_t>(out.size() & 0xFF));
    }
    if (!sent) return false;
    const std::size_t pieces = Pieces(out.size(), kPiece);
    for (std::size_t j = 0; j < pieces; ++j) {
        if (shown) events_->Progress({ProgressStep::Kind::Report});
        FetchAnswer();
        const std::size_t count = std::min(kPiece, out.size() - kPiece * j);
        std::copy_n(answer_.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(kPiece * j));
    }
    return true;
}

bool DeviceLink::ReadWorkingBlock(std::uint8_t start, std::span<std::uint8_t> out) {
    if (out.size() > 0xFF) return false;
    return ReadBlock(kCmdReadWorking, start, out, false);
}

bool DeviceLink::ReadEeprom(std::uint16_t address, std::span<std::uint8_t> out) {
    if (out.size() > 0xFFFF) return false;
    return ReadBlock(kCmdReadEeprom, address, out, false);
}

bool DeviceLink::ReadEepromShown(std::uint16_t address, std::span<std::uint8_t> out) {
    if (out.size() > 0xFFFF) return false;
    return ReadBlock(kCmdReadEeprom, address, out, true);
}

std::uint8_t DeviceLink::ReadRegister(std::uint16_t address) {
    TransferScope scope(*this);
    answer_.fill(0xFF);
    if (SendCommand(kCmdReadRegister, static_cast<std::uint8_t>(address >> 8),
                    static_cast<std::uint8_t>(address & 0xFF), 0x00, 0x01)) {
        FetchAnswer();
    }
    return answer_[0];
}

bool DeviceLink::WriteRegister(std::uint16_t address, std::uint8_t value) {
    return SendCommand(kCmdWriteRegister, static_cast<std::uint8_t>(address >> 8),
                       static_cast<std::uint8_t>(address & 0xFF), value, 0x00);
}

void DeviceLink::ResetAndReFind() {
    TransferScope scope(*this);
    const int readsBefore = imageReads_;
    WaitSteps(101, Clock::Duration{10});
    // Changes from before the restart say nothing about it.
    if (DeviceWatch* watch = backend_.Watch()) watch->TakeChanges();
    SendCommand(kCmdReset);
    // The 16 s after the restart command are a bound: the mouse is read again as soon as it is
    // back and answers. One that takes longer is still looked for once at the bound.
    if (!AwaitRestartedMouse(clock_.Now() + kRestartBound)) ReFindDev();
    if (imageReads_ == readsBefore) {
        // No image was read (the mouse did not come back, or was refused): nothing else would
        // undo what the caller set up for the transfer, so leave the busy state here and let the
        // next poll look for the mouse again.
        events_->Progress({ProgressStep::Kind::Settled});
        gate_.Set(false);
        devicePresentCount_ = 0;
        SetDevTimerEnabled(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Status refreshes

void DeviceLink::RefreshCurrentDPIStatus() {
    std::array<std::uint8_t, 1> v{0};
    if (DevMemIsI2c()) ReadEeprom(166, v);
    events_->CpiLevelChanged(v[0]);
}

void DeviceLink::RefreshCurrentProfileStatus() {
    std::array<std::uint8_t, 1> v{0};
    if (DevMemIsI2c()) ReadEeprom(164, v);
    const std::uint8_t profile = v[0] & 0x0F;
    if (profile <= 2) events_->ProfileChanged(v[0]);
}

}  // namespace tkmv
