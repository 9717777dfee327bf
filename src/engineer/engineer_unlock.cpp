/*
 * Counts double-clicks and checks access codes for EngineerUnlock: DoubleClick either locks a set
 * flag or counts toward every fifth click, and Enter compares the dialog's text with the two
 * codes.
 */
#include "engineer/engineer_unlock.h"

namespace tkmv {

namespace {

constexpr std::string_view kShortCode = "KorvanxTB";
constexpr std::string_view kFullCode = "KorvanxTBQWL";
constexpr int kClicksPerAsk = 5;

}  // namespace

EngineerUnlock::Click EngineerUnlock::DoubleClick() {
    // A locking double-click leaves the counter where it was.
    if (flag_) {
        flag_ = false;
        shown_ = false;
        return Click::Locked;
    }
    ++count_;
    return count_ % kClicksPerAsk == 0 ? Click::AskCode : Click::Ignored;
}

EngineerUnlock::Code EngineerUnlock::Enter(std::string_view text, bool fullAccepted) {
    if (text == kShortCode) {
        flag_ = true;
        return Code::Flag;
    }
    if (fullAccepted && text == kFullCode) {
        flag_ = true;
        shown_ = true;
        return Code::Full;
    }
    return Code::Wrong;
}

}  // namespace tkmv
