#pragma once

// The macro page's event list: the rows of the selected library macro (edited, recorded, saved to
// the library file after every change) or, read-only, of the selected mouse macro. The insert box
// works on a copy of the library macro: keeping it stores the copy, dropping it leaves the macro
// as it was.

#include "macros/device_macro_editor.h"
#include "macros/event_list_editor.h"
#include "macros/library_editor.h"

namespace tkmv {

class LibraryEventList : public EventListEditor {
  public:
    LibraryEventList(MacroLibraryEditor& library, DeviceMacroEditor& device, UsageNamer namer)
        : library_(library), device_(device), namer_(std::move(namer)) {}

    // The list shows library macro `librarySlot`, or without one (-1) mouse macro `deviceSlot`.
    void Show(int librarySlot, int deviceSlot);

    bool HasMacro() const override { return slot_ >= 0; }
    MacroLines ShownLines() const override;
    std::string RowText(const MacroEvent& event) const override;
    std::optional<DelayHeader> ShownHeader() const override;

    EventListResult DeleteRow(int row) override;
    bool EditsRows() const override { return true; }
    EventListResult EditRow(int row, const MacroEvent& replacement) override;

    std::vector<InsertChoice> InsertChoices() const override;
    void BeginInsert() override;
    EventListResult InsertRow(InsertChoice choice, int row, std::uint16_t value,
                              MacroEvent move) override;
    EventListResult EndInsert(bool keep) override;

    bool RecordsKeys() const override { return true; }
    bool BeginRecording(DelayHeader spacing) override;
    bool BeginInsertRecording(int row, bool back, DelayHeader spacing) override;
    MacroRecorder::Verdict RecordKey(RecordedKey key, bool press, std::uint64_t nowMs) override;
    MacroRecorder::Verdict RecordButton(std::uint8_t bit, bool press, std::uint64_t nowMs) override;
    EventListResult EndRecording() override;
    bool Recording() const override { return recorder_.Running(); }
    bool InsertRecording() const override { return recorder_.Running() && recorder_.Inserting(); }
    int LastRecordedRow() const override { return recorder_.LastRow(); }

  private:
    // Stores `lines` as the library macro's after a row edit.
    EventListResult Commit(const LineEditResult& edit, const MacroLines& lines);

    MacroLibraryEditor& library_;
    DeviceMacroEditor& device_;
    UsageNamer namer_;
    int slot_ = -1;
    int deviceSlot_ = -1;

    MacroRecorder recorder_;
    MacroLines recording_;
    int recordingSlot_ = -1;
    bool inserting_ = false;
    MacroLines insertLines_;
    int insertSlot_ = -1;
};

}  // namespace tkmv
