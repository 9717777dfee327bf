#include "pages/page_editors.h"

#include "device/device_link.h"
#include "engineer/engineer_editor.h"
#include "fire/rapid_fire.h"
#include "fire/recoil_editor.h"
#include "image/transfer/device_session.h"
#include "keys/key_editor.h"
#include "macros/device_macro_editor.h"
#include "settings/cpi_editor.h"
#include "settings/light_editor.h"
#include "settings/rate_editor.h"

namespace tkmv {

MemoryKind MemoryKindOf(const DeviceLink& link) {
    // Anything the link does not report as I2C counts as Other.
    return link.DevMemIsI2c() ? MemoryKind::I2c : MemoryKind::Other;
}

PageEditors::PageEditors(DeviceSession& session, TextLookup text, OrgOptions options)
    : session_(session), text_(std::move(text)), options_(options) {}

// The editors go before the session they write through; the recoil editor asks the key editor.
PageEditors::~PageEditors() {
    // Recoil goes first because its isGunKey callback reaches the key editor through Keys(); keys
    // go last.
    recoil_.reset();
    rapidFire_.reset();
    engineer_.reset();
    light_.reset();
    rate_.reset();
    cpi_.reset();
    macros_.reset();
    keys_.reset();
}

MemoryKind PageEditors::Memory() const {
    return MemoryKindOf(session_.Link());
}

bool PageEditors::Busy() const {
    return session_.Link().BusyReading();
}

std::string PageEditors::Text(std::string_view key) const {
    // An empty lookup gives empty text for every key.
    return text_ ? text_(key) : std::string();
}

void PageEditors::SetGunKeys(std::optional<FireMacroList> entries) {
    gunKeys_ = std::move(entries);
    // Keeps an existing key editor in step with a later list.
    if (keys_) keys_->Context().fireMacroFile = gunKeys_;
}

KeyEditor& PageEditors::Keys() {
    if (!keys_) {
        KeyEditorContext c;
        c.fireMacroFile = gunKeys_;
        c.text = [this](std::string_view key) { return Text(key); };
        // The memory kind is asked at each call, so a later report from the mouse applies.
        c.devMemI2C = [this] { return Memory() == MemoryKind::I2c; };
        keys_ = std::make_unique<KeyEditor>(session_.Image(), session_.Transfer(), std::move(c));
    }
    return *keys_;
}

DeviceMacroEditor& PageEditors::DeviceMacros() {
    if (!macros_) {
        DeviceMacroContext c;
        c.devMemI2C = [this] { return Memory() == MemoryKind::I2c; };
        // The editor stores the macro area through the session's transfer when it calls this.
        c.storeArea = [this] { return session_.Transfer().StoreDeviceMacroArea(); };
        macros_ =
            std::make_unique<DeviceMacroEditor>(session_.Image(), session_.Transfer(), std::move(c));
    }
    return *macros_;
}

CpiEditor& PageEditors::Cpi() {
    if (!cpi_) {
        CpiEditorContext c;
        c.text = [this](std::string_view key) { return Text(key); };
        c.busyReading = [this] { return Busy(); };
        cpi_ = std::make_unique<CpiEditor>(session_.Image(), session_.Transfer(), std::move(c));
    }
    return *cpi_;
}

RateEditor& PageEditors::Rate() {
    if (!rate_) {
        rate_ = std::make_unique<RateEditor>(session_.Image(), session_.Transfer(),
                                             [this] { return Busy(); });
    }
    return *rate_;
}

LightEditor& PageEditors::Light() {
    if (!light_) {
        LightContext c;
        c.gunDisplay = options_.GunDisplayEnable;
        c.factoryRestore = [this](const DefaultInputs& in) { session_.Transfer().FactoryRestore(in); };
        light_ = std::make_unique<LightEditor>(session_.Image(), session_.Transfer(), std::move(c));
    }
    return *light_;
}

EngineerEditor& PageEditors::Engineer() {
    if (!engineer_) {
        EngineerContext c;
        c.busyReading = [this] { return Busy(); };
        c.handlesOpen = [this] { return session_.Link().HandlesOpen(); };
        engineer_ =
            std::make_unique<EngineerEditor>(session_.Image(), session_.Transfer(), std::move(c));
    }
    return *engineer_;
}

RapidFireEditor& PageEditors::RapidFire() {
    if (!rapidFire_) {
        rapidFire_ = std::make_unique<RapidFireEditor>(session_.Image(), session_.Transfer());
    }
    return *rapidFire_;
}

RecoilEditor& PageEditors::Recoil() {
    if (!recoil_) {
        RecoilContext c;
        c.text = [this](std::string_view key) { return Text(key); };
        c.devMemI2C = [this] { return Memory() == MemoryKind::I2c; };
        c.gun6Num = options_.Gun6Num;
        c.gun7Num = options_.Gun7Num;
        c.isGunKey = [this](const KeyCode& code) {
            // May build the key editor the first time recoil asks about a key.
            return Keys().KindOf(code) == ButtonKind::GunKey;
        };
        recoil_ = std::make_unique<RecoilEditor>(session_.Image(), session_.Transfer(), std::move(c));
    }
    return *recoil_;
}

}  // namespace tkmv
