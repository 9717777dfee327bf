/*
 * Turns the results of line edits and of macro operations into the list view's common result, and
 * gives the optional list operations defaults that do nothing. Row editing, insert-recording and
 * key recording only do something where a subclass overrides them.
 */
#include "macros/event_list_editor.h"

namespace tkmv {

// Done keeps the default outcome; NoRow becomes a silent Ignored; every other outcome is refused,
// and the message is set to the key itself.
EventListResult EventListResult::Of(const LineEditResult& r) {
    EventListResult out;
    out.selected = r.selected;
    switch (r.outcome) {
        case LineEditResult::Outcome::Done:
            break;
        case LineEditResult::Outcome::NoRow:
            out.outcome = Outcome::Ignored;
            break;
        default:
            out.outcome = Outcome::Refused;
            out.messageKey = std::string(r.MessageKey());
            out.message = out.messageKey;
            break;
    }
    return out;
}

// The row to select comes from the caller, not from the macro result.
EventListResult EventListResult::Of(const MacroResult& r, int selected) {
    EventListResult out;
    out.selected = selected;
    switch (r.outcome) {
        case MacroResult::Outcome::Done:
            break;
        case MacroResult::Outcome::Ignored:
            out.outcome = Outcome::Ignored;
            break;
        case MacroResult::Outcome::Refused:
            out.outcome = Outcome::Refused;
            out.messageKey = r.messageKey;
            out.message = r.message;
            break;
    }
    return out;
}

// Lists without row dialogs ignore an edit and show no message.
EventListResult EventListEditor::EditRow(int, const MacroEvent&) {
    return EventListResult::Ignored();
}

// By default insert-recording cannot start.
bool EventListEditor::BeginInsertRecording(int, bool, DelayHeader) {
    return false;
}

// Keys are ignored by default, which matches RecordsKeys returning false.
MacroRecorder::Verdict EventListEditor::RecordKey(RecordedKey, bool, std::uint64_t) {
    return MacroRecorder::Verdict::Ignored;
}

}  // namespace tkmv
