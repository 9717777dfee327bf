#pragma once

// The one path that applies a change of a named field: parse the value, store it in the in-memory
// image, and send it with the field's write sequence. `tkmvctl set` and the pages use it.

#include <string>
#include <string_view>

#include "image/fields.h"
#include "image/settings_writer.h"

namespace tkmv {

struct FieldChange {
    enum class Outcome {
        Done,          // stored in the image and taken by the mouse
        Refused,       // the value is not one the field takes: nothing stored, nothing sent
        WriteFailed,   // stored in the image; the mouse did not take it
        NotFoundAgain  // taken, but the mouse was not found again after its restart
    };
    Outcome outcome = Outcome::Done;
    std::string message;  // why, when not Done
    bool ok() const { return outcome == Outcome::Done; }
};

// Sets `field` to the value written as `text` and sends it. A report-rate field restarts the
// mouse only when the rate really changed.
FieldChange ApplyFieldChange(ConfigImage& image, SettingsWriter& writer, const Field& field,
                             std::string_view text);

// Sends a change already stored in the image with the field's write sequence.
bool SendField(SettingsWriter& writer, const Field& field);

}  // namespace tkmv
