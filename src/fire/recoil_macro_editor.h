#pragma once

// The hidden recoil-macro editor: one recoil macro's body as event lines (the macro editor's line
// model), recorded from the left button or edited row by row, and encoded back into the macro's
// 32-byte slot of the recoil edit copy. Nothing goes to the mouse until a preset is confirmed.
//
// A slot holds 32 bytes, the closing 0x00 included: recording stops and insertions are refused
// before an event would pass that, so a body never spills into the next macro.

#include <optional>
#include <string>
#include <vector>

#include "fire/recoil_editor.h"
#include "macros/event_list_editor.h"
#include "macros/macro_lines.h"
#include "macros/macro_recorder.h"

namespace tkmv {

class RecoilMacroEditor : public EventListEditor {
  public:
    explicit RecoilMacroEditor(RecoilEditor& recoil) : recoil_(recoil) {}

    // The macro (1..10) whose body the event list shows; 0 for none.
    void Select(int macro);
    int Selected() const { return macro_; }
    const MacroLines& Lines() const { return lines_; }
    // The rows of the event list ("LeftKey", "50 ms", "X: 0  Y: 5", "Rep-Start  10").
    std::vector<std::string> Rows() const;

    // The insert box: delays, moves and repeat starts and ends only (no keys).
    LineEditResult Insert(InsertChoice choice, int row, std::uint16_t value, MacroEvent move = {});
    LineEditResult Delete(int row);

    // Recording of the left button: the body is cleared and takes the header's spacing.
    void StartRecording(DelayHeader header);
    // A left button press or release captured at `nowMs`; Stop means the slot is full (or the
    // recording is not running) and the recording has been stopped.
    MacroRecorder::Verdict LeftButton(bool press, std::uint64_t nowMs);
    void StopRecording();
    bool Recording() const override { return recorder_.Running(); }

    // ---- The event list of the recoil page (the left button only, no keys) ----
    bool HasMacro() const override { return macro_ != 0; }
    MacroLines ShownLines() const override { return lines_; }
    std::string RowText(const MacroEvent& event) const override;
    EventListResult DeleteRow(int row) override;
    std::vector<InsertChoice> InsertChoices() const override;
    // The insert box works on the macro itself; dropping it puts the body back.
    void BeginInsert() override;
    EventListResult InsertRow(InsertChoice choice, int row, std::uint16_t value,
                              MacroEvent move) override;
    EventListResult EndInsert(bool keep) override;
    bool BeginRecording(DelayHeader spacing) override;
    MacroRecorder::Verdict RecordButton(std::uint8_t bit, bool press, std::uint64_t nowMs) override;
    EventListResult EndRecording() override;

  private:
    // Encodes the lines into the macro's slot of the edit copy.
    void Store();

    RecoilEditor& recoil_;
    int macro_ = 0;
    MacroLines lines_;
    MacroRecorder recorder_;
    FireBody insertBefore_{};
};

}  // namespace tkmv
