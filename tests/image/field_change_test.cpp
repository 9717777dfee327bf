/*
 * Checks ApplyFieldChange against a writer that only records what it is asked to do. Each
 * parameter case looks a field up by name, applies a text value to a ConfigImage whose report rate
 * starts at 3, then compares the outcome and the exact list of writer calls. Refused values must
 * leave both the image bytes and the transfer buffer as they were. Accepted values must format
 * back to the same text. A separate test covers a write that fails and a restart after which the
 * mouse is not found again.
 */
#include "image/field_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkmv {
namespace {

// Records which write sequence an edit asked for; `fail` makes every write fail.
struct RecordingWriter : SettingsWriter {
    std::vector<std::string> calls;
    bool fail = false;
    bool foundAgain = true;

    // Every write override goes through here, so the one `fail` flag makes all of them report
    // failure while the call is still recorded.
    bool Note(std::string call) {
        calls.push_back(std::move(call));
        return !fail;
    }
    bool WriteField(std::size_t offset) override { return Note("field " + std::to_string(offset)); }
    bool WriteByte(std::size_t offset, std::uint8_t) override {
        return Note("byte " + std::to_string(offset));
    }
    bool WriteCode(std::size_t offset) override { return Note("code " + std::to_string(offset)); }
    bool WriteFieldBytes(std::size_t offset, std::size_t count) override {
        return Note("bytes " + std::to_string(offset) + "+" + std::to_string(count));
    }
    bool WriteVendorSection() override { return Note("vendor"); }
    bool WriteUserSection() override { return Note("user"); }
    bool SaveProfiles() override { return Note("profiles"); }
    bool SaveProfilesAndIdentity() override { return Note("profiles+identity"); }
    bool StoreIdentityBlock() override { return Note("identity"); }
    // This override does not go through Note, so `fail` has no effect on it. Its result comes only
    // from `foundAgain`, which lets a test tell a failed write apart from a lost mouse.
    bool RestartAndReFind() override {
        calls.push_back("restart");
        return foundAgain;
    }
};

struct ChangeCase {
    const char* field;
    const char* value;
    FieldChange::Outcome outcome;
    std::vector<std::string> calls;
};

class FieldChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Each kind of field ends with its own write sequence; refused values send nothing.
TEST_P(FieldChangeTest, StoresAndSendsWithTheFieldsSequence) {
    const ChangeCase& c = GetParam();
    ConfigImage image;
    // Starting at rate 3 means the "RepRate" → "3" case is no change and expects no restart, while
    // "1" is a new rate and does expect one.
    image.SetRepRate(3);
    RecordingWriter writer;
    const Field* f = FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    const ConfigImage before = image;
    const FieldChange change = ApplyFieldChange(image, writer, *f, c.value);
    EXPECT_EQ(change.outcome, c.outcome) << change.message;
    EXPECT_EQ(writer.calls, c.calls);
    // For a refused value, the bytes and the transfer buffer are both compared with the copy taken
    // before the change.
    if (c.outcome == FieldChange::Outcome::Refused) {
        EXPECT_EQ(image.TransferBuffer(), before.TransferBuffer());
        EXPECT_TRUE(std::equal(image.Bytes().begin(), image.Bytes().end(), before.Bytes().begin()));
    } else {
        // For an accepted value, formatting the stored field must give back the input text. For
        // example, "-5" stored in XOffset3 reads back as "-5".
        EXPECT_EQ(FormatField(image, *f), c.value);
    }
}

using O = FieldChange::Outcome;
// Each case's call list is exactly what the writer must see, in that order. Refused cases include
// 256 for StepTime, which is past a byte, -129 for XOffset3, which is below a signed byte, and a
// seven-digit key code where eight hex digits are needed.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldChangeTest,
    ::testing::Values(ChangeCase{"StepTime", "8", O::Done, {"field 56"}},
                      ChangeCase{"UpperTime", "4660", O::Done, {"bytes 54+2"}},
                      ChangeCase{"USBDesc", "Mouse", O::Done, {"bytes 111+16"}},
                      ChangeCase{"ComboKey3", "0E000000", O::Done, {"vendor"}},
                      ChangeCase{"Profile2Key5", "09010000", O::Done, {"profiles"}},
                      ChangeCase{"Fire1Time", "120", O::Done, {"profiles+identity"}},
                      ChangeCase{"ManuID", "18", O::Done, {"identity"}},
                      ChangeCase{"XOffset3", "-5", O::Done, {"field 173"}},
                      // A new report rate restarts the mouse; the same rate does not.
                      ChangeCase{"RepRate", "1", O::Done, {"field 4", "restart"}},
                      ChangeCase{"RepRate", "3", O::Done, {"field 4"}},
                      ChangeCase{"StepTime", "256", O::Refused, {}},
                      ChangeCase{"XOffset3", "-129", O::Refused, {}},
                      ChangeCase{"CPI2", "12", O::Refused, {}},
                      ChangeCase{"Profile1Key1", "0101000", O::Refused, {}},
                      ChangeCase{"MemTypeMark", "0", O::Refused, {}}));

TEST(FieldChangeFailureTest, AFailedWriteKeepsTheValueAndSaysSo) {
    ConfigImage image;
    RecordingWriter writer;
    writer.fail = true;
    // The write fails, yet the image already holds 9: the edit is not rolled back, and the outcome
    // is what reports the failure.
    const FieldChange change = ApplyFieldChange(image, writer, *FindField("StepTime"), "9");
    EXPECT_EQ(change.outcome, FieldChange::Outcome::WriteFailed);
    EXPECT_EQ(image.StepTime(), 9);

    RecordingWriter lost;
    lost.foundAgain = false;
    // Rate 0 first, so "2" is a real change and triggers RestartAndReFind; with `foundAgain` false
    // the outcome is NotFoundAgain even though the field write itself succeeded.
    image.SetRepRate(0);
    EXPECT_EQ(ApplyFieldChange(image, lost, *FindField("RepRate"), "2").outcome,
              FieldChange::Outcome::NotFoundAgain);
}

}  // namespace
}  // namespace tkmv
