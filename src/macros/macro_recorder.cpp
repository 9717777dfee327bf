#include "macros/macro_recorder.h"

#include <algorithm>

namespace tkmv {

void MacroRecorder::Start(MacroLines& lines, DelayHeader header) {
    lines.Clear();
    lines.SetHeader(header);
    lines_ = &lines;
    spacing_ = header;
    inserting_ = false;
    position_ = 0;
    counter_ = 0;
    haveTime_ = false;
    stopRequested_ = false;
    lastRow_ = -1;
    held_.clear();
}

bool MacroRecorder::StartInsert(MacroLines& lines, int row, bool back, DelayHeader spacing) {
    if (row < 0 || static_cast<std::size_t>(row) >= lines.Rows()) return false;
    const std::size_t used = lines.ByteLength() - 1;
    if (used > (spacing.mode == DelayMode::None ? 241u : 238u)) return false;
    lines_ = &lines;
    spacing_ = spacing;
    inserting_ = true;
    position_ = static_cast<std::size_t>(row) + (back ? 1 : 0);
    counter_ = used;
    haveTime_ = false;
    stopRequested_ = false;
    lastRow_ = -1;
    held_.clear();
    return true;
}

void MacroRecorder::Stop() {
    lines_ = nullptr;
    inserting_ = false;
    held_.clear();
}

void MacroRecorder::Put(const MacroEvent& event) {
    lines_->InsertAt(position_, event);
    lastRow_ = static_cast<int>(position_);
    ++position_;
    std::vector<std::uint8_t> bytes;
    AppendMacroEvent(bytes, event);
    counter_ += bytes.size();
}

MacroRecorder::Verdict MacroRecorder::Add(const MacroEvent& event, bool press,
                                          std::uint64_t nowMs) {
    std::vector<std::uint8_t> own;
    AppendMacroEvent(own, event);
    // A press needs room for itself (and its delay) and leaves the limit to its release; a
    // release is taken while the counter is within the limit.
    const std::size_t need = own.size() + DelayRoom();
    const bool fits = press ? counter_ + need <= kByteLimit : counter_ <= kByteLimit;
    if (stopRequested_ || !fits) {
        stopRequested_ = true;
        return Verdict::Stop;
    }
    if (haveTime_) {
        if (spacing_.mode == DelayMode::Record) {
            const std::uint64_t ms = std::min<std::uint64_t>(nowMs - lastTime_, 65535);
            Put(MacroEvent::Delay(static_cast<std::uint16_t>(std::max<std::uint64_t>(ms, 1))));
        } else if (spacing_.mode == DelayMode::Fixed) {
            Put(MacroEvent::Delay(spacing_.fixedMs));
        }
    }
    lastTime_ = nowMs;
    haveTime_ = true;
    Put(event);
    return counter_ >= kByteLimit ? Verdict::Stop : Verdict::Recorded;
}

MacroRecorder::Verdict MacroRecorder::Key(RecordedKey key, bool press, std::uint64_t nowMs) {
    if (!Running()) return Verdict::Ignored;
    if (press) {
        // A second press of a key already held is the keyboard's auto-repeat.
        if (!held_.insert(key).second) return Verdict::Ignored;
    } else {
        held_.erase(key);
    }
    const MacroEvent event = key.modifier ? (press ? MacroEvent::ModifierPress(key.value)
                                                   : MacroEvent::ModifierRelease(key.value))
                                          : (press ? MacroEvent::KeyPress(key.value)
                                                   : MacroEvent::KeyRelease(key.value));
    return Add(event, press, nowMs);
}

MacroRecorder::Verdict MacroRecorder::Button(std::uint8_t bit, bool press, std::uint64_t nowMs) {
    if (!Running()) return Verdict::Ignored;
    const MacroEvent event = press ? MacroEvent::ButtonPress(bit) : MacroEvent::ButtonRelease(bit);
    return Add(event, press, nowMs);
}

}  // namespace tkmv
