#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "device/device_events.h"

namespace tkmv {

// The text of a message as the message box shows it: its keys' texts in the current language
// (`textOf`) joined by a blank line, or its ready text.
inline std::string MessageText(const UserMessage& message,
                               const std::function<std::string(std::string_view)>& textOf) {
    if (message.keys.empty()) return message.text;
    std::string text;
    for (std::size_t i = 0; i < message.keys.size(); ++i) {
        if (i > 0) text += "\r\r";
        text += textOf(message.keys[i]);
    }
    return text;
}

}  // namespace tkmv
