#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_code.h"
#include "keys/menu_codes.h"

namespace tkmv {

// Looks up a text of the current language by key ("Str210"); empty when the language lacks the key.
using TextLookup = std::function<std::string(std::string_view key)>;

// A device macro in use: its start address in the device macro area and its name (UTF-8).
struct DeviceMacroName {
    std::uint16_t address = 0;
    std::string name;
};

// The ten gun-key codes of the fire-macro file; an unused entry is 00 00 00 00.
using FireMacroList = std::array<KeyCode, 10>;

// Size of the fire-macro file: ten 4-byte codes.
inline constexpr std::size_t kFireMacroFileSize = 40;

// Reads the fire-macro file; anything but exactly 40 bytes gives no list.
std::optional<FireMacroList> ParseFireMacroFile(std::span<const std::uint8_t> bytes);

// A built-in fire-macro preset (weapon preset 1..7).
struct FirePreset {
    int number;
    std::string_view textKey;
    int firstMacro;  // 0-based index of the first recoil macro
    int maxStages;   // the preset's code may name 1..maxStages consecutive macros
};

std::span<const FirePreset> FirePresets();

// A preset's code with its last byte (the gun-key mask) zero: 0B 17 02 00 for preset 7, keep-left-key
// set, two stages; nothing when the preset or the stage count is out of range.
std::optional<KeyCode> FirePresetCode(int preset, bool keepLeftKey, int stages);

// Text key of the preset whose code starts with the first three bytes of this one; empty when
// none does.
std::string_view FirePresetTextKey(const KeyCode& code);

// The live state CodeText compares codes with.
struct CodeTextContext {
    TextLookup text;
    // Repeat count and delay of rapid-fire keys 1..3 (the continuous flag is not compared).
    std::array<RapidFireSetting, 3> rapidFire = kDefaultRapidFire;
    // Set while the hold-to-continue flags are being updated: a rapid-fire match then reports no
    // continuous update.
    bool suppressContinuousUpdate = false;
    // The fire-macro file's codes when the file was found at start-up.
    std::optional<FireMacroList> fireMacroFile;
    bool devMemI2C = false;  // DevMemType is "I2C"
    // The device macro directory entries in use.
    std::vector<DeviceMacroName> deviceMacros;
};

// Rapid-fire key fireKey (1..3) is to show the continuous flag found in the code.
struct FireContinueUpdate {
    int fireKey = 0;
    bool continuous = false;
};

// The engineer colour choice of profile 0..2 is to select item 0..10 (10 = the fixed colour).
struct ProfileColorUpdate {
    int profile = 0;
    int item = 0;
};

struct CodeTextResult {
    std::string text;  // empty when the code is not recognised
    std::optional<FireContinueUpdate> fireContinue;
    std::optional<ProfileColorUpdate> profileColor;
};

// Display text of a key function code in the current language, with the settings the caller must
// update when the code names a rapid-fire key or a profile switch.
CodeTextResult CodeText(const KeyCode& code, const CodeTextContext& context);

// Text of a keyboard code (type 0x02) built from its modifiers and key usages, "Ctrl+Shift+B+C";
// empty when it names nothing.
std::string KeyboardCodeText(const KeyCode& code);

}  // namespace tkmv
