#pragma once

// The CPI levels of the advanced page and of the engineer page's CPI controls: up to eight
// levels, each with a value from the CPI table and a colour, the number of levels in use, the
// current level and the aiming key's value. Which bytes an edit changes, which writes send them
// and what both pages show afterwards live here; the views and tkmvctl only move values in and
// out.
//
// Every byte sent is stored in the in-memory image first, so the image always holds what the
// mouse holds: a level's byte is composed from the image (the partner level keeps its own
// nibble), and the current level the mouse is told to re-apply is the image's, which the status
// listener keeps up to date when the mouse's own buttons change it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "image/image.h"
#include "image/settings_writer.h"

namespace tkmv {

// Number of values in the CPI table (index 0..11 = 200..6400).
inline constexpr int kCpiValueCount = 12;
// A level nibble that marks an unused level.
inline constexpr std::uint8_t kCpiUnusedIndex = 15;

// The table index of a CPI value (200 -> 0 ... 6400 -> 11), or nothing for another value.
std::optional<int> CpiIndexOfValue(long cpi);

// Whether cell `cell` (1..12) of a value bar is lit when cell `selected` (0: none) is chosen: in
// lever style only the chosen cell, in progress-bar style every cell up to it.
bool CpiCellLit(int cell, int selected, bool leverStyle);

// What one level row shows.
struct CpiLevelState {
    bool active = true;   // levels 1..count: drawn in the active colour, cells usable
    int cell = 1;         // the chosen bar cell 1..12; 0 for a value without a cell
    std::string caption;  // the value's text ("800"); empty for a value without a text
    int valueIndex = -1;  // the engineer value combo's item 0..11; -1 for none
    Colour colour;        // the swatch and the three colour edits
};

// What the two pages show (rebuilt from the image after every read, switch and reset).
struct CpiState {
    int count = 8;  // levels in use, 1..8
    std::array<CpiLevelState, kCpiLevelCount> levels{};
    int current = 0;            // the marked level's index 0..7; -1 marks none
    int aimCell = 1;            // aiming-key bar cell 1..12
    std::string aimCaption;     // its value's text
    bool swatchesShown = true;  // colour swatches: RGB and NT light types only
};

struct CpiResult {
    enum class Outcome {
        Done,     // stored in the image and sent (when a mouse takes it)
        Refused,  // a rule refused it: nothing stored, nothing sent; `message` for the user
        Ignored,  // nothing to do (busy, an empty or non-numeric text, an unused level)
    };
    Outcome outcome = Outcome::Done;
    std::string message;
    bool sent = true;           // every write was taken
    std::string shownText;      // the text the edit shows now, when the edit changed it ("255")
    bool codesChanged = false;  // button codes changed: the key page's labels show them too
    bool ok() const { return outcome == Outcome::Done; }
};

struct CpiEditorContext {
    // Language texts ("Str300" .. "Str311" for the values, "Str105" for the aiming message).
    std::function<std::string(std::string_view)> text;
    // BusyReading: the image is being shown; edits change and send nothing.
    std::function<bool()> busyReading;
};

class CpiEditor {
  public:
    CpiEditor(ConfigImage& image, SettingsWriter& writer, CpiEditorContext context);

    // Shows the image: the level count, each level's value (a level without a value keeps the
    // bar and caption it showed), colours, the current level and the aiming value.
    void Refresh();
    const CpiState& View() const { return view_; }
    // The language changed: the captions take its value texts.
    void Retranslate();
    // The text of table index 0..11; empty for another index.
    std::string ValueText(int index) const;

    // The mouse reported its current level (0xFF when it could not be read): only the marker
    // follows, nothing is written. A level outside 0..7 marks none.
    void ShowCurrentLevel(std::uint8_t level);

    // Level 1..8 takes table index 0..11 (a bar cell, or the engineer's value combo): the level's
    // byte, then the current level is written again so that the mouse applies the new value.
    CpiResult SetLevelValue(int level, int index);
    // The engineer's level count 1..8. A level that comes into use without a value (its nibble
    // names no table value) first gets the value one table step above the level before it
    // (6400 stays 6400), written; when the count drops below the current level, the last
    // remaining level becomes current and is written; then the count is written. The marked
    // level is always the mouse's current one.
    CpiResult SetLevelCount(int count);
    // A click on level label 1..8: the first unused level is added, the last used one removed
    // (never the only one), as SetLevelCount does; the count is written once more. Any other
    // used or unused label only writes the count again (twice).
    CpiResult ClickLevelLabel(int level);
    // Level 1..count becomes the current level.
    CpiResult SetCurrentLevel(int level);
    // A colour edit's text for channel 0..2 (red, green, blue) of level 1..count: decimal, above
    // 255 it becomes "255"; an empty or non-numeric text sends nothing.
    CpiResult SetColourText(int level, int channel, std::string_view text);
    // The colour dialog's choice: each channel's one-byte write as its edit does, then the three
    // bytes together.
    CpiResult SetColour(int level, Colour colour);
    // The aiming key's value, table index 0..11, rewritten into every aiming-key button of the
    // three profiles. `fromCombo`: the engineer combo (its own message when no button is found).
    CpiResult SetAimValue(int index, bool fromCombo);

  private:
    bool Busy() const;
    bool InUse(int level) const { return level >= 1 && level <= view_.count; }
    void ShowCount(int count);
    // The count `count` into the mouse: values for levels coming into use, the current level
    // moved into range, then the steps byte.
    bool WriteCount(int count);
    void ShowLevelValue(int level, std::uint8_t index);
    void ShowAim(int index);
    // The aiming index the profiles' buttons hold (the first found), or nothing.
    std::optional<int> AimOfImage() const;
    // Writes 0xA6 with a neighbouring level and then with the current one.
    bool RefreshCurrentLevel();
    CpiResult Write(bool ok);

    ConfigImage& image_;
    SettingsWriter& writer_;
    CpiEditorContext context_;
    CpiState view_;
};

}  // namespace tkmv
