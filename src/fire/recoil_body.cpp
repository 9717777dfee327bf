/*
 * Reads one recoil stage out of a fire macro body and writes edited values back in place.
 * DecodeRecoilBody walks the event stream up to RecoilBodyLength and records the first count, move
 * and delay values along with the byte positions where they lie. The Encode functions overwrite
 * only those positions, so they need a RecoilStage decoded from the same body. The Correct
 * functions clamp typed text to what those bytes can hold.
 */
#include "fire/recoil_body.h"

#include <algorithm>

#include "fire/typed_number.h"

namespace tkmv {

namespace {

constexpr std::uint8_t kLeftDown = 0xA1;
constexpr std::uint8_t kLeftUp = 0x21;
constexpr std::uint8_t kRepeatStart = 0xFD;
constexpr std::uint8_t kRepeatEnd = 0xFC;
constexpr std::uint8_t kMove = 0x04;
constexpr std::uint8_t kDelay = 0xFE;

// Two's complement of one byte: 0xFF gives -1, and 0x80 gives -128.
int Signed(std::uint8_t b) {
    return b >= 128 ? b - 256 : b;
}

}  // namespace

std::size_t RecoilBodyLength(const FireBody& body) {
    // Example: bytes 04 05 00 00 00 give length 3, which keeps the move's zero Y step inside the
    // stream.
    for (std::size_t i = 0; i + 2 < body.size(); ++i) {
        if (body[i] == 0 && body[i + 1] == 0 && body[i + 2] == 0) return i + 1;
    }
    return body.size();
}

RecoilStage DecodeRecoilBody(const FireBody& body) {
    RecoilStage st;
    const std::size_t length = RecoilBodyLength(body);
    bool afterMove = false;
    std::size_t i = 0;
    while (i < length) {
        const std::uint8_t code = body[i];
        if (code == kLeftDown || code == kLeftUp || code == kRepeatEnd) {
            afterMove = false;
            i += 1;
        } else if (code == kRepeatStart) {
            // A parameter cut off by the stream's end stops the walk instead of reading past it.
            if (i + 1 >= length) break;
            if (!st.countAt) {
                st.countAt = i + 1;
                st.count = body[i + 1];
            }
            afterMove = false;
            i += 2;
        } else if (code == kMove) {
            if (i + 2 >= length) break;
            // Only the first move arms afterMove, so a delay is taken only when it directly
            // follows that move.
            afterMove = !st.moveAt;
            if (!st.moveAt) {
                st.moveAt = i + 1;
                if (body[i + 1] != 0x80) st.x = Signed(body[i + 1]);
                if (body[i + 2] != 0x80) st.y = Signed(body[i + 2]);
            }
            i += 3;
        } else if (code == kDelay) {
            if (i + 2 >= length) break;
            if (afterMove && !st.delayAt) {
                st.delayAt = i + 1;
                st.delay = body[i + 1] * 256 + body[i + 2];
            }
            afterMove = false;
            i += 3;
        } else {
            // 0x00 ends the stream; an event this page does not know ends it too.
            break;
        }
    }
    return st;
}

bool EncodeRecoilCount(FireBody& body, const RecoilStage& stage, int count) {
    if (!stage.countAt) return false;
    // countAt is always below the stream length, so no further bounds test is needed here; values
    // above 255 are written as 255.
    body[*stage.countAt] = static_cast<std::uint8_t>(std::clamp(count, 0, 255));
    return true;
}

bool EncodeRecoilMove(FireBody& body, const RecoilStage& stage, int x, int y) {
    if (!stage.moveAt || *stage.moveAt + 1 >= body.size()) return false;
    body[*stage.moveAt] =
        static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(x, -128, 127)));
    body[*stage.moveAt + 1] =
        static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(y, -128, 127)));
    return true;
}

bool EncodeRecoilDelay(FireBody& body, const RecoilStage& stage, int delay) {
    if (!stage.delayAt || *stage.delayAt + 1 >= body.size()) return false;
    const int d = std::clamp(delay, 0, 0xFFFF);
    // Example: 1000 ms is written as high byte 0x03 and low byte 0xE8.
    body[*stage.delayAt] = static_cast<std::uint8_t>(d >> 8);
    body[*stage.delayAt + 1] = static_cast<std::uint8_t>(d & 0xFF);
    return true;
}

TypedValue CorrectRecoilCount(const std::string& text) {
    const std::optional<long> v = ParseTypedNumber(text);
    const long c = v ? std::clamp(*v, 0L, 255L) : 0L;
    return {std::to_string(c), static_cast<int>(c)};
}

TypedValue CorrectRecoilStep(const std::string& text, int partner) {
    if (text == "-") return {text, std::nullopt};
    const std::optional<long> v = ParseTypedNumber(text.empty() ? "0" : text);
    if (!v) return {text, std::nullopt};  // a "-" between digits: left for the user to mend
    long s = std::clamp(*v, -128L, 127L);
    // Example: partner 100 and text "50" give 27, since 50 + 100 exceeds 127; partner -100 and
    // text "-50" give -28.
    if (s + partner > 127) s = 127 - partner;
    if (s + partner < -128) s = -128 - partner;
    return {std::to_string(s), static_cast<int>(s)};
}

TypedValue CorrectRecoilDelay(const std::string& text) {
    const std::optional<long> v = ParseTypedNumber(text);
    const long d = v ? std::clamp(*v, 0L, 65535L) : 0L;
    return {std::to_string(d), static_cast<int>(d)};
}

}  // namespace tkmv
