#include "image/transfer/device_session.h"

namespace tkmv {

DeviceSession::DeviceSession(HidBackend& backend, BusyUi& ui, Clock& clock, TransferHooks hooks)
    : link_(backend, ui, *this, clock), transfer_(image_, link_, ui, std::move(hooks)) {}

ImageFileStatus DeviceSession::ShowDefaults() {
    ImageFileStatus status;
    link_.SetBusyReading(true);
    if (link_.Config().memType == "I2C") {
        ImageBytes defaults{};
        status = LoadDefaultImage(1, defaults);
        image_.TransferBuffer() = defaults;
        if (transfer_.Hooks().clearMacroViews) transfer_.Hooks().clearMacroViews();
        transfer_.DistributeImage(ImageSource::DefaultOrFile);
    }
    transfer_.DataBufToUI();
    link_.SetBusyReading(false);
    return status;
}

void DeviceSession::MouseAccepted() {
    lastRead_ = transfer_.BtnRead();
    if (views_.mouseRead) views_.mouseRead(*lastRead_);
}

void DeviceSession::IdentityRead(std::uint8_t manufacturer, std::uint8_t product) {
    identity_ = {manufacturer, product};
    if (views_.identity) views_.identity(manufacturer, product);
}

void DeviceSession::NoMouse() {
    identity_.reset();
    if (views_.noMouse) views_.noMouse();
}

void DeviceSession::MouseRemoved() {
    identity_.reset();
    if (views_.mouseRemoved) views_.mouseRemoved();
}

void DeviceSession::CpiLevelChanged(std::uint8_t level) {
    // The mouse stored the level in its EEPROM; the image follows so that a later write of the
    // user section does not send the old level back.
    if (level < kCpiLevelCount) image_.SetCurrentCPI(level);
    if (views_.cpiLevel) views_.cpiLevel(level);
}

void DeviceSession::ProfileChanged(std::uint8_t profileByte) {
    const int profile = profileByte & 0x0F;
    if (profile > 2) return;
    image_.SetProfile(static_cast<std::uint8_t>(profile));
    image_.SetProfileColor(static_cast<std::uint8_t>(profileByte >> 4));
    if (views_.profile) views_.profile(profile + 1);
}

}  // namespace tkmv
