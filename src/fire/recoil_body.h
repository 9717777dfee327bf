#pragma once

// A recoil macro's body (32 bytes of the fire macro area) as the recoil page sees it: one stage
// of a weapon preset with its shot count, the X and Y step of each shot and the delay after it,
// and where in the body each of them lies so that an edit overwrites just those bytes.

#include <cstddef>
#include <optional>
#include <string>

#include "image/image.h"

namespace tkmv {

// The length of the event stream in the body: the position of the first three consecutive zero
// bytes plus one (trailing zero parameters do not end it). The search stays inside the body; a
// body without such a run (an erased 0xFF body) is the whole 32 bytes.
std::size_t RecoilBodyLength(const FireBody& body);

struct RecoilStage {
    int count = 0;  // shots: the byte after the first repeat (0xFD) event
    int x = 0;      // step of the first move (0x04) event, signed
    int y = 0;
    int delay = 0;  // the first delay (0xFE) event directly after that move, ms
    // Positions of the bytes found; an edit of a parameter not found writes nothing.
    std::optional<std::size_t> countAt;
    std::optional<std::size_t> moveAt;   // X at moveAt, Y at moveAt + 1
    std::optional<std::size_t> delayAt;  // high byte at delayAt, low at delayAt + 1
    friend bool operator==(const RecoilStage&, const RecoilStage&) = default;
};

// Walks the body's events up to its length. Left button down/up (0xA1, 0x21) and the end of a
// repeated block (0xFC) are stepped over; a 0x00 ends the stream, and so does any other event
// code (its length is unknown: nothing after it can be read safely). A move step of 0x80 is not
// shown (the field keeps 0) but its position is kept.
RecoilStage DecodeRecoilBody(const FireBody& body);

// Writes one parameter at the position `stage` found it; false (nothing written) when the
// parameter was not found.
bool EncodeRecoilCount(FireBody& body, const RecoilStage& stage, int count);
bool EncodeRecoilMove(FireBody& body, const RecoilStage& stage, int x, int y);
bool EncodeRecoilDelay(FireBody& body, const RecoilStage& stage, int delay);

// Corrections of the recoil page's typed texts. `value` is set when the text is a number to use.
struct TypedValue {
    std::string text;
    std::optional<int> value;
};
// Count: empty or negative becomes "0", 256 or more "255".
TypedValue CorrectRecoilCount(const std::string& text);
// A step or offset beside `partner` (the offset or the step of the same axis): a lone "-" stays
// (no value yet), empty becomes "0", then the value is held in -128..127 and so that value +
// partner stays in -128..127.
TypedValue CorrectRecoilStep(const std::string& text, int partner);
// Delay: empty becomes "0", above 65535 "65535".
TypedValue CorrectRecoilDelay(const std::string& text);

}  // namespace tkmv
