/*
 * Tests the macro event byte codec: which leading byte starts which kind of event and how long it
 * is, the walk that looks for the closing 0x00 within a byte limit, and conversion between bytes
 * and MacroEvent values. The walk steps over whole events by their length, so a parameter byte of
 * 0x00 never ends a stream, and an event must fit entirely inside both the buffer and the limit.
 * Decoding keeps the events read up to where the walk stopped. Encoding appends the closing 0x00
 * itself and refuses events without a code or a result over 256 bytes.
 */
#include "macros/event_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace tkmv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds n copies of one byte; the walk cases use it to fill a stream with one-byte 0xFC events.
Bytes Repeat(std::uint8_t byte, std::size_t n) {
    return Bytes(n, byte);
}
// Takes a by value so temporaries can be passed, then appends b and returns the joined copy.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first recoil macro of the default images.
const Bytes kRecoilExample = {0xA1, 0xFE, 0x00, 0x28, 0xFD, 0x00, 0x04, 0x00, 0x05,
                              0xFE, 0x00, 0x32, 0xFC, 0x21, 0xFE, 0x00, 0x28, 0x00};

// Each length counts the code byte itself, so 0x04 with two parameter bytes gives 3. The press
// codes 0xA1, 0xA2, 0xA4, 0xA8 and 0xB0 differ from each other in a single low bit, and so do the
// release codes. A mix of two of those bits, such as 0xA3, is therefore not a code, as the
// near-miss loop checks.
TEST(MacroEventCodes, KindsAndLengths) {
    struct Case {
        std::uint8_t code;
        MacroEventKind kind;
        std::size_t length;
    };
    const Case cases[] = {
        {0x00, MacroEventKind::End, 1},
        {0x81, MacroEventKind::ModifierPress, 2},
        {0x01, MacroEventKind::ModifierRelease, 2},
        {0x82, MacroEventKind::KeyPress, 2},
        {0x02, MacroEventKind::KeyRelease, 2},
        {0xA1, MacroEventKind::ButtonPress, 1},
        {0xA2, MacroEventKind::ButtonPress, 1},
        {0xA4, MacroEventKind::ButtonPress, 1},
        {0xA8, MacroEventKind::ButtonPress, 1},
        {0xB0, MacroEventKind::ButtonPress, 1},
        {0x21, MacroEventKind::ButtonRelease, 1},
        {0x22, MacroEventKind::ButtonRelease, 1},
        {0x24, MacroEventKind::ButtonRelease, 1},
        {0x28, MacroEventKind::ButtonRelease, 1},
        {0x30, MacroEventKind::ButtonRelease, 1},
        {0x04, MacroEventKind::Move, 3},
        {0xFD, MacroEventKind::RepeatStart, 2},
        {0xFC, MacroEventKind::RepeatEnd, 1},
        {0xFE, MacroEventKind::Delay, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(KindOfEventCode(c.code), c.kind);
        EXPECT_EQ(MacroEventLength(c.code), c.length);
    }
    // Near misses: no event code.
    for (std::uint8_t code : {0x03, 0x05, 0x20, 0x23, 0x40, 0x80, 0xA0, 0xA3, 0xB1, 0xC1, 0xFF}) {
        // A byte that is not a code has no kind and reports length 0.
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(KindOfEventCode(code), std::nullopt);
        EXPECT_EQ(MacroEventLength(code), 0u);
    }
    // Counting over all 256 byte values shows that the table rows are the only codes.
    int codes = 0;
    for (int b = 0; b < 256; ++b) codes += KindOfEventCode(static_cast<std::uint8_t>(b)) ? 1 : 0;
    EXPECT_EQ(codes, 19);  // no other byte is an event code
}

// When the status is Found, position is the index of the closing 0x00 and length is position + 1.
// Otherwise length is 0 and position is where the walk stopped: at the buffer's end, at the limit,
// at an event that does not fit, or at the unknown byte. In the case with limit 512, the delay at
// 254 still stops the walk, so a stream never runs past 256 bytes even when the caller allows
// more.
TEST(MacroStreamWalk, FindsTheEndOrReportsNone) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t limit;
        StreamEnd status;
        std::size_t length;
        std::size_t position;
    };
    const Case cases[] = {
        {"empty macro", {0x00}, 256, StreamEnd::Found, 1, 0},
        {"recoil example", kRecoilExample, 256, StreamEnd::Found, 18, 17},
        {"parameters of 0x00 are no end",
         {0x82, 0x00, 0x04, 0x00, 0x00, 0x00},
         256,
         StreamEnd::Found,
         6,
         5},
        {"end at the last allowed byte", Concat(Repeat(0xFC, 255), {0x00}), 256, StreamEnd::Found,
         256, 255},
        {"256 bytes without end", Repeat(0xFC, 256), 256, StreamEnd::NoEnd, 0, 256},
        {"end only after 256 bytes", Concat(Repeat(0xFC, 256), {0x00}), 256, StreamEnd::NoEnd, 0,
         256},
        {"a delay crossing byte 256", Concat(Repeat(0xFC, 254), {0xFE, 0x00, 0x00}), 512,
         StreamEnd::NoEnd, 0, 254},
        {"truncated buffer", {0x82, 0x04}, 256, StreamEnd::NoEnd, 0, 2},
        {"event cut by the buffer", {0xA1, 0xFE, 0x00}, 256, StreamEnd::NoEnd, 0, 1},
        {"empty buffer", {}, 256, StreamEnd::NoEnd, 0, 0},
        {"caller's bound", {0xFC, 0xFC, 0x00}, 2, StreamEnd::NoEnd, 0, 2},
        {"unknown code", {0xA1, 0x03, 0x00}, 256, StreamEnd::UnknownCode, 0, 1},
        {"erased memory", {0xFF, 0xFF}, 256, StreamEnd::UnknownCode, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StreamWalk walk = WalkMacroStream(c.bytes, c.limit);
        EXPECT_EQ(walk.status, c.status);
        EXPECT_EQ(walk.length, c.length);
        EXPECT_EQ(walk.position, c.position);
    }
}

// The expected bytes show the encoding rules. Move(-1, -128) becomes 0xFF 0x80 as two's-complement
// bytes. Delay(0x0102) becomes 0x01 0x02, high byte first. RepeatStart(200) carries its count in
// one byte. The list holds no End event because the encoder writes the final 0x00.
TEST(MacroStreamCodec, DecodesAndEncodesEveryKind) {
    const std::vector<MacroEvent> events = {
        MacroEvent::ModifierPress(kMacroModifierShift),
        MacroEvent::KeyPress(0x04),
        MacroEvent::KeyRelease(0x04),
        MacroEvent::ModifierRelease(kMacroModifierShift),
        MacroEvent::ButtonPress(kMacroButtonBackward),
        MacroEvent::ButtonRelease(kMacroButtonForward),
        MacroEvent::RepeatStart(200),
        MacroEvent::Move(-1, -128),
        MacroEvent::Move(127, 5),
        MacroEvent::RepeatEnd(),
        MacroEvent::Delay(65535),
        MacroEvent::Delay(0x0102),
    };
    const Bytes bytes = {0x81, 0x02, 0x82, 0x04, 0x02, 0x04, 0x01, 0x02, 0xB0,
                         0x28, 0xFD, 200,  0x04, 0xFF, 0x80, 0x04, 0x7F, 0x05,
                         0xFC, 0xFE, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x00};
    EXPECT_EQ(EncodeMacroStream(events), bytes);
    const MacroDecode decoded = DecodeMacroStream(bytes);
    EXPECT_TRUE(decoded.walk.found());
    EXPECT_EQ(decoded.events, events);

    // The recoil bytes split into eight events: press, delay, repeat start, move, delay, repeat
    // end, release, delay. Index 3 is the move with parameters 0x00 0x05, and index 4 is the delay
    // 0x0032, which is 50.
    const MacroDecode recoil = DecodeMacroStream(kRecoilExample);
    ASSERT_EQ(recoil.events.size(), 8u);
    EXPECT_EQ(recoil.events[3], MacroEvent::Move(0, 5));
    EXPECT_EQ(recoil.events[4], MacroEvent::Delay(50));
    EXPECT_EQ(EncodeMacroStream(recoil.events), kRecoilExample);
}

TEST(MacroStreamCodec, DecodeStopsWhereTheWalkStops) {
    // The delay at index 3 needs three bytes but only two remain, so the walk stops there with
    // NoEnd. Decoding keeps only the two complete events before it.
    const MacroDecode cut = DecodeMacroStream(Bytes{0xA1, 0x82, 0x04, 0xFE, 0x00});
    EXPECT_EQ(cut.walk.status, StreamEnd::NoEnd);
    EXPECT_EQ(cut.events, (std::vector<MacroEvent>{MacroEvent::ButtonPress(kMacroButtonLeft),
                                                   MacroEvent::KeyPress(0x04)}));
    // The release 0x21 is decoded, then 0x99 is not a code, so exactly one event survives.
    const MacroDecode unknown = DecodeMacroStream(Bytes{0x21, 0x99, 0x00});
    EXPECT_EQ(unknown.walk.status, StreamEnd::UnknownCode);
    EXPECT_EQ(unknown.events.size(), 1u);
}

TEST(MacroStreamCodec, EncodeRefusesWhatHasNoEncodingOrDoesNotFit) {
    // A default MacroEvent is End, which cannot be encoded as an event because the encoder adds
    // it. ButtonPress(0x03) combines two buttons and has no single code.
    EXPECT_EQ(EncodeMacroStream(std::vector<MacroEvent>{MacroEvent{}}), std::nullopt);  // End
    EXPECT_EQ(EncodeMacroStream(std::vector<MacroEvent>{MacroEvent::ButtonPress(0x03)}),
              std::nullopt);
    EXPECT_EQ(EncodeMacroStream(std::vector<MacroEvent>{MacroEvent::ButtonRelease(0x20)}),
              std::nullopt);

    // 127 key presses of 2 bytes each make 254 bytes. RepeatEnd adds 1 byte and the closing 0x00
    // adds 1 more, exactly 256.
    std::vector<MacroEvent> fits(127, MacroEvent::KeyPress(0x04));  // 254 bytes
    fits.push_back(MacroEvent::RepeatEnd());                        // 255 bytes, + 0x00 = 256
    const auto encoded = EncodeMacroStream(fits);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(encoded->size(), 256u);
    EXPECT_EQ(WalkMacroStream(*encoded).length, 256u);

    // 128 presses make 256 bytes, and the closing 0x00 would be byte 257.
    const std::vector<MacroEvent> tooLong(128, MacroEvent::KeyPress(0x04));  // 256 + 0x00
    EXPECT_EQ(EncodeMacroStream(tooLong), std::nullopt);
}

}  // namespace
}  // namespace tkmv
