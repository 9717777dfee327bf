#pragma once

// Turns captured key and mouse-button events into macro lines, on the thread that delivers them
// (the UI thread): the delay modes, the byte counter and its limit of 245, auto-repeat dropped,
// and insert-recording that adds the events at a row of an existing macro and never wipes it.
//
// The capture itself (which key, which button, press or release, when) is the window's part.

#include <cstddef>
#include <cstdint>
#include <set>

#include "macros/macro_lines.h"

namespace tkmv {

// A key as the macro stores it: one of the five modifier bits, or a HID keyboard usage.
struct RecordedKey {
    bool modifier = false;
    std::uint8_t value = 0;
    auto operator<=>(const RecordedKey&) const = default;
};

class MacroRecorder {
  public:
    static constexpr std::size_t kByteLimit = 245;

    enum class Verdict {
        Recorded,  // lines were added
        Ignored,   // nothing to record (auto-repeat, not running)
        Stop,      // the event did not fit, or the limit was reached: stop the recording now
    };

    // Record: the macro's lines are cleared and get the header of `header`'s mode.
    void Start(MacroLines& lines, DelayHeader header);
    // Insert-recording at `row` (before it, or after it with `back`): the lines stay. Refused
    // (false) without a valid row, or when the macro has no room left for one event (its length
    // minus the 0x00 above 241 with no delay, above 238 otherwise).
    bool StartInsert(MacroLines& lines, int row, bool back, DelayHeader spacing);
    void Stop();
    bool Running() const { return lines_ != nullptr; }
    bool Inserting() const { return inserting_; }

    // One captured event, with the time of its arrival in milliseconds.
    Verdict Key(RecordedKey key, bool press, std::uint64_t nowMs);
    Verdict Button(std::uint8_t bit, bool press, std::uint64_t nowMs);

    // Bytes the macro will have without its 0x00.
    std::size_t Counter() const { return counter_; }
    // The row of the last line added (-1: none yet).
    int LastRow() const { return lastRow_; }

  private:
    // Room an event needs besides its own bytes: a delay before it unless no delay is recorded.
    std::size_t DelayRoom() const { return spacing_.mode == DelayMode::None ? 0 : 3; }
    Verdict Add(const MacroEvent& event, bool press, std::uint64_t nowMs);
    void Put(const MacroEvent& event);

    MacroLines* lines_ = nullptr;
    DelayHeader spacing_;
    bool inserting_ = false;
    std::size_t position_ = 0;  // where the next line goes
    std::size_t counter_ = 0;
    std::uint64_t lastTime_ = 0;
    bool haveTime_ = false;
    bool stopRequested_ = false;
    int lastRow_ = -1;
    std::set<RecordedKey> held_;
};

}  // namespace tkmv
