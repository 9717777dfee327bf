/*
 * Drives the macro page's event list over four sources of lines: the insert box's copy, a running
 * recording, the selected library macro and the selected mouse macro, tried in that order by
 * ShownLines. Each row edit loads the library macro's lines, changes them and stores them back at
 * once through MacroLibraryEditor::SetLines, which saves the file. The insert box and a recording
 * keep the slot they started on (insertSlot_, recordingSlot_), so their lines go to that macro
 * even if the selection changes. InsertRow and EndInsert do nothing until BeginInsert runs, and
 * BeginInsertRecording refuses before it.
 */
#include "macros/library_event_list.h"

namespace tkmv {

void LibraryEventList::Show(int librarySlot, int deviceSlot) {
    slot_ = librarySlot;
    // A library slot wins. The mouse slot is cleared so ShownLines does not fall through to it.
    deviceSlot_ = librarySlot >= 0 ? -1 : deviceSlot;
}

MacroLines LibraryEventList::ShownLines() const {
    if (inserting_) return insertLines_;
    if (recorder_.Running()) return recording_;
    if (slot_ >= 0) return library_.Lines(slot_);
    if (deviceSlot_ >= 0) return device_.Lines(deviceSlot_);
    return {};
}

std::string LibraryEventList::RowText(const MacroEvent& event) const {
    return EventRowText(event, namer_);
}

std::optional<DelayHeader> LibraryEventList::ShownHeader() const {
    // A plain recording shows no delay header. During an insert recording the header comes from
    // the box's lines.
    if (recorder_.Running() && !recorder_.Inserting()) return std::nullopt;
    if (slot_ < 0 && deviceSlot_ < 0) return std::nullopt;
    return ShownLines().Header();
}

EventListResult LibraryEventList::Commit(const LineEditResult& edit, const MacroLines& lines) {
    // A refused edit is not saved. Otherwise the save result is returned with the row the edit
    // chose.
    if (!edit.ok()) return EventListResult::Of(edit);
    return EventListResult::Of(library_.SetLines(slot_, lines), edit.selected);
}

EventListResult LibraryEventList::DeleteRow(int row) {
    // A shown mouse macro leaves slot_ at -1, so its rows are never edited.
    if (slot_ < 0 || row < 0) return EventListResult::Ignored();
    MacroLines lines = library_.Lines(slot_);
    const LineEditResult r = lines.Delete(row);
    return Commit(r, lines);
}

EventListResult LibraryEventList::EditRow(int row, const MacroEvent& replacement) {
    if (slot_ < 0 || row < 0) return EventListResult::Ignored();
    MacroLines lines = library_.Lines(slot_);
    const LineEditResult r = lines.Edit(row, replacement);
    return Commit(r, lines);
}

std::vector<InsertChoice> LibraryEventList::InsertChoices() const {
    return {InsertChoice::DelayFront,  InsertChoice::DelayBack, InsertChoice::KeyFront,
            InsertChoice::KeyBack,     InsertChoice::MoveFront, InsertChoice::MoveBack,
            InsertChoice::RepeatStart, InsertChoice::RepeatStop};
}

void LibraryEventList::BeginInsert() {
    if (slot_ < 0) return;
    inserting_ = true;
    insertSlot_ = slot_;
    // A copy: dropping the box leaves the stored macro untouched.
    insertLines_ = library_.Lines(slot_);
}

EventListResult LibraryEventList::InsertRow(InsertChoice choice, int row, std::uint16_t value,
                                            MacroEvent move) {
    if (!inserting_) return EventListResult::Ignored();
    if (choice == InsertChoice::KeyFront || choice == InsertChoice::KeyBack) {
        // The recorded lines are in place already.
        LineEditResult done;
        done.selected = row;
        return EventListResult::Of(done);
    }
    return EventListResult::Of(insertLines_.InsertFromBox(choice, row, value, move));
}

EventListResult LibraryEventList::EndInsert(bool keep) {
    if (!inserting_) return EventListResult::Ignored();
    if (keep) {
        const MacroResult saved = library_.SetLines(insertSlot_, insertLines_);
        // A refused save returns before inserting_ is cleared, so the box stays open with its
        // lines.
        if (!saved.ok()) return EventListResult::Of(saved);
    }
    inserting_ = false;
    insertLines_ = MacroLines();
    return {};
}

bool LibraryEventList::BeginRecording(DelayHeader spacing) {
    if (slot_ < 0 || recorder_.Running()) return false;
    recordingSlot_ = slot_;
    recording_ = MacroLines();
    recorder_.Start(recording_, spacing);
    return true;
}

bool LibraryEventList::BeginInsertRecording(int row, bool back, DelayHeader spacing) {
    if (!inserting_ || recorder_.Running()) return false;
    return recorder_.StartInsert(insertLines_, row, back, spacing);
}

MacroRecorder::Verdict LibraryEventList::RecordKey(RecordedKey key, bool press,
                                                   std::uint64_t nowMs) {
    return recorder_.Key(key, press, nowMs);
}

MacroRecorder::Verdict LibraryEventList::RecordButton(std::uint8_t bit, bool press,
                                                      std::uint64_t nowMs) {
    return recorder_.Button(bit, press, nowMs);
}

EventListResult LibraryEventList::EndRecording() {
    if (!recorder_.Running()) return EventListResult::Ignored();
    // Read before Stop, so the kind of recording is still known once it ends.
    const bool inserting = recorder_.Inserting();
    recorder_.Stop();
    // The insert-recorded lines stay in the box's copy until the box is kept or dropped.
    if (inserting) return {};
    // Stores the recording as the events of the macro it began on, replacing what that macro held.
    return EventListResult::Of(library_.SetLines(recordingSlot_, recording_));
}

}  // namespace tkmv
