#pragma once

#include <string>
#include <string_view>

namespace tkmv {

// What the device layer and the transfers ask of the user interface while they talk to the mouse:
// the loading overlay, the page covers, pending window messages and the message box. The window
// implements it; the command line shows messages on its error stream and ignores the rest. Runs
// on the owner's (UI) thread.
class BusyUi {
  public:
    virtual ~BusyUi() = default;

    // Loading overlay (TFormLoadingUI): show it centred over the main window, or hide it; each
    // call then processes the pending window messages once so that the overlay paints.
    virtual void ShowLoadingOverlay() = 0;
    virtual void HideLoadingOverlay() = 0;
    // Processes pending window messages once (painting, animation; input waits).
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

    // Enables or disables the 3500 ms poll timer DevTimer, whose tick calls
    // DeviceLink::DevTimerTimer(). Always called through DeviceLink::SetDevTimerEnabled().
    virtual void SetPollTimerEnabled(bool enabled) = 0;
};

// Does nothing and answers language keys with the key itself; a base for tools and tests.
class NullBusyUi : public BusyUi {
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
    void SetPollTimerEnabled(bool) override {}
};

}  // namespace tkmv
