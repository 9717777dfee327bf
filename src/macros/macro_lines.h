#pragma once

// The macro editor's content: a delay-mode header and one line per event, decoded from a macro's
// event stream and encoded back into it after every change. The text form of a line is what the
// event list draws from and what `tkmvctl library show/set` prints and reads:
//
//   "0 50"                      delay of 50 ms
//   "1 A CODE:8204"             key press (usage 0x04); "2 A CODE:0204" its release
//   "1 Ctrl CODE:8101"          modifier press (bit 0x01); "2 Ctrl CODE:0101" its release
//   "1 LeftKey CODE:00A1"       mouse button press; "2 LeftKey CODE:0021" its release
//   "3 04FB05"                  pointer move X -5, Y +5 (two's complement hex)
//   "7 FD0A"                    start of a block repeated 10 times; "8 FC" its end
//
// The header line is "10" (record delay), "01" + milliseconds (default delay) or "00" (no
// delay); it is not part of the bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macros/event_stream.h"

namespace tkmv {

// How recorded events are spaced.
enum class DelayMode {
    Record,  // "10": the real time between events
    Fixed,   // "01" + ms: a fixed delay between events
    None,    // "00": no delays
};

struct DelayHeader {
    DelayMode mode = DelayMode::None;
    std::uint16_t fixedMs = 50;

    std::string Text() const;
    static std::optional<DelayHeader> Parse(std::string_view text);
    bool operator==(const DelayHeader&) const = default;
};

// The name of a HID keyboard usage for key lines (the key tables live above this library).
using UsageNamer = std::function<std::string(std::uint8_t usage)>;

// The line type of an event: 0 delay, 1 press, 2 release, 3 move, 7 repeat start, 8 repeat end.
int LineType(const MacroEvent& event);
// The key name part of a press or release line ("A", "Ctrl", "LeftKey"); empty for other events.
std::string EventKeyName(const MacroEvent& event, const UsageNamer& namer);
// One line of the text form (without the header).
std::string EventLineText(const MacroEvent& event, const UsageNamer& namer);
// What a row of the event list shows: the key name, "50 ms", "X: -5  Y: 5", "Rep-Start  10",
// "Rep-Stop".
std::string EventRowText(const MacroEvent& event, const UsageNamer& namer);
// Reads one line of the text form; the key name of a key line is not checked (the code says
// which key it is). Nothing for a line that is no event line.
std::optional<MacroEvent> ParseEventLine(std::string_view line);

// Language keys of the editor's messages.
inline constexpr std::string_view kStrMacroTooLong = "Str103";  // "Macro bin length out of range"
inline constexpr std::string_view kMacroContentError = "Macro Content Error";
// The text form of one macro's lines (at most 256 bytes of events, a line each, with comments)
// is a few KiB; a larger file is not one.
inline constexpr std::size_t kMaxMacroLinesFile = 16 * 1024;

// The insert box's choices, in the order of its combo box.
enum class InsertChoice {
    DelayFront,
    DelayBack,
    KeyFront,
    KeyBack,
    MoveFront,
    MoveBack,
    RepeatStart,
    RepeatStop,
};

struct LineEditResult {
    enum class Outcome {
        Done,
        NoRow,         // no (valid) row selected: nothing happens
        TooLong,       // the body would pass its limit: Str103
        ContentError,  // a press or release without its partner: "Macro Content Error"
        NotEditable,   // a repeat end has no dialog; a value of the wrong kind
    };
    Outcome outcome = Outcome::Done;
    int selected = -1;  // the row selected afterwards (-1: none)
    bool ok() const { return outcome == Outcome::Done; }
    // The language key of the message to show, or empty.
    std::string_view MessageKey() const;
};

class MacroLines {
  public:
    MacroLines() = default;
    MacroLines(DelayHeader header, std::vector<MacroEvent> events)
        : header_(header), events_(std::move(events)) {}

    // Decodes a body (bounded by `limit` bytes, as the stored length or a record length says).
    // The header follows the first four delays: all 0 (a missing one counts as 0) gives no delay,
    // all equal gives the default delay with that value, otherwise record delay.
    static MacroLines Decode(std::span<const std::uint8_t> body,
                             std::size_t limit = kMaxMacroStreamLength);
    // Reads the text form: an optional header line first, then event lines; blank lines and
    // lines starting with '#' are skipped. Nothing (and `error` set) on a line that is neither.
    static std::optional<MacroLines> ParseText(std::string_view text, std::string* error);

    const DelayHeader& Header() const { return header_; }
    void SetHeader(DelayHeader header) { header_ = header; }
    const std::vector<MacroEvent>& Events() const { return events_; }
    std::size_t Rows() const { return events_.size(); }
    bool Empty() const { return events_.empty(); }

    // The stream: every event, then the 0x00.
    std::vector<std::uint8_t> Encode() const;
    // The stream's length, its 0x00 included.
    std::size_t ByteLength() const;
    // The text form: the header line, then one line per event.
    std::string Text(const UsageNamer& namer) const;

    // Delete (row r): a press goes with the first matching release after it, a release with the
    // last matching press before it; without its partner nothing is removed (ContentError).
    LineEditResult Delete(int row);
    // An insertion of the box (the key items are recorded, not inserted here). `value` is the
    // delay in ms, the repeat count, or for a move x and y in `move`. Limits: delays, moves and
    // repeat starts need a current length below 253, a repeat end one below 255.
    LineEditResult InsertFromBox(InsertChoice choice, int row, std::uint16_t value,
                                 MacroEvent move = {});
    // Replaces the event of row r by the dialog's answer: a delay for a delay row, a key press or
    // release (of the row's own direction) for a press or release row, a move for a move row, a
    // count for a repeat start. Refused with TooLong when the body would pass 256 bytes.
    LineEditResult Edit(int row, const MacroEvent& replacement);
    // Inserts `event` at `index` (0..Rows()) when the body stays within `maxLength` bytes.
    bool InsertAt(std::size_t index, const MacroEvent& event,
                  std::size_t maxLength = kMaxMacroStreamLength);
    void Append(const MacroEvent& event) { events_.push_back(event); }
    void Clear() { events_.clear(); }

    bool operator==(const MacroLines&) const = default;

  private:
    bool ValidRow(int row) const { return row >= 0 && static_cast<std::size_t>(row) < Rows(); }

    DelayHeader header_;
    std::vector<MacroEvent> events_;
};

}  // namespace tkmv
