#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tkmv {

// What the device link asks of its owner: the main window, or the command-line tool. The link
// runs on the owner's thread (the UI thread) and calls these at the points where the user must see
// something or where the window must follow the device's state. The owner's long-running work
// (painting, other events) happens in ProcessMessages().
class DeviceHost {
  public:
    virtual ~DeviceHost() = default;

    // Loading overlay (TFormLoadingUI): show it centred over the main window, or hide it; each
    // call then processes the pending window messages once so that the overlay paints.
    virtual void ShowLoadingOverlay() = 0;
    virtual void HideLoadingOverlay() = 0;
    // Processes pending window messages once (timers, input, posted listener refreshes).
    virtual void ProcessMessages() = 0;

    // Page covers Disable_All_1..5 (ShowDisableAll / HideDisableAll).
    virtual void ShowDisableAll() = 0;
    virtual void HideDisableAll() = 0;
    // Closes any open pop-up menu of the pages (HideAllMenu).
    virtual void HideAllMenus() = 0;

    // Language text of a key such as "Str100" in the current language.
    virtual std::string LanguageText(std::string_view key) = 0;
    // Modal message dialog with one OK button (RefreshFormMessagDialog); returns when closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // Modal system message box with an empty title and an OK button, shown when the mouse's
    // manufacturer or product number is refused; returns when it is closed.
    virtual void ShowIdentityRefusedBox(const std::string& text) = 0;

    // No-device state of the window (RefreshErrorAP): the built-in defaults are shown again.
    virtual void RefreshErrorAP() = 0;
    // The window's part of a lost mouse: empties the device macro lists (LB_MacroName, LB_Name,
    // LB_macro), empties LedType and sets ReportRateHz to 0.
    virtual void ClearDeviceViews() = 0;

    // Shows the manufacturer and product numbers read from a found mouse (edt_VendorID_Rd,
    // edt_ProductID_Rd), in decimal.
    virtual void ShowIdentityReadBack(std::uint8_t manufacturer, std::uint8_t product) = 0;

    // Reads the whole image of the accepted mouse and shows it (Btn_Read). Called by the link once
    // a mouse is accepted; the image transfer code does the reading.
    virtual void BtnRead() = 0;

    // Enables or disables the 3500 ms poll timer DevTimer, whose tick calls
    // DeviceLink::DevTimerTimer(). Always called through DeviceLink::SetDevTimerEnabled().
    virtual void SetPollTimerEnabled(bool enabled) = 0;

    // Status refreshes from the listener, run on the owner's thread after the link re-read the
    // value from the mouse. `level` is the byte at EEPROM offset 166 (0xFF when the read failed):
    // every level picture shows "not current", and 0..7 checks the level level + 1.
    virtual void ShowCurrentCpiLevel(std::uint8_t level) = 0;
    // `profile` is 0, 1 or 2 (other values never reach the host): show that profile's key page.
    virtual void ShowCurrentProfile(std::uint8_t profile) = 0;
};

// A host that does nothing and answers language keys with the key itself; a base for tools and
// tests that only need a few of the callbacks.
class NullDeviceHost : public DeviceHost {
  public:
    void ShowLoadingOverlay() override {}
    void HideLoadingOverlay() override {}
    void ProcessMessages() override {}
    void ShowDisableAll() override {}
    void HideDisableAll() override {}
    void HideAllMenus() override {}
    std::string LanguageText(std::string_view key) override { return std::string(key); }
    void ShowMessage(const std::string&) override {}
    void ShowIdentityRefusedBox(const std::string&) override {}
    void RefreshErrorAP() override {}
    void ClearDeviceViews() override {}
    void ShowIdentityReadBack(std::uint8_t, std::uint8_t) override {}
    void BtnRead() override {}
    void SetPollTimerEnabled(bool) override {}
    void ShowCurrentCpiLevel(std::uint8_t) override {}
    void ShowCurrentProfile(std::uint8_t) override {}
};

}  // namespace tkmv
