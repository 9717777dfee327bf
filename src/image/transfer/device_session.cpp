/*
 * Implements the session's observer list and its DeviceEvents handlers. A registration removes its
 * observer from the session when it ends. Tell hands an event to each observer in registration
 * order and copes with observers that register or cancel while an event is being told. The
 * handlers that carry mouse state (CPI level, profile) update the image first and only then tell
 * the observers. Transfer events reach the observers through the nested TransferEvents, and
 * busy-gate changes through the callback set in the constructor.
 */
#include "image/transfer/device_session.h"

#include <algorithm>

namespace tkmv {

// ---------------------------------------------------------------------------------------------
// Registrations

ObserverRegistration::ObserverRegistration(ObserverRegistration&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)),
      observer_(std::exchange(other.observer_, nullptr)) {}

// Cancels this registration's own observer before taking over the other one; without that, the old
// observer would stay in the session's list with nothing left to remove it.
ObserverRegistration& ObserverRegistration::operator=(ObserverRegistration&& other) noexcept {
    if (this != &other) {
        Cancel();
        session_ = std::exchange(other.session_, nullptr);
        observer_ = std::exchange(other.observer_, nullptr);
    }
    return *this;
}

// Clearing both pointers makes a second Cancel, or the destructor after a Cancel, do nothing.
void ObserverRegistration::Cancel() {
    if (session_) session_->Unobserve(observer_);
    session_ = nullptr;
    observer_ = nullptr;
}

// Registering the same observer twice adds two entries, so it is told each event twice; each
// Unobserve removes only the first matching entry.
ObserverRegistration DeviceSession::Observe(SessionObserver& observer) {
    observers_.push_back(&observer);
    return ObserverRegistration(this, &observer);
}

void DeviceSession::Unobserve(SessionObserver* observer) {
    const auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) return;
    // While an event is being told, erasing would shift the entries under Tell's running index, so
    // the entry is emptied here and Tell drops it when the outermost telling ends.
    if (telling_ > 0) {
        *it = nullptr;
    } else {
        observers_.erase(it);
    }
}

// telling_ counts nested tellings, because an observer's reaction can raise another event. Only
// the outermost call erases emptied entries. The loop reads by index, so entries appended
// meanwhile, even after a reallocation, are not reached.
template <typename Event>
void DeviceSession::Tell(Event event) {
    ++telling_;
    // Observers registered while this is told hear the next event.
    const std::size_t count = observers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (SessionObserver* o = observers_[i]) event(*o);
    }
    if (--telling_ == 0) std::erase(observers_, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The session

DeviceSession::DeviceSession(HidBackend& backend, Clock& clock)
    : link_(backend, *this, clock), transfer_(image_, link_) {
    transfer_.SetObserver(&transferEvents_);
    link_.Gate().OnChange([this](bool busy) { Tell([&](SessionObserver& o) { o.BusyChanged(busy); }); });
}

DeviceSession::~DeviceSession() {
    // Members are destroyed in reverse order, transferEvents_ before transfer_, so both callbacks
    // are cleared here first. Otherwise the gate or the transfer could call into parts already
    // gone.
    link_.Gate().OnChange(nullptr);
    transfer_.SetObserver(nullptr);
}

ImageFileStatus DeviceSession::ShowDefaults() {
    ImageFileStatus status;
    // BusyReading stays set until the image has been shown. When the program's memory is not I2C,
    // only the current image is shown and the returned status is empty.
    link_.SetBusyReading(true);
    if (ProgramMemory() == MemoryKind::I2c) {
        ImageBytes defaults{};
        status = LoadDefaultImage(1, defaults);
        image_.TransferBuffer() = defaults;
        transfer_.ClearDeviceMacroViews();
        transfer_.DistributeImage(ImageSource::DefaultOrFile);
    }
    transfer_.DataBufToUI();
    link_.SetBusyReading(false);
    return status;
}

void DeviceSession::MouseAccepted() {
    lastRead_ = transfer_.BtnRead();
    Tell([&](SessionObserver& o) { o.MouseRead(*lastRead_); });
}

void DeviceSession::IdentityRead(std::uint8_t manufacturer, std::uint8_t product) {
    identity_ = {manufacturer, product};
    Tell([&](SessionObserver& o) { o.IdentityRead(manufacturer, product); });
}

void DeviceSession::NoMouse() {
    identity_.reset();
    Tell([](SessionObserver& o) { o.NoMouse(); });
}

void DeviceSession::MouseRemoved() {
    identity_.reset();
    Tell([](SessionObserver& o) { o.MouseRemoved(); });
}

void DeviceSession::CpiLevelChanged(std::uint8_t level) {
    // The mouse stored the level in its EEPROM; the image follows so that a later write of the
    // user section does not send the old level back.
    if (level < kCpiLevelCount) image_.SetCurrentCPI(level);
    Tell([&](SessionObserver& o) { o.CpiLevelChanged(level); });
}

void DeviceSession::ProfileChanged(std::uint8_t profileByte) {
    // Low nibble is the zero-based profile, high nibble the colour. For example, 0xF1 stores
    // profile 1 and colour 15 and tells observers profile 2. A nibble above 2 is ignored entirely,
    // and no observer is told.
    const int profile = profileByte & 0x0F;
    if (profile > 2) return;
    image_.SetProfile(static_cast<std::uint8_t>(profile));
    image_.SetProfileColor(static_cast<std::uint8_t>(profileByte >> 4));
    Tell([&](SessionObserver& o) { o.ProfileChanged(profile + 1); });
}

void DeviceSession::Progress(ProgressStep step) {
    Tell([&](SessionObserver& o) { o.Progress(step); });
}

void DeviceSession::Message(const UserMessage& message) {
    Tell([&](SessionObserver& o) { o.Message(message); });
}

void DeviceSession::MouseRefused(const UserMessage& message) {
    Tell([&](SessionObserver& o) { o.MouseRefused(message); });
}

void DeviceSession::OperationStarted() {
    Tell([](SessionObserver& o) { o.OperationStarted(); });
}

void DeviceSession::PagesCovered(bool covered) {
    Tell([&](SessionObserver& o) { o.PagesCovered(covered); });
}

void DeviceSession::PollTimerChanged(bool enabled) {
    Tell([&](SessionObserver& o) { o.PollTimerChanged(enabled); });
}

// ---------------------------------------------------------------------------------------------
// The transfer's events

void DeviceSession::TransferEvents::ImageChanged(const ImageChange& change) {
    session_.Tell([&](SessionObserver& o) { o.ImageChanged(change); });
}

void DeviceSession::TransferEvents::ReadStarting() {
    session_.Tell([](SessionObserver& o) { o.ReadStarting(); });
}

void DeviceSession::TransferEvents::ReadShown() {
    session_.Tell([](SessionObserver& o) { o.ReadShown(); });
}

void DeviceSession::TransferEvents::BeforeOverwrite(const std::string& operation,
                                                    const ImageBytes& before, bool wholeImage) {
    session_.Tell([&](SessionObserver& o) { o.BeforeOverwrite(operation, before, wholeImage); });
}

void DeviceSession::TransferEvents::FactoryRestoreRunning(bool running) {
    session_.Tell([&](SessionObserver& o) { o.FactoryRestoreRunning(running); });
}

}  // namespace tkmv
