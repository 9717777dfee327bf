/*
 * Checks how single macro lines are read, encoded to bytes and shown as rows, that a whole macro
 * text with its header line round-trips, how decoding picks the delay mode, and how Delete,
 * InsertFromBox and Edit keep key pairs and the byte limit. Name stands in for the key-name lookup
 * the text functions take, Parse turns text into lines, and Pairs builds macros of a known length.
 * Every length checked here counts the closing 0x00.
 */
#include "macros/macro_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkmv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using O = LineEditResult::Outcome;

// Gives the names the expected texts use: 0x04 is "A", 0x05 is "B", and any other usage is "U"
// plus its decimal value, so 0x22 would show as "U34".
std::string Name(std::uint8_t usage) {
    return usage == 0x04 ? "A" : usage == 0x05 ? "B" : "U" + std::to_string(usage);
}

// A parse failure is reported with its error text, but an empty macro is still returned so the
// calling test can go on.
MacroLines Parse(const std::string& text) {
    std::string error;
    std::optional<MacroLines> lines = MacroLines::ParseText(text, &error);
    EXPECT_TRUE(lines) << error;
    return lines.value_or(MacroLines{});
}

// A macro of `n` press/release pairs of the A key (4 bytes each), then its 0x00.
MacroLines Pairs(int n) {
    MacroLines lines;
    for (int i = 0; i < n; ++i) {
        lines.Append(MacroEvent::KeyPress(0x04));
        lines.Append(MacroEvent::KeyRelease(0x04));
    }
    // ByteLength counts the closing 0x00, so Pairs(n) is 4n+1 bytes: Pairs(63) is 253.
    return lines;
}

// Every line form: its text, the bytes it encodes to, what its row shows.
TEST(MacroLines, EachLineFormReadsEncodesAndShows) {
    struct Case {
        std::string line;
        Bytes bytes;
        std::string row;
    };
    // The encodings here are a delay as FE and a big-endian millisecond count (50 gives 00 32), a
    // key as the two bytes after CODE: (a one-byte code such as 00A1 gives A1), a move as 04 with
    // signed X and Y bytes (FB is -5), and a repeat start as FD and its count (0A is 10).
    const Case cases[] = {
        {"0 50", {0xFE, 0x00, 0x32}, "50 ms"},
        {"0 65535", {0xFE, 0xFF, 0xFF}, "65535 ms"},
        // A macro read from the mouse may hold these; they must read back as they are shown.
        {"0 0", {0xFE, 0x00, 0x00}, "0 ms"},
        {"1 Ctrl+Shift CODE:8103", {0x81, 0x03}, "Ctrl+Shift"},
        {"2 Alt+0x10+Right Windows CODE:0194", {0x01, 0x94}, "Alt+0x10+Right Windows"},
        {"1 A CODE:8204", {0x82, 0x04}, "A"},
        {"2 A CODE:0204", {0x02, 0x04}, "A"},
        {"1 Ctrl CODE:8101", {0x81, 0x01}, "Ctrl"},
        {"2 Right Windows CODE:0180", {0x01, 0x80}, "Right Windows"},
        {"1 LeftKey CODE:00A1", {0xA1}, "LeftKey"},
        {"2 Forward CODE:0028", {0x28}, "Forward"},
        {"1 Backward CODE:00B0", {0xB0}, "Backward"},
        {"3 04FB05", {0x04, 0xFB, 0x05}, "X: -5  Y: 5"},
        {"3 04807F", {0x04, 0x80, 0x7F}, "X: -128  Y: 127"},
        {"7 FD0A", {0xFD, 0x0A}, "Rep-Start  10"},
        {"8 FC", {0xFC}, "Rep-Stop"},
    };
    // Each line must parse, encode to its bytes, print back to the same line and show its row
    // text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<MacroEvent> e = ParseEventLine(c.line);
        ASSERT_TRUE(e);
        Bytes bytes;
        ASSERT_TRUE(AppendMacroEvent(bytes, *e));
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(EventLineText(*e, Name), c.line);
        EXPECT_EQ(EventRowText(*e, Name), c.row);
    }
}

// Each line is refused: an unknown type digit, a delay beyond 16 bits, negative or not a number,
// bad hex, no CODE: prefix, a release type with a press code, a move that does not start with 04
// or is short, a repeat start without FD, a stop without FC, and the last code.
TEST(MacroLines, LinesThatAreNoEventAreRefused) {
    for (const char* line :
         {"", "9 FC", "0 65536", "0 -1", "0 x", "1 A CODE:8G04", "1 A 8204", "2 A CODE:8204",
          "3 05FB05", "3 04FB", "7 FC0A", "8 FD", "1 X CODE:0099"}) {
        EXPECT_FALSE(ParseEventLine(line)) << line;
    }
}

TEST(MacroLines, TextRoundTripsWithHeader) {
    const std::string text = "0130\n1 A CODE:8204\n0 30\n2 A CODE:0204\n7 FD03\n3 0401FF\n8 FC\n";
    const MacroLines lines = Parse(text);
    EXPECT_EQ(lines.Header(), (DelayHeader{DelayMode::Fixed, 30}));
    EXPECT_EQ(lines.Text(Name), text);
    EXPECT_EQ(lines.Encode(), (Bytes{0x82, 0x04, 0xFE, 0x00, 0x1E, 0x02, 0x04, 0xFD, 0x03, 0x04,
                                     0x01, 0xFF, 0xFC, 0x00}));
    EXPECT_EQ(lines.ByteLength(), 14u);
    std::string error;
    EXPECT_FALSE(MacroLines::ParseText("10\n1 A CODE:8204\nnonsense\n", &error));
    EXPECT_EQ(error, "line 3: not a macro line");
}

// The header follows the first four delays.
TEST(MacroLines, DecodeChoosesTheDelayMode) {
    struct Case {
        Bytes body;
        DelayHeader header;
    };
    // Four equal 30 ms delays give Fixed 30. Three delays, four unequal ones, or none at all give
    // a 50 ms default, with Record when there are delays and None when there are none. Encode
    // gives back the exact body in every case.
    const Case cases[] = {
        {{0x82, 0x04, 0x02, 0x04, 0x00}, {DelayMode::None, 50}},
        {{0xFE, 0, 30, 0xFE, 0, 30, 0xFE, 0, 30, 0xFE, 0, 30, 0x00}, {DelayMode::Fixed, 30}},
        {{0xFE, 0, 30, 0xFE, 0, 30, 0xFE, 0, 30, 0x00}, {DelayMode::Record, 50}},
        {{0xFE, 0, 30, 0xFE, 0, 31, 0xFE, 0, 30, 0xFE, 0, 30, 0x00}, {DelayMode::Record, 50}},
    };
    for (const Case& c : cases) {
        const MacroLines lines = MacroLines::Decode(c.body);
        EXPECT_EQ(lines.Header(), c.header);
        EXPECT_EQ(lines.Encode(), c.body);
    }
    // A body that is only the closing 0x00 decodes to no rows.
    EXPECT_TRUE(MacroLines::Decode(Bytes{0x00}).Empty());
}

// Delete pairs a press with the first matching release after it and a release with the last
// matching press before it; a lone one is a content error and changes nothing.
TEST(MacroLines, DeleteRemovesPairsOrRefuses) {
    struct Case {
        std::string text;
        int row;
        O outcome;
        std::string after;
        int selected;
    };
    const std::string abab = "00\n1 A CODE:8204\n1 B CODE:8205\n2 A CODE:0204\n2 B CODE:0205\n";
    // In abab, rows 0 and 2 are the A pair and rows 1 and 3 the B pair, so a delete at any row
    // takes that row and its partner. The selected row after a delete comes from each case. A
    // repeat stop is removed on its own. A lone press or release, or a press whose release has
    // another code, is a ContentError and leaves the text and selection as they were. A row past
    // the end is NoRow.
    const Case cases[] = {
        {abab, 0, O::Done, "00\n1 B CODE:8205\n2 B CODE:0205\n", 0},
        {abab, 1, O::Done, "00\n1 A CODE:8204\n2 A CODE:0204\n", 0},
        {abab, 3, O::Done, "00\n1 A CODE:8204\n2 A CODE:0204\n", 1},
        {abab, 2, O::Done, "00\n1 B CODE:8205\n2 B CODE:0205\n", 0},
        {"00\n1 A CODE:8204\n0 5\n", 0, O::ContentError, "00\n1 A CODE:8204\n0 5\n", 0},
        {"00\n0 5\n2 A CODE:0204\n", 1, O::ContentError, "00\n0 5\n2 A CODE:0204\n", 1},
        {"00\n1 LeftKey CODE:00A1\n2 RightKey CODE:0022\n", 0, O::ContentError,
         "00\n1 LeftKey CODE:00A1\n2 RightKey CODE:0022\n", 0},
        {"00\n1 Ctrl CODE:8101\n0 5\n2 Ctrl CODE:0101\n", 0, O::Done, "00\n0 5\n", 0},
        {"00\n7 FD02\n0 5\n8 FC\n", 2, O::Done, "00\n7 FD02\n0 5\n", 1},
        {"00\n0 5\n", 3, O::NoRow, "00\n0 5\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " row " + std::to_string(c.row));
        MacroLines lines = Parse(c.text);
        const LineEditResult r = lines.Delete(c.row);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_EQ(lines.Text(Name), c.after);
    }
    MacroLines lone = Parse("00\n1 A CODE:8204\n");
    EXPECT_EQ(lone.Delete(0).MessageKey(), "Macro Content Error");
}

// The insert box's limits: a delay, move or repeat start needs a length below 253, a repeat end
// one below 255.
TEST(MacroLines, InsertFromTheBoxKeepsItsLimits) {
    struct Case {
        InsertChoice choice;
        std::size_t length;  // the macro's length before
        O outcome;
    };
    const Case cases[] = {
        {InsertChoice::DelayFront, 249, O::Done},    {InsertChoice::DelayBack, 253, O::TooLong},
        {InsertChoice::MoveFront, 249, O::Done},     {InsertChoice::MoveBack, 253, O::TooLong},
        {InsertChoice::RepeatStart, 249, O::Done},   {InsertChoice::RepeatStart, 253, O::TooLong},
        {InsertChoice::RepeatStop, 253, O::Done},    {InsertChoice::RepeatStop, 255, O::TooLong},
        {InsertChoice::KeyFront, 9, O::NotEditable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Pairs of 4 bytes, then one delay or a button press to reach the length.
        MacroLines lines = Pairs(static_cast<int>((c.length - 1) / 4));
        for (std::size_t n = lines.ByteLength(); n < c.length; ++n)
            lines.Append(MacroEvent::ButtonPress(kMacroButtonLeft));
        ASSERT_EQ(lines.ByteLength(), c.length);
        const MacroLines before = lines;
        // A key choice gives NotEditable even at 9 bytes. A success adds exactly one row and keeps
        // the macro within 256 bytes. A refusal leaves the macro equal to its copy.
        const LineEditResult r = lines.InsertFromBox(c.choice, 1, 20, MacroEvent::Move(-1, 2));
        EXPECT_EQ(r.outcome, c.outcome);
        if (r.ok()) {
            EXPECT_EQ(lines.Rows(), before.Rows() + 1);
            EXPECT_LE(lines.ByteLength(), 256u);
        } else {
            EXPECT_EQ(lines, before);
        }
    }
    MacroLines lines = Parse("00\n1 A CODE:8204\n2 A CODE:0204\n");
    // A Back choice inserts after the row and selects the new row, and a Front choice inserts at
    // the row. A move choice takes its event from the last argument, and a repeat stop after row 3
    // lands at row 4. A row of -1 is NoRow.
    EXPECT_EQ(lines.InsertFromBox(InsertChoice::DelayBack, 0, 40).selected, 1);
    EXPECT_EQ(lines.InsertFromBox(InsertChoice::MoveFront, 0, 0, MacroEvent::Move(-5, 5)).selected,
              0);
    EXPECT_EQ(lines.InsertFromBox(InsertChoice::RepeatStop, 3, 0).selected, 4);
    EXPECT_EQ(lines.Text(Name), "00\n3 04FB05\n1 A CODE:8204\n0 40\n2 A CODE:0204\n8 FC\n");
    EXPECT_EQ(lines.InsertFromBox(InsertChoice::DelayFront, -1, 40).outcome, O::NoRow);
}

TEST(MacroLines, EditReplacesOneRowWithinTheLimit) {
    MacroLines lines =
        Parse("00\n1 LeftKey CODE:00A1\n0 5\n2 A CODE:0204\n3 040101\n7 FD02\n8 FC\n");
    // A key edit keeps the row's own direction.
    EXPECT_TRUE(lines.Edit(0, MacroEvent::KeyRelease(0x05)).ok());
    EXPECT_TRUE(lines.Edit(2, MacroEvent::KeyPress(0x05)).ok());
    EXPECT_TRUE(lines.Edit(1, MacroEvent::Delay(70)).ok());
    EXPECT_TRUE(lines.Edit(3, MacroEvent::Move(-128, 127)).ok());
    EXPECT_TRUE(lines.Edit(4, MacroEvent::RepeatStart(254)).ok());
    // A repeat end cannot be edited, and a delay row refuses a key event.
    EXPECT_EQ(lines.Edit(5, MacroEvent::RepeatEnd()).outcome, O::NotEditable);
    EXPECT_EQ(lines.Edit(1, MacroEvent::KeyPress(0x04)).outcome, O::NotEditable);
    EXPECT_EQ(lines.Text(Name), "00\n1 B CODE:8205\n0 70\n2 B CODE:0205\n3 04807F\n7 FDFE\n8 FC\n");

    // A button press grows by one byte when it becomes a key press: refused at 256 bytes.
    MacroLines full = Pairs(63);  // 253 bytes
    full.Append(MacroEvent::ButtonPress(kMacroButtonLeft));
    full.Append(MacroEvent::ButtonPress(kMacroButtonLeft));
    full.Append(MacroEvent::ButtonPress(kMacroButtonLeft));  // 256 bytes
    const MacroLines before = full;
    // Row 126 is the first button press after the 126 pair rows. As a key press it would grow to
    // 257 bytes, so the edit is TooLong with message key Str103 and the macro stays as it was.
    const LineEditResult r = full.Edit(126, MacroEvent::KeyPress(0x04));
    EXPECT_EQ(r.outcome, O::TooLong);
    EXPECT_EQ(r.MessageKey(), "Str103");
    EXPECT_EQ(full, before);
    EXPECT_FALSE(full.InsertAt(0, MacroEvent::RepeatEnd()));
}

}  // namespace
}  // namespace tkmv
