#pragma once

// What an event list edits: the rows of one macro, their menus (delete, edit, insert box) and
// recording into the macro. The macro page's list of a library macro and the recoil page's list
// of a recoil macro are two of these; one window view serves both.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "macros/library_editor.h"
#include "macros/macro_lines.h"
#include "macros/macro_recorder.h"

namespace tkmv {

// The result of a change to the list: the row to select afterwards, or the message to show.
struct EventListResult {
    enum class Outcome {
        Done,
        Ignored,  // nothing to do (no row, no macro): no message
        Refused,  // nothing changed; the message says why (none for an empty key and text)
    };
    Outcome outcome = Outcome::Done;
    int selected = -1;       // the row to select afterwards (-1: none)
    std::string messageKey;  // a language key ("Str103")
    std::string message;     // the English text when the key has none (a file error)
    bool ok() const { return outcome == Outcome::Done; }

    static EventListResult Ignored() { return {Outcome::Ignored, -1, {}, {}}; }
    static EventListResult Of(const LineEditResult& r);
    static EventListResult Of(const MacroResult& r, int selected = -1);
};

class EventListEditor {
  public:
    virtual ~EventListEditor() = default;

    // ---- The rows ----
    // Whether the shown macro may be edited (its rows, the insert box, recording).
    virtual bool HasMacro() const = 0;
    // The lines the list shows: the macro's, the running recording's, or the insert box's copy.
    virtual MacroLines ShownLines() const = 0;
    virtual std::string RowText(const MacroEvent& event) const = 0;
    // The header the delay choice shows with the rows; nothing where the list leaves it alone.
    virtual std::optional<DelayHeader> ShownHeader() const { return std::nullopt; }

    virtual EventListResult DeleteRow(int row) = 0;
    // A row replaced by its edit dialog's answer; refused where rows have no dialogs.
    virtual bool EditsRows() const { return false; }
    virtual EventListResult EditRow(int row, const MacroEvent& replacement);

    // ---- The insert box ----
    // Its choices, in the order of its combo box.
    virtual std::vector<InsertChoice> InsertChoices() const = 0;
    // Opening the box: what it inserts is kept by EndInsert(true) and dropped by EndInsert(false).
    virtual void BeginInsert() = 0;
    // A delay, move or repeat line at `row` (the recorded keys of a key choice are in already).
    virtual EventListResult InsertRow(InsertChoice choice, int row, std::uint16_t value,
                                      MacroEvent move) = 0;
    virtual EventListResult EndInsert(bool keep) = 0;

    // ---- Recording ----
    // Whether keys are recorded too (and key choices offered by the insert box).
    virtual bool RecordsKeys() const { return false; }
    // Starts recording into the shown macro, spaced by `spacing`; false without a macro.
    virtual bool BeginRecording(DelayHeader spacing) = 0;
    // Insert-recording of the box's key choices at `row`; false where it cannot start.
    virtual bool BeginInsertRecording(int row, bool back, DelayHeader spacing);
    virtual MacroRecorder::Verdict RecordKey(RecordedKey key, bool press, std::uint64_t nowMs);
    virtual MacroRecorder::Verdict RecordButton(std::uint8_t bit, bool press,
                                                std::uint64_t nowMs) = 0;
    // Stops the running recording; a recording (not an insert-recording) is kept in the macro.
    virtual EventListResult EndRecording() = 0;
    virtual bool Recording() const = 0;
    virtual bool InsertRecording() const { return false; }
    // The row of the last recorded line, to select while the recording runs (-1: the list
    // scrolls to its end instead).
    virtual int LastRecordedRow() const { return -1; }
};

}  // namespace tkmv
