/*
 * Turns report rate and orientation items into the image's option bits and sends them. View reads
 * both two-bit fields back into items and their Hz or degree values. SetRate and SetRotation store
 * the item in the image and then write the field. SetRate also restarts the mouse and searches for
 * it again when the rate really changed. When a busy callback is given and returns true, both
 * setters do nothing.
 */
#include "settings/rate_editor.h"

#include <utility>

namespace tkmv {

namespace {

// Linear search for an exact match: 500 in kReportRates gives 2, and 300 gives nothing.
std::optional<int> ItemOf(const std::array<int, 4>& values, long v) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == v) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> ReportRateItem(long hz) {
    return ItemOf(kReportRates, hz);
}

std::optional<int> SensorRotationItem(long degrees) {
    return ItemOf(kSensorRotations, degrees);
}

RateEditor::RateEditor(ConfigImage& image, SettingsWriter& writer, std::function<bool()> busy)
    : image_(image), writer_(writer), busy_(std::move(busy)) {}

RateState RateEditor::View() const {
    RateState v;
    // Only the low two bits index the tables, so any stored byte maps into 0..3 and the lookup
    // stays within four entries.
    v.rateItem = image_.RepRate() & 3;
    v.rateHz = kReportRates[static_cast<std::size_t>(v.rateItem)];
    v.rotationItem = image_.SensorRotation() & 3;
    v.rotationDegrees = kSensorRotations[static_cast<std::size_t>(v.rotationItem)];
    return v;
}

RateResult RateEditor::SetRate(int item) {
    RateResult r;
    if (Busy() || item < 0 || item > 3) {
        r.outcome = RateResult::Outcome::Ignored;
        return r;
    }
    // Compared before SetRepRate stores the item, because afterwards the image always equals it.
    // Picking the already marked rate therefore writes the byte but never restarts.
    const bool changed = image_.RepRate() != item;
    image_.SetRepRate(static_cast<std::uint8_t>(item));
    r.sent = writer_.WriteField(field::kRepRate.offset);
    // A restart only follows a byte the mouse took: without a mouse there is nothing to restart.
    if (changed && r.sent) {
        r.restarted = true;
        r.foundAgain = writer_.RestartAndReFind();
    }
    return r;
}

RateResult RateEditor::SetRotation(int item) {
    RateResult r;
    // Unlike SetRate, rotation never restarts the mouse, so sent is its only effect beyond the
    // image.
    if (Busy() || item < 0 || item > 3) {
        r.outcome = RateResult::Outcome::Ignored;
        return r;
    }
    image_.SetSensorRotation(static_cast<std::uint8_t>(item));
    r.sent = writer_.WriteField(field::kSensorRotation.offset);
    return r;
}

}  // namespace tkmv
