/*
 * Applies one edited field: its text is parsed into the image, the change is sent to the mouse the
 * way the field's write kind says, and a changed report rate restarts the mouse. SendField maps
 * each FieldWrite to one SettingsWriter call; ApplyFieldChange stops at the first failing step and
 * reports it in the returned FieldChange.
 */
#include "image/field_change.h"

namespace tkmv {

bool SendField(SettingsWriter& writer, const Field& f) {
    switch (f.write) {
        case FieldWrite::Working:
        case FieldWrite::ReportRate:
            return writer.WriteField(f.bits.offset);
        case FieldWrite::WorkingBytes:
            return writer.WriteFieldBytes(f.bits.offset, f.size);
        case FieldWrite::VendorSection:
            return writer.WriteVendorSection();
        case FieldWrite::Profiles:
            return writer.SaveProfiles();
        case FieldWrite::ProfilesIdentity:
            return writer.SaveProfilesAndIdentity();
        case FieldWrite::Identity:
            return writer.StoreIdentityBlock();
        // Returning false makes ApplyFieldChange report WriteFailed for a read-only field.
        case FieldWrite::ReadOnly:
            return false;
    }
    // Reached only for a value outside the enum's named cases.
    return false;
}

FieldChange ApplyFieldChange(ConfigImage& image, SettingsWriter& writer, const Field& f,
                             std::string_view text) {
    FieldChange result;
    // Read before parsing so a restart follows only a real change: entering the same rate again
    // sends the field but does not restart.
    const std::uint8_t oldRate = image.RepRate();
    // A refused text returns its reason and nothing is sent to the mouse.
    if (auto why = ParseAndSetField(image, f, text)) {
        result.outcome = FieldChange::Outcome::Refused;
        result.message = why->message;
        return result;
    }
    if (!SendField(writer, f)) {
        result.outcome = FieldChange::Outcome::WriteFailed;
        result.message = "the mouse did not take the change of " + f.name;
        return result;
    }
    // A new report rate takes effect when the mouse restarts.
    if (f.write == FieldWrite::ReportRate && image.RepRate() != oldRate &&
        !writer.RestartAndReFind()) {
        result.outcome = FieldChange::Outcome::NotFoundAgain;
        result.message = "the mouse was not found again after its restart";
    }
    return result;
}

}  // namespace tkmv
