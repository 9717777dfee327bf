/*
 * Tests the pure functions on one 32-byte fire-macro body: the used length, decoding of the first
 * repeat count, the first move and the delay right after it together with where each was found,
 * writing new values only at those places, and correcting typed recoil values. Bodies are built by
 * Body, which fills all 32 bytes and copies the given bytes to the front.
 */
#include "fire/recoil_body.h"

#include <gtest/gtest.h>

namespace tkmv {
namespace {

// Bytes not given take the fill value, which is 0 by default and 0xFF for an erased body.
FireBody Body(std::initializer_list<std::uint8_t> bytes, std::uint8_t fill = 0x00) {
    FireBody b;
    b.fill(fill);
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

// Default macro 1: left down, 40 ms, repeat 0 { move 0,5; 50 ms }, left up, 40 ms.
const FireBody kDefault1 = Body({0xA1, 0xFE, 0x00, 0x28, 0xFD, 0x00, 0x04, 0x00, 0x05, 0xFE, 0x00,
                                 0x32, 0xFC, 0x21, 0xFE, 0x00, 0x28, 0x00});

TEST(RecoilBody, LengthEndsAtTheFirstThreeZeroBytesInsideTheBody) {
    struct Case {
        const char* what;
        FireBody body;
        std::size_t length;
    };
    FireBody tailZeros;
    tailZeros.fill(0x21);
    tailZeros[29] = tailZeros[30] = tailZeros[31] = 0x00;
    FireBody twoZerosAtEnd;
    twoZerosAtEnd.fill(0x21);
    twoZerosAtEnd[30] = twoZerosAtEnd[31] = 0x00;
    const Case cases[] = {
        {"default macro 1", kDefault1, 18},
        {"zero parameters do not end it", Body({0xFD, 0x00, 0x04, 0x00, 0x00, 0xFE, 0x00, 0x00}),
         7},
        {"all zero", Body({}), 1},
        {"erased", Body({}, 0xFF), 32},
        {"run at the very end", tailZeros, 30},
        {"two zeros at the end are no run", twoZerosAtEnd, 32},
    };
    // Length is the index of the first run of three zero bytes plus one, or 32 when no run fits.
    // Default macro 1's run starts at byte 17, giving 18. In the zero-parameter body, bytes 3 and
    // 4 are only two zeros, so the run at 6 gives 7. Two zeros at bytes 30 and 31 make no run.
    for (const Case& c : cases) EXPECT_EQ(RecoilBodyLength(c.body), c.length) << c.what;
}

// RecoilStage holds count, x, y, delay and the positions of the count, move and delay parameters.
// In default macro 1, the count byte after 0xFD sits at 5, x and y after 0x04 at 7 and 8, and the
// delay after 0xFE at 10 and 11, read high byte first as 0x0032 = 50.
TEST(RecoilBody, DecodeFindsCountMoveAndTheDelayAfterTheMove) {
    struct Case {
        const char* what;
        FireBody body;
        RecoilStage stage;
    };
    const Case cases[] = {
        {"default macro 1", kDefault1, {0, 0, 5, 50, 5, 7, 10}},
        {"negative steps",
         Body({0xFD, 0x09, 0x04, 0xFE, 0x83, 0xFE, 0x01, 0x00, 0x00}),
         {9, -2, -125, 256, 1, 3, 6}},
        {"0x80 steps are not shown",
         Body({0x04, 0x80, 0x80, 0xFE, 0x00, 0x10, 0x00}),
         {0, 0, 0, 16, std::nullopt, 1, 4}},
        {"a delay not after the move",
         Body({0x04, 0x01, 0x02, 0xA1, 0xFE, 0x00, 0x10, 0x00}),
         {0, 1, 2, 0, std::nullopt, 1, std::nullopt}},
        {"only the first move counts",
         Body({0x04, 0x01, 0x02, 0x04, 0x07, 0x07, 0xFE, 0x00, 0x09}),
         {0, 1, 2, 0, std::nullopt, 1, std::nullopt}},
        {"an unknown event ends it",
         Body({0xFD, 0x03, 0x99, 0x04, 0x01, 0x02, 0x00}),
         {3, 0, 0, 0, 1, std::nullopt, std::nullopt}},
        {"erased", Body({}, 0xFF), {}},
        {"a move cut by the end",
         Body({0xFD, 0x02, 0x04}),
         {2, 0, 0, 0, 1, std::nullopt, std::nullopt}},
    };
    // Steps are signed bytes, so 0xFE is -2 and 0x83 is -125. A step byte of 0x80 reads as 0,
    // though the move is still found. Only a delay right after the first move counts, an unknown
    // event stops decoding, and a move whose bytes run past the length is not found.
    for (const Case& c : cases) EXPECT_EQ(DecodeRecoilBody(c.body), c.stage) << c.what;
}

TEST(RecoilBody, EncodeWritesOnlyWhereTheParameterWasFound) {
    FireBody b = kDefault1;
    const RecoilStage st = DecodeRecoilBody(b);
    // In kDefault1, count 12 goes as 0x0C to byte 5, steps -3 and 127 go as 0xFD and 0x7F to bytes
    // 7 and 8, and 0x1234 goes high byte first to byte 10. Nothing else changes.
    EXPECT_TRUE(EncodeRecoilCount(b, st, 12));
    EXPECT_TRUE(EncodeRecoilMove(b, st, -3, 127));
    EXPECT_TRUE(EncodeRecoilDelay(b, st, 0x1234));
    EXPECT_EQ(b, Body({0xA1, 0xFE, 0x00, 0x28, 0xFD, 0x0C, 0x04, 0xFD, 0x7F, 0xFE, 0x12, 0x34, 0xFC,
                       0x21, 0xFE, 0x00, 0x28, 0x00}));

    FireBody erased = Body({}, 0xFF);
    const RecoilStage none = DecodeRecoilBody(erased);
    // With no position found, each Encode returns false and the erased body stays all 0xFF.
    EXPECT_FALSE(EncodeRecoilCount(erased, none, 1));
    EXPECT_FALSE(EncodeRecoilMove(erased, none, 1, 1));
    EXPECT_FALSE(EncodeRecoilDelay(erased, none, 1));
    EXPECT_EQ(erased, Body({}, 0xFF));
}

TEST(RecoilBody, TypedValuesAreClampedToTheirRanges) {
    struct Case {
        const char* kind;
        std::string typed;
        int partner;
        std::string text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"count", "", 0, "0", 0},
        {"count", "255", 0, "255", 255},
        {"count", "256", 0, "255", 255},
        {"count", "-4", 0, "0", 0},
        {"step", "-", 0, "-", std::nullopt},
        {"step", "", 0, "0", 0},
        {"step", "100", 50, "77", 77},
        {"step", "-100", -50, "-78", -78},
        {"step", "200", 0, "127", 127},
        {"step", "-129", 0, "-128", -128},
        {"step", "-128", 10, "-128", -128},
        {"step", "5-", 0, "5-", std::nullopt},
        {"delay", "", 0, "0", 0},
        {"delay", "65535", 0, "65535", 65535},
        {"delay", "65536", 0, "65535", 65535},
    };
    // Count and delay are clamped to 0..255 and 0..65535, with empty text giving 0. A step is cut
    // so that it plus the partner step stays within -128..127: 100 with 50 gives 77, and -100 with
    // -50 gives -78. A lone "-" or "5-" is kept as typed with no value.
    for (const Case& c : cases) {
        const std::string kind = c.kind;
        const TypedValue v = kind == "count"  ? CorrectRecoilCount(c.typed)
                             : kind == "step" ? CorrectRecoilStep(c.typed, c.partner)
                                              : CorrectRecoilDelay(c.typed);
        EXPECT_EQ(v.text, c.text) << c.kind << " " << c.typed;
        EXPECT_EQ(v.value, c.value) << c.kind << " " << c.typed;
    }
}

}  // namespace
}  // namespace tkmv
