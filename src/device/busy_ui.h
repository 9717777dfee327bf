#pragma once

#include <string>
#include <string_view>

#include "device/device_events.h"

namespace tkmv {

// The screen calls the device layer and the transfers made before they reported through
// DeviceEvents and DeviceSession's observers: the loading overlay, the page covers, pending
// window messages and the message box. Kept for the window and the command line until they
// observe the session; BusyUiEvents turns the events into these calls, in the order the old
// calls came. Runs on the owner's (UI) thread.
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

    // The text of a message in the current language: its keys' texts joined by a blank line, or
    // its ready text.
    std::string MessageText(const UserMessage& message);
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

// Kept for the window until it observes the session: the operations' events as BusyUi calls
// (a report step shows the overlay, a wait step processes window messages, a message is shown
// in the current language...). The mouse's own events go on to `events`, when given.
class BusyUiEvents : public DeviceEvents {
  public:
    explicit BusyUiEvents(BusyUi& ui, DeviceEvents* events = nullptr) : ui_(ui), events_(events) {}

    void MouseAccepted() override;
    void IdentityRead(std::uint8_t manufacturer, std::uint8_t product) override;
    void NoMouse() override;
    void MouseRemoved() override;
    void CpiLevelChanged(std::uint8_t level) override;
    void ProfileChanged(std::uint8_t profileByte) override;

    void Progress(ProgressStep step) override;
    void Message(const UserMessage& message) override;
    void MouseRefused(const UserMessage& message) override;
    void OperationStarted() override;
    void PagesCovered(bool covered) override;
    void PollTimerChanged(bool enabled) override;

  private:
    BusyUi& ui_;
    DeviceEvents* events_;
};

}  // namespace tkmv
