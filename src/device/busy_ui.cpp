/*
 * Turns the device layer's events into BusyUi calls: a message's language keys become one text for
 * the dialogs, progress steps drive the loading overlay and message processing, and cover and poll
 * changes go straight to the screen. The mouse's own events are handed on to the inner
 * DeviceEvents when one was given.
 */
#include "device/busy_ui.h"

namespace tkmv {

// Keys win over the ready text; keys {"Str100", "Str101"} give the first key's text, "\r\r", then
// the second's.
std::string BusyUi::MessageText(const UserMessage& message) {
    if (message.keys.empty()) return message.text;
    std::string text;
    for (std::size_t i = 0; i < message.keys.size(); ++i) {
        if (i > 0) text += "\r\r";
        text += LanguageText(message.keys[i]);
    }
    return text;
}

void BusyUiEvents::MouseAccepted() {
    // With no inner events the mouse's own events are dropped.
    if (events_) events_->MouseAccepted();
}
void BusyUiEvents::IdentityRead(std::uint8_t manufacturer, std::uint8_t product) {
    if (events_) events_->IdentityRead(manufacturer, product);
}
void BusyUiEvents::NoMouse() {
    if (events_) events_->NoMouse();
}
void BusyUiEvents::MouseRemoved() {
    if (events_) events_->MouseRemoved();
}
void BusyUiEvents::CpiLevelChanged(std::uint8_t level) {
    if (events_) events_->CpiLevelChanged(level);
}
void BusyUiEvents::ProfileChanged(std::uint8_t profileByte) {
    if (events_) events_->ProfileChanged(profileByte);
}

void BusyUiEvents::Progress(ProgressStep step) {
    // Begun and Report both show the overlay, so each transfer piece also processes pending window
    // messages and the overlay keeps painting.
    switch (step.kind) {
        case ProgressStep::Kind::Begun:
        case ProgressStep::Kind::Report:
            ui_.ShowLoadingOverlay();
            break;
        case ProgressStep::Kind::Wait:
            ui_.ProcessMessages();
            break;
        case ProgressStep::Kind::Settled:
            ui_.HideLoadingOverlay();
            break;
    }
}

void BusyUiEvents::Message(const UserMessage& message) {
    ui_.ShowMessage(ui_.MessageText(message));
}

void BusyUiEvents::MouseRefused(const UserMessage& message) {
    ui_.ShowIdentityRefusedBox(ui_.MessageText(message));
}

void BusyUiEvents::OperationStarted() {
    ui_.HideAllMenus();
}

void BusyUiEvents::PagesCovered(bool covered) {
    if (covered) {
        ui_.ShowDisableAll();
    } else {
        ui_.HideDisableAll();
    }
}

void BusyUiEvents::PollTimerChanged(bool enabled) {
    ui_.SetPollTimerEnabled(enabled);
}

}  // namespace tkmv
