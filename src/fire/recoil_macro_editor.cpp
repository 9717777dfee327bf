/*
 * Edits one recoil macro's body as a list of event lines and writes every change straight back
 * into that macro's slot of the recoil editor. Select decodes the chosen slot into lines_, and
 * each insert, delete or recorded button event changes lines_ and then calls Store, which encodes
 * the lines back into the slot. The insert box is bracketed by BeginInsert, which saves the slot's
 * bytes, and EndInsert, which writes them back and decodes them again when the changes are
 * dropped. Recording runs through recorder_, which is started on lines_ and fed left-button
 * events. LeftButton checks the slot's free room before each event and ends the recording when the
 * next event would not fit; Select also ends any running recording.
 */
#include "fire/recoil_macro_editor.h"

#include <algorithm>

namespace tkmv {

namespace {

// The only button bit RecordButton passes on; every other bit gives Ignored.
constexpr std::uint8_t kLeftButton = 0x01;

// Packs an outcome and a row into a LineEditResult; selected stays -1 when no row is meant.
LineEditResult Outcome(LineEditResult::Outcome o, int selected = -1) {
    LineEditResult r;
    r.outcome = o;
    r.selected = selected;
    return r;
}

}  // namespace

void RecoilMacroEditor::Select(int macro) {
    // A running recording is tied to the macro shown, so it ends before lines_ are replaced.
    StopRecording();
    // Numbers outside 1..kFireMacroCount clear the selection. With macro_ at 0, Store,
    // StartRecording and BeginInsert do nothing, and Insert returns NoRow.
    if (macro < 1 || macro > kFireMacroCount) {
        macro_ = 0;
        lines_ = {};
        return;
    }
    macro_ = macro;
    // Macros count from 1 and the bodies array from 0, so macro 3 reads Bodies()[2].
    const FireBody& body = recoil_.Bodies()[static_cast<std::size_t>(macro - 1)];
    lines_ = MacroLines::Decode(body, RecoilBodyLength(body));
}

std::vector<std::string> RecoilMacroEditor::Rows() const {
    std::vector<std::string> rows;
    for (const MacroEvent& e : lines_.Events()) rows.push_back(EventRowText(e, {}));
    return rows;
}

void RecoilMacroEditor::Store() {
    if (macro_ == 0) return;
    // A longer encoding is cut at body.size(). A shorter one leaves the rest of the
    // zero-initialised body at 0, so a 5-byte encoding fills bytes 0..4 and zeroes the rest.
    const std::vector<std::uint8_t> bytes = lines_.Encode();
    FireBody body{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), body.size()), body.begin());
    recoil_.SetBody(macro_, body);
}

LineEditResult RecoilMacroEditor::Insert(InsertChoice choice, int row, std::uint16_t value,
                                         MacroEvent move) {
    if (macro_ == 0) return Outcome(LineEditResult::Outcome::NoRow);
    MacroEvent event;
    switch (choice) {
        case InsertChoice::DelayFront:
        case InsertChoice::DelayBack:
            event = MacroEvent::Delay(value);
            break;
        case InsertChoice::MoveFront:
        case InsertChoice::MoveBack:
            event = MacroEvent::Move(move.x, move.y);
            break;
        case InsertChoice::RepeatStart:
            // Repeat counts above 255 are clamped, so 300 becomes 255.
            event = MacroEvent::RepeatStart(static_cast<std::uint8_t>(std::min<int>(value, 255)));
            break;
        case InsertChoice::RepeatStop:
            event = MacroEvent::RepeatEnd();
            break;
        default:
            return Outcome(LineEditResult::Outcome::NotEditable);  // keys are not offered
    }
    // Back choices go after the given row and the others go before it; RepeatStop counts as back.
    const bool back = choice == InsertChoice::DelayBack || choice == InsertChoice::MoveBack ||
                      choice == InsertChoice::RepeatStop;
    // An empty list ignores row and inserts at index 0. Otherwise row must exist: with row 2,
    // DelayBack inserts at 3 and DelayFront at 2.
    std::size_t index = lines_.Rows();
    if (!lines_.Empty()) {
        if (row < 0 || static_cast<std::size_t>(row) >= lines_.Rows()) {
            return Outcome(LineEditResult::Outcome::NoRow);
        }
        index = static_cast<std::size_t>(row) + (back ? 1 : 0);
    }
    // InsertAt gets the slot size as its limit; on refusal nothing is stored and the old row is
    // returned.
    if (!lines_.InsertAt(index, event, kFireBodySize)) {
        return Outcome(LineEditResult::Outcome::TooLong, row);
    }
    Store();
    return Outcome(LineEditResult::Outcome::Done, static_cast<int>(index));
}

LineEditResult RecoilMacroEditor::Delete(int row) {
    // lines_ decides whether the row is valid; the slot is rewritten only on success.
    const LineEditResult r = lines_.Delete(row);
    if (r.ok()) Store();
    return r;
}

void RecoilMacroEditor::StartRecording(DelayHeader header) {
    if (macro_ == 0) return;
    recorder_.Start(lines_, header);
    // Writes the restarted lines into the slot at once.
    Store();
}

MacroRecorder::Verdict RecoilMacroEditor::LeftButton(bool press, std::uint64_t nowMs) {
    if (!recorder_.Running()) return MacroRecorder::Verdict::Ignored;
    // A delay (3 bytes) may come before the button event (1 byte); the 0x00 closes the body.
    const std::size_t needed = lines_.Header().mode == DelayMode::None ? 1 : 4;
    if (lines_.ByteLength() + needed > kFireBodySize) {
        StopRecording();
        return MacroRecorder::Verdict::Stop;
    }
    const MacroRecorder::Verdict v = recorder_.Button(kLeftButton, press, nowMs);
    // Storing after every event keeps the slot in step with the recording while it runs.
    Store();
    if (v == MacroRecorder::Verdict::Stop) StopRecording();
    return v;
}

void RecoilMacroEditor::StopRecording() {
    // The guard makes repeated stops harmless.
    if (recorder_.Running()) recorder_.Stop();
}

std::string RecoilMacroEditor::RowText(const MacroEvent& event) const {
    return EventRowText(event, {});
}

EventListResult RecoilMacroEditor::DeleteRow(int row) {
    if (macro_ == 0) return EventListResult::Ignored();
    return EventListResult::Of(Delete(row));
}

std::vector<InsertChoice> RecoilMacroEditor::InsertChoices() const {
    return {InsertChoice::DelayFront, InsertChoice::DelayBack,   InsertChoice::MoveFront,
            InsertChoice::MoveBack,   InsertChoice::RepeatStart, InsertChoice::RepeatStop};
}

void RecoilMacroEditor::BeginInsert() {
    // Snapshot of the slot taken before editing starts; with no macro, the previous snapshot
    // stays.
    if (macro_ != 0) insertBefore_ = recoil_.Bodies()[static_cast<std::size_t>(macro_ - 1)];
}

EventListResult RecoilMacroEditor::InsertRow(InsertChoice choice, int row, std::uint16_t value,
                                             MacroEvent move) {
    return EventListResult::Of(Insert(choice, row, value, move));
}

EventListResult RecoilMacroEditor::EndInsert(bool keep) {
    // Dropping the changes restores the snapshot and selects the macro again, so lines_ is decoded
    // from the restored bytes. Keeping them needs no work, because each Insert has already stored.
    if (!keep && macro_ != 0) {
        const int macro = macro_;
        recoil_.SetBody(macro, insertBefore_);
        Select(macro);
    }
    return {};
}

bool RecoilMacroEditor::BeginRecording(DelayHeader spacing) {
    if (macro_ == 0) return false;
    StartRecording(spacing);
    return true;
}

MacroRecorder::Verdict RecoilMacroEditor::RecordButton(std::uint8_t bit, bool press,
                                                       std::uint64_t nowMs) {
    // Any other bit is ignored without touching the recorder.
    if (bit != kLeftButton) return MacroRecorder::Verdict::Ignored;
    return LeftButton(press, nowMs);
}

EventListResult RecoilMacroEditor::EndRecording() {
    StopRecording();
    return {};
}

}  // namespace tkmv
