#pragma once

// The report rate (the advanced page's four rate buttons) and the sensor orientation: two bit
// fields of the chip option bytes. A report rate that really changes makes the mouse restart so
// that it enumerates again with the new rate; the program then finds and reads it again.

#include <array>
#include <functional>
#include <optional>

#include "image/image.h"
#include "image/settings_writer.h"

namespace tkmv {

// The rates in the order of the page's buttons and of the RepRate field: 125, 250, 500, 1000.
inline constexpr std::array<int, 4> kReportRates{125, 250, 500, 1000};
// The orientations in the order of the engineer's list and of the SensorRotation field.
inline constexpr std::array<int, 4> kSensorRotations{270, 180, 90, 0};

// The item 0..3 of a rate in Hz or of an orientation in degrees; nothing for another value.
std::optional<int> ReportRateItem(long hz);
std::optional<int> SensorRotationItem(long degrees);

struct RateState {
    int rateItem = 3;      // the marked rate button 0..3 (the RepRate field)
    int rateHz = 1000;     // its rate
    int rotationItem = 0;  // the orientation item 0..3 (the SensorRotation field)
    int rotationDegrees = 270;
};

struct RateResult {
    enum class Outcome {
        Done,     // stored in the image and sent (when a mouse takes it)
        Ignored,  // busy, or an item outside 0..3
    };
    Outcome outcome = Outcome::Done;
    bool sent = false;        // the byte was taken
    bool restarted = false;   // the rate changed: the mouse was restarted and searched for
    bool foundAgain = false;  // ... and read again
    bool ok() const { return outcome == Outcome::Done; }
};

class RateEditor {
  public:
    // `busyReading`: the image is being shown; edits change and send nothing.
    RateEditor(ConfigImage& image, SettingsWriter& writer, std::function<bool()> busyReading = {});

    // What the image holds.
    RateState View() const;

    // Rate item 0..3: the option byte is written; when the rate differs from the one the image
    // held, the mouse restarts and is found and read again.
    RateResult SetRate(int item);
    // Orientation item 0..3: the option byte is written (its other bits kept).
    RateResult SetRotation(int item);

  private:
    bool Busy() const { return busy_ && busy_(); }

    ConfigImage& image_;
    SettingsWriter& writer_;
    std::function<bool()> busy_;
};

}  // namespace tkmv
