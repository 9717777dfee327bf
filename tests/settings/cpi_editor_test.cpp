/*
 * Drives CpiEditor against a simulated mouse from SessionRig to pin down how the CPI page reads
 * and writes its part of the configuration image. Each test builds a mouse image with CpiMouse and
 * wraps it in CpiRig, which connects and refreshes the editor. It then calls an editor method and
 * compares the reports sent to the mouse, the editor's CpiState view, the image and the mouse's
 * working bytes. Pure helpers for bar cells, the value table and field positions come first, then
 * display, value edits, level count, colours, the aiming key, later section writes and the
 * busy-reading guard.
 */
#include "settings/cpi_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::SessionRig;
using testing::WriteFieldReport;

// Offset of the steps byte, which holds the level count less one: the default CpiMouse's 3 shows
// four levels, and adding a fifth writes 4.
constexpr std::size_t kSteps = 0x2B;
// Offset of the current-level byte, a zero-based level index, so level 6 is written as 5.
constexpr std::size_t kCurrent = 0xA6;

// The CPI part of a mouse's image: steps byte, the eight nibbles, the current level, the light
// type and the aiming buttons (profile, slot, index).
struct CpiMouse {
    std::uint8_t steps = 3;
    // Value-table index of each level; the 15s leave levels 5 to 8 without a value, so levels 1 to
    // 4 read 200, 600, 1000 and 600.
    std::array<std::uint8_t, 8> nibbles{0, 2, 4, 2, 15, 15, 15, 15};
    std::uint8_t current = 0;
    std::uint8_t ledMode = 0;  // RGB
    // Each entry is the profile, slot and value index of one aiming button to plant.
    std::vector<std::array<int, 3>> aims;

    // Starts from default image 1 and overlays only the CPI fields, so every other byte the editor
    // reads stays at its default; checksums are stored last, once every byte they cover has its
    // final value.
    std::vector<std::uint8_t> Bytes() const {
        ImageBytes bytes{};
        EXPECT_TRUE(LoadDefaultImage(1, bytes).ok());
        ConfigImage img;
        std::copy(bytes.begin(), bytes.end(), img.Bytes().begin());
        img.SetCPISteps(steps);
        for (int n = 1; n <= 8; ++n) img.SetCpiLevelIndex(n, nibbles[n - 1]);
        for (int n = 1; n <= 8; ++n) {
            // Level n gets colour (n, 10n, 20n), so level 6 reads back as {6, 60, 120}.
            img.SetCpiColour(n, {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(10 * n),
                                 static_cast<std::uint8_t>(20 * n)});
        }
        img.SetCurrentCPI(current);
        img.SetLEDMode(ledMode);
        // Clears every slot code in profiles 1 to 3 that starts with 0x05, so only the buttons
        // listed in aims act as aiming buttons.
        for (int p = 1; p <= 3; ++p) {
            for (int s = 1; s <= 12; ++s) {
                if (img.SlotCode(p, s)[0] == 0x05) img.SetSlotCode(p, s, {0, 0, 0, 0});
            }
        }
        for (const auto& [p, s, index] : aims) {
            // An aiming button's code is 0x05 followed by its value index.
            img.SetSlotCode(p, s, {0x05, static_cast<std::uint8_t>(index), 0, 0});
        }
        for (Section s : kAllSections) img.StoreSectionChecksum(s);
        return {img.Bytes().begin(), img.Bytes().end()};
    }
};

// Text source for the editor. Str105 is the prompt used when no aiming button exists, and the
// six-character keys Str300 to Str311 caption indexes 0 to 11 with their values; any other key, or
// an index of 12 or more, gives empty text.
std::string Texts(std::string_view key) {
    if (key == "Str105") return "Please select a AIM Key";
    if (key.size() == 6 && key.substr(0, 4) == "Str3") {
        const int i = std::stoi(std::string(key.substr(4)));
        return i < 12 ? std::to_string(CpiValueOfIndex(static_cast<std::uint8_t>(i))) : "";
    }
    return {};
}

// rig is declared before editor so it is built first, since the editor's arguments take its image
// and transfer and the busy check reads its link.
struct CpiRig {
    SessionRig rig;
    CpiEditor editor;

    explicit CpiRig(const CpiMouse& mouse = {})
        : rig(mouse.Bytes()),
          editor(rig.image(), rig.transfer(),
                 {Texts, [this] { return rig.session.Link().BusyReading(); }}) {
        // Connect comes before Refresh, so the first view is built once the session has connected.
        rig.Connect();
        editor.Refresh();
    }
    // Reports sent to the mouse so far, as hex strings in sending order.
    std::vector<std::string> Sets() const { return rig.Sets(); }
};

// ---- Pure parts ----

TEST(CpiBars, CellsLitByStyle) {
    struct Case {
        int selected;
        bool lever;
        std::vector<int> lit;
    };
    // Cells run 1 to 12. As a bar, every cell up to the selected one lights, so 5 lights cells 1
    // to 5; as a lever only cell 5 lights; a selection of 0 lights nothing in either style.
    const Case cases[] = {
        {1, false, {1}},  // progress bar: cell 1 lights only the first cell
        {12, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {5, false, {1, 2, 3, 4, 5}},
        {5, true, {5}},  // lever: only the chosen cell
        {0, true, {}},   // a value without a cell lights none
        {0, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> lit;
        for (int cell = 1; cell <= 12; ++cell) {
            if (CpiCellLit(cell, c.selected, c.lever)) lit.push_back(cell);
        }
        EXPECT_EQ(lit, c.lit) << c.selected << (c.lever ? " lever" : " bar");
    }
}

TEST(CpiBars, ValueTableAndLevelPlaces) {
    // The value table has twelve entries, 200 at index 0 through 6400 at index 11; a value not in
    // it, such as 700, has no index.
    EXPECT_EQ(CpiIndexOfValue(200), 0);
    EXPECT_EQ(CpiIndexOfValue(6400), 11);
    EXPECT_EQ(CpiIndexOfValue(700), std::nullopt);
    // Two levels share each byte from 0x2C, the odd level in the low nibble: level n sits at 0x2C
    // + (n - 1) / 2, so level 3 is the low nibble of 0x2D and level 4 its high nibble.
    EXPECT_EQ(CpiLevelField(3).offset, 0x2Du);
    EXPECT_EQ(CpiLevelField(3).low, 0);
    EXPECT_EQ(CpiLevelField(4).low, 4);
    // Colours take three bytes per level from 0x57, so level 8 starts at 0x57 + 7 * 3 = 0x6C.
    EXPECT_EQ(CpiColourOffset(1), 0x57u);
    EXPECT_EQ(CpiColourOffset(8), 0x6Cu);
}

// ---- Showing the image ----

TEST(CpiEditorTest, ShowsTheImage) {
    CpiMouse m;
    // Level 3's nibble 12 is past the last index 11, and levels 5 to 8 hold 15.
    m.nibbles = {0, 11, 12, 3, 15, 15, 15, 15};
    m.current = 2;
    // One aiming button in profile 2, slot 5, at index 8; its cell is the index plus one, 9.
    m.aims = {{2, 5, 8}};
    CpiRig r(m);
    const CpiState& v = r.editor.View();
    // The count is the steps byte 3 plus one.
    EXPECT_EQ(v.count, 4);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(v.levels[n - 1].active, n <= 4) << n;
    EXPECT_EQ(v.levels[0].cell, 1);
    EXPECT_EQ(v.levels[0].caption, "200");
    EXPECT_EQ(v.levels[1].cell, 12);
    EXPECT_EQ(v.levels[1].caption, "6400");
    EXPECT_EQ(v.levels[2].cell, 0);  // 12 names no value
    EXPECT_EQ(v.levels[2].caption, "");
    // valueIndex is -1 whenever the nibble is not a table index, whether 12 here or the unused 15
    // of level 5.
    EXPECT_EQ(v.levels[2].valueIndex, -1);
    EXPECT_EQ(v.levels[3].valueIndex, 3);
    EXPECT_EQ(v.levels[4].valueIndex, -1);
    EXPECT_EQ(v.levels[5].colour, (Colour{6, 60, 120}));
    EXPECT_EQ(v.current, 2);
    EXPECT_EQ(v.aimCell, 9);
    EXPECT_EQ(v.aimCaption, "2400");
    // The default LED mode 0 shows the colour swatches.
    EXPECT_TRUE(v.swatchesShown);
    // A language change keeps a level that never showed a value without a caption.
    r.editor.Retranslate();
    EXPECT_EQ(v.levels[4].caption, "");
    EXPECT_EQ(v.levels[3].caption, "800");
}

TEST(CpiEditorTest, RefreshEdgeCases) {
    struct Case {
        const char* what;
        std::uint8_t steps, nibble5, current, ledMode;
        int count, cell5, current5;  // count shown, level 5's cell, marked level index
        bool swatches;
    };
    // Level 5 first showed index 6 (cell 7) from an image with 8 levels at index 6.
    const Case cases[] = {
        {"an unused level keeps its bar", 7, 15, 4, 0, 8, 7, 4, true},
        {"a value without a cell", 7, 13, 4, 0, 8, 0, 4, true},
        {"a current level above 7 marks none", 7, 2, 9, 0, 8, 3, -1, true},
        {"a steps byte above 7 keeps the count", 0x20, 2, 1, 0, 8, 3, 1, true},
        {"Sync light hides the swatches", 2, 2, 1, 1, 3, 3, 1, false},
    };
    // Each case first shows eight levels, all at index 6. It then changes the image directly
    // without sending anything and refreshes, so the view shows which earlier values a second
    // Refresh keeps.
    for (const Case& c : cases) {
        CpiMouse first;
        first.steps = 7;
        first.nibbles = {6, 6, 6, 6, 6, 6, 6, 6};
        CpiRig r(first);
        ConfigImage& img = r.rig.image();
        // Steps 7 gives 8 levels and 2 gives 3, while 0x20 is above 7 and leaves the earlier count
        // of 8.
        img.SetCPISteps(c.steps);
        // Nibble 15 leaves level 5's bar at its earlier cell 7, 13 clears it to cell 0, and 2
        // moves it to cell 3.
        img.SetCpiLevelIndex(5, c.nibble5);
        // A current byte of 9 is above 7 and marks no level, shown as -1.
        img.SetCurrentCPI(c.current);
        // LED mode 1 is the Sync light, which hides the swatches.
        img.SetLEDMode(c.ledMode);
        r.editor.Refresh();
        const CpiState& v = r.editor.View();
        EXPECT_EQ(v.count, c.count) << c.what;
        EXPECT_EQ(v.levels[4].cell, c.cell5) << c.what;
        EXPECT_EQ(v.current, c.current5) << c.what;
        EXPECT_EQ(v.swatchesShown, c.swatches) << c.what;
    }
}

// ---- Value edits and the current-level refresh ----

TEST(CpiEditorTest, AValueEditWritesThePairAndReappliesTheCurrentLevel) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, 8> nibbles;
        std::uint8_t current;
        int level, index;
        std::vector<std::string> sets;
    };
    // The odd level takes the low nibble of the shared byte. Level 3 to index 8 beside level 4's 2
    // writes 0x28 to 0x2D, or 0xF8 beside a kept 15. Level 2 to 5 beside level 1's 0 writes 0x50
    // to 0x2C, and level 1 to 11 beside level 2's 1 writes 0x1B.
    const Case cases[] = {
        {"level 3 to cell 9 beside level 4 at index 2, current level 1",
         {0, 1, 4, 2, 15, 15, 15, 15},
         0,
         3,
         8,
         {"40 05 00 2D 28 00 00 01", "40 05 00 A6 01 00 00 01", "40 05 00 A6 00 00 00 01"}},
        {"current level index 3",
         {0, 1, 4, 2, 15, 15, 15, 15},
         3,
         2,
         5,
         {"40 05 00 2C 50 00 00 01", "40 05 00 A6 02 00 00 01", "40 05 00 A6 03 00 00 01"}},
        {"a partner without a value keeps its own nibble",
         {0, 1, 4, 15, 15, 15, 15, 15},
         0,
         3,
         8,
         {"40 05 00 2D F8 00 00 01", "40 05 00 A6 01 00 00 01", "40 05 00 A6 00 00 00 01"}},
        {"no valid current level: only the pair byte",
         {0, 1, 4, 2, 15, 15, 15, 15},
         0xFF,
         1,
         11,
         {"40 05 00 2C 1B 00 00 01"}},
    };
    // After the pair byte, the expected reports write the current-level byte twice: first another
    // level (1 when the current is 0, the one below for 3), then the current one again. A current
    // byte of 0xFF sends only the pair byte.
    for (const Case& c : cases) {
        CpiMouse m;
        m.nibbles = c.nibbles;
        m.current = c.current;
        CpiRig r(m);
        const CpiResult res = r.editor.SetLevelValue(c.level, c.index);
        EXPECT_TRUE(res.ok() && res.sent) << c.what;
        EXPECT_THAT(r.Sets(), ElementsAreArray(c.sets)) << c.what;
        // The image holds what the mouse holds.
        const BitField f = CpiLevelField(c.level);
        EXPECT_EQ(r.rig.image().Byte(f.offset), r.rig.mouse.Working()[f.offset]) << c.what;
        // Re-applying the current level leaves the image's current byte as it was, 0xFF included.
        EXPECT_EQ(r.rig.image().CurrentCPI(), c.current) << c.what;
        // The edited level's cell is its new index plus one, so index 8 lights cell 9.
        EXPECT_EQ(r.editor.View().levels[c.level - 1].cell, c.index + 1) << c.what;
    }
}

TEST(CpiEditorTest, AListenerLevelChangeIsTheLevelTheValueEditKeeps) {
    CpiMouse m;
    m.steps = 7;
    m.nibbles = {0, 1, 2, 3, 4, 5, 6, 7};
    CpiRig r(m);
    // The mouse's own button moved it to level 6; the listener told the session.
    r.rig.session.CpiLevelChanged(5);
    // Showing only marks the level in the view; the edit below re-applies index 5, the level
    // CpiLevelChanged reported.
    r.editor.ShowCurrentLevel(5);
    EXPECT_EQ(r.editor.View().current, 5);
    EXPECT_THAT(r.Sets(), IsEmpty());  // showing writes nothing
    r.editor.SetLevelValue(2, 9);
    // Level 2 at index 9 beside level 1's 0 gives 0x90 at 0x2C, then index 4 and the current 5 go
    // to the current-level byte.
    EXPECT_THAT(r.Sets(), ElementsAre("40 05 00 2C 90 00 00 01", "40 05 00 A6 04 00 00 01",
                                      "40 05 00 A6 05 00 00 01"));
    EXPECT_EQ(r.rig.mouse.Working()[kCurrent], 5);
    // A level the mouse could not report marks none and keeps the level the edits use.
    r.editor.ShowCurrentLevel(0xFF);
    EXPECT_EQ(r.editor.View().current, -1);
    EXPECT_EQ(r.rig.image().CurrentCPI(), 5);
}

TEST(CpiEditorTest, UnusedLevelsAndBadIndexesSendNothing) {
    // Four levels, so level 5 and colour level 6 are unused, and index 12 is past the table's last
    // index 11.
    CpiRig r;  // four levels
    EXPECT_EQ(r.editor.SetLevelValue(5, 1).outcome, CpiResult::Outcome::Ignored);
    EXPECT_EQ(r.editor.SetLevelValue(1, 12).outcome, CpiResult::Outcome::Ignored);
    EXPECT_EQ(r.editor.SetCurrentLevel(5).outcome, CpiResult::Outcome::Ignored);
    EXPECT_EQ(r.editor.SetColour(6, {1, 2, 3}).outcome, CpiResult::Outcome::Ignored);
    EXPECT_THAT(r.Sets(), IsEmpty());
}

// ---- Level count and current level ----

TEST(CpiEditorTest, LevelLabelClicks) {
    // Four levels at 200, 600, 1000, 600 unless a case says otherwise; what the page shows as
    // current is the level the mouse holds as current.
    struct Case {
        const char* what;
        // Steps byte of the starting image, one less than its level count.
        std::uint8_t steps;
        // Level number of the clicked label.
        int label;
        std::vector<std::string> sets;
        // Level count and zero-based current level expected afterwards in the view, the image and
        // the mouse.
        int count, marked;
        // Current-level byte of the starting image.
        std::uint8_t current = 0;
        std::array<std::uint8_t, 8> nibbles{0, 2, 4, 2, 15, 15, 15, 15};
    };
    // In these cases the label just past the last level adds a level, and the last level's label
    // removes it unless it is the only one. Any other label re-sends the unchanged count. Whenever
    // anything is sent, the steps byte goes out twice, and a removed current level first moves the
    // current byte to the new last level.
    const Case cases[] = {
        {"the only level: nothing", 0, 1, {}, 1, 0},
        {"label 6 with four levels: no level added, the count twice",
         3,
         6,
         {WriteFieldReport(kSteps, 3), WriteFieldReport(kSteps, 3)},
         4,
         0},
        {"label 5 adds level 5 with the value one step above level 4's (800)",
         3,
         5,
         {WriteFieldReport(0x2E, 0xF3), WriteFieldReport(kSteps, 4), WriteFieldReport(kSteps, 4)},
         5,
         0},
        {"an added level that holds a value keeps it",
         3,
         5,
         {WriteFieldReport(kSteps, 4), WriteFieldReport(kSteps, 4)},
         5,
         0,
         0,
         {0, 2, 4, 2, 6, 15, 15, 15}},
        {"above 6400 there is no step: the new level takes 6400 too",
         3,
         5,
         {WriteFieldReport(0x2E, 0xFB), WriteFieldReport(kSteps, 4), WriteFieldReport(kSteps, 4)},
         5,
         0,
         0,
         {0, 2, 4, 11, 15, 15, 15, 15}},
        {"label 4 with four levels removes it",
         3,
         4,
         {WriteFieldReport(kSteps, 2), WriteFieldReport(kSteps, 2)},
         3,
         0},
        {"removing the current level makes the last remaining one current",
         3,
         4,
         {WriteFieldReport(kCurrent, 2), WriteFieldReport(kSteps, 2),
          WriteFieldReport(kSteps, 2)},
         3,
         2,
         3},
        {"a middle level: the count again, the current level stays",
         3,
         2,
         {WriteFieldReport(kSteps, 3), WriteFieldReport(kSteps, 3)},
         4,
         2,
         2},
    };
    for (const Case& c : cases) {
        CpiMouse m;
        m.steps = c.steps;
        m.current = c.current;
        m.nibbles = c.nibbles;
        CpiRig r(m);
        // An added level 5 after level 4's index 2 takes index 3 in the low nibble of 0x2E beside
        // level 6's 15, giving 0xF3; after index 11 there is no next step, giving 0xFB.
        r.editor.ClickLevelLabel(c.label);
        EXPECT_THAT(r.Sets(), ElementsAreArray(c.sets)) << c.what;
        EXPECT_EQ(r.editor.View().count, c.count) << c.what;
        EXPECT_EQ(r.editor.View().current, c.marked) << c.what;
        // The window shows what the mouse holds: its current level and a value for every level
        // in use.
        EXPECT_EQ(r.rig.mouse.Working()[kCurrent], c.marked) << c.what;
        EXPECT_EQ(r.rig.image().CurrentCPI(), c.marked) << c.what;
        // Every level still in use must hold a table index, so its cell and caption follow from
        // it.
        for (int n = 1; n <= c.count; ++n) {
            const CpiLevelState& l = r.editor.View().levels[static_cast<std::size_t>(n - 1)];
            const std::uint8_t held = r.rig.image().CpiLevelIndex(n);
            EXPECT_LT(held, 12) << c.what << ", level " << n;
            EXPECT_EQ(l.valueIndex, held) << c.what << ", level " << n;
            EXPECT_EQ(l.cell, held + 1) << c.what << ", level " << n;
            EXPECT_EQ(l.caption, std::to_string(CpiValueOfIndex(held))) << c.what << ", level "
                                                                         << n;
        }
    }
}

TEST(CpiEditorTest, CountAndCurrentLevel) {
    CpiRig r;
    // Levels 5 and 6 go in one write to 0x2E, level 6's index 4 in the high nibble and level 5's 3
    // in the low, giving 0x43; the count 6 is written as steps 5.
    r.editor.SetLevelCount(6);
    // Level 6 is written as current-level index 5.
    r.editor.SetCurrentLevel(6);
    // Levels 5 and 6 had no value: 800 and 1000, one step above the level before each.
    EXPECT_THAT(r.Sets(), ElementsAre(WriteFieldReport(0x2E, 0x43), WriteFieldReport(kSteps, 5),
                                      WriteFieldReport(kCurrent, 5)));
    EXPECT_EQ(r.rig.mouse.Working()[kCurrent], 5);
    EXPECT_EQ(r.editor.View().current, 5);
    EXPECT_EQ(r.editor.View().levels[5].caption, "1000");
}

TEST(CpiEditorTest, ACountBelowTheCurrentLevelMakesTheLastLevelCurrent) {
    struct Case {
        int count;
        std::vector<std::string> sets;
        int current;
    };
    // Level 3 is current (index 2). A count of 2 leaves it out of use, so index 1 is made current
    // before steps 1 is sent; a count of 3 keeps it and only steps 2 goes out.
    const Case cases[] = {
        {2, {WriteFieldReport(kCurrent, 1), WriteFieldReport(kSteps, 1)}, 1},
        {3, {WriteFieldReport(kSteps, 2)}, 2},  // the current level is still in use
    };
    for (const Case& c : cases) {
        CpiMouse m;
        m.current = 2;
        CpiRig r(m);
        r.editor.SetLevelCount(c.count);
        EXPECT_THAT(r.Sets(), ElementsAreArray(c.sets)) << c.count;
        EXPECT_EQ(r.editor.View().current, c.current) << c.count;
        EXPECT_EQ(r.rig.mouse.Working()[kCurrent], c.current) << c.count;
    }
}

// ---- Colours ----

TEST(CpiEditorTest, ColourEdits) {
    struct Case {
        const char* text;
        std::vector<std::string> sets;
        std::string shown;
    };
    // Level 2's green is at 0x5B. Text above 255 is clamped and the clamped text handed back for
    // display. An in-range number is sent with no replacement text, and empty, non-numeric or
    // negative text sends nothing.
    const Case cases[] = {
        {"300", {WriteFieldReport(0x5B, 255)}, "255"},  // level 2 green
        {"7", {WriteFieldReport(0x5B, 7)}, ""},        {"", {}, ""}, {"1a", {}, ""}, {"-3", {}, ""},
    };
    for (const Case& c : cases) {
        CpiRig r;
        const CpiResult res = r.editor.SetColourText(2, 1, c.text);
        EXPECT_THAT(r.Sets(), ElementsAreArray(c.sets)) << '"' << c.text << '"';
        EXPECT_EQ(res.shownText, c.shown) << '"' << c.text << '"';
        if (!c.sets.empty()) {
            // The view's green follows the image byte after a write.
            EXPECT_EQ(r.editor.View().levels[1].colour.g, r.rig.image().Byte(0x5B));
        }
    }
}

TEST(CpiEditorTest, TheColourDialogWritesEachChannelThenAllThree) {
    CpiRig r;
    // Level 3's channels are 0x5D to 0x5F; each is written alone, then one report carries all
    // three.
    r.editor.SetColour(3, {0x11, 0x22, 0x33});
    EXPECT_THAT(r.Sets(), ElementsAre(WriteFieldReport(0x5D, 0x11), WriteFieldReport(0x5E, 0x22),
                                      WriteFieldReport(0x5F, 0x33), "40 05 00 5D 11 22 33 03"));
    EXPECT_EQ(r.rig.image().CpiColour(3), (Colour{0x11, 0x22, 0x33}));
    EXPECT_EQ(r.editor.View().levels[2].colour, (Colour{0x11, 0x22, 0x33}));
}

// ---- Aiming key ----

TEST(CpiEditorTest, TheAimValueRewritesEveryAimingButton) {
    CpiMouse m;
    // Two aiming buttons in different profiles, both at index 2.
    m.aims = {{1, 4, 2}, {3, 7, 2}};
    CpiRig r(m);
    // The second argument picks which refusal text is used when no aiming button exists, as the
    // next test shows.
    const CpiResult res = r.editor.SetAimValue(6, false);
    EXPECT_TRUE(res.ok() && res.sent);
    const auto e = r.rig.mouse.Eeprom();
    // Both planted slots now hold 0x05 with index 6 in the stored EEPROM bytes.
    for (const auto& [p, s] : {std::pair{1, 4}, std::pair{3, 7}}) {
        const std::size_t o = SlotOffset(p, s);
        EXPECT_THAT((std::vector<int>{e[o], e[o + 1], e[o + 2], e[o + 3]}),
                    ElementsAre(5, 6, 0, 0));
    }
    const auto sets = r.Sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), "40 07 00 C0 00 93 00 00");  // the three profiles stored
    // Index 6 is captioned 1600.
    EXPECT_EQ(r.editor.View().aimCaption, "1600");
}

TEST(CpiEditorTest, TheAimValueWithoutAnAimingButtonTellsWhy) {
    struct Case {
        bool fromCombo;
        const char* message;
    };
    // The default mouse has no aiming button, since Bytes clears every 0x05 slot and plants none;
    // the refusal sends nothing and leaves the aim display at index 0, cell 1 and 200.
    for (const Case c : {Case{false, "Please select a AIM Key"},
                         Case{true, "Please select a AIM Key in Profile1 to Profile3!"}}) {
        CpiRig r;
        const CpiResult res = r.editor.SetAimValue(4, c.fromCombo);
        EXPECT_EQ(res.outcome, CpiResult::Outcome::Refused);
        EXPECT_EQ(res.message, c.message);
        EXPECT_THAT(r.Sets(), IsEmpty());
        EXPECT_EQ(r.editor.View().aimCell, 1);
        EXPECT_EQ(r.editor.View().aimCaption, "200");
    }
}

// ---- Later section writes ----

TEST(CpiEditorTest, EditsSurviveALaterVendorSectionWrite) {
    // The edits come first, then the whole vendor section is written from the image; the working
    // bytes must still show each edit.
    CpiRig r;
    r.editor.SetLevelValue(2, 10);
    r.editor.SetColourText(1, 0, "99");
    r.editor.SetLevelCount(5);
    r.rig.transfer().WriteVendorSection();
    const auto w = r.rig.mouse.Working();
    // Level 2 is the high nibble of 0x2C, now holding index 10.
    EXPECT_EQ(w[0x2C] >> 4, 10);
    // Level 1's red is the first colour byte, 0x57.
    EXPECT_EQ(w[0x57], 99);
    // Five levels are stored as steps 4.
    EXPECT_EQ(w[kSteps], 4);
}

TEST(CpiEditorTest, NothingIsSentWhileTheImageIsShown) {
    CpiRig r;
    // While the link reports it is reading, every edit returns Ignored and sends nothing.
    r.rig.session.Link().SetBusyReading(true);
    EXPECT_EQ(r.editor.SetLevelValue(1, 3).outcome, CpiResult::Outcome::Ignored);
    EXPECT_EQ(r.editor.ClickLevelLabel(5).outcome, CpiResult::Outcome::Ignored);
    EXPECT_EQ(r.editor.SetColourText(1, 0, "5").outcome, CpiResult::Outcome::Ignored);
    r.rig.session.Link().SetBusyReading(false);
    EXPECT_THAT(r.Sets(), IsEmpty());
    // Level 1 still holds index 0, so the ignored edit left the image unchanged too.
    EXPECT_EQ(r.rig.image().CpiLevelIndex(1), 0);
}

}  // namespace
}  // namespace tkmv
