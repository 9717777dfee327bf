/*
 * Turns a four-byte key function code into the text a key list shows and, for rapid-fire and
 * profile-switch codes, an update for the matching option control. CodeText formats the code as
 * hex digits and tries a fixed chain of rules: exact codes, type-based families, then keyboard,
 * fire-macro and device-macro composites. Texts come from language keys through the context's text
 * callback, so without one every text is empty. Fire-preset codes are also built here and mapped
 * back to their presets, and a fire macro file is parsed into its list of codes.
 */
#include "keys/code_text.h"

#include <algorithm>

#include "keys/keyboard_keys.h"

namespace tkmv {
namespace {

// FirePresetCode finds a row by preset number minus one, so the rows must stay in number order
// 1..7.
constexpr std::array<FirePreset, 7> kFirePresets{{
    {1, "Str600", 0, 1},
    {2, "Str601", 1, 1},
    {3, "Str602", 2, 1},
    {4, "Str603", 3, 1},
    {5, "Str604", 4, 1},
    {6, "Str605", 5, 2},
    {7, "Str606", 7, 3},
}};

// Set in P1 when a preset keeps the left key; FirePresetTextKey tries codes both with and without
// it.
constexpr std::uint8_t kKeepLeftKeyBit = 0x10;

// Codes recognised exactly once the type is known not to be a profile switch.
struct ExactCode {
    std::string_view code;
    std::string_view textKey;
};
constexpr std::array<ExactCode, 21> kExactCodes{{
    {"0300CD00", "Str270"}, {"0300B700", "Str271"}, {"0300B600", "Str272"}, {"0300B500", "Str273"},
    {"0300E900", "Str274"}, {"0300EA00", "Str275"}, {"0300E200", "Str276"}, {"03022300", "Str280"},
    {"03022100", "Str281"}, {"03022400", "Str282"}, {"03022500", "Str283"}, {"03022600", "Str284"},
    {"03022700", "Str285"}, {"03022A00", "Str286"}, {"03019400", "Str290"}, {"03019200", "Str291"},
    {"03018A00", "Str292"}, {"02080700", "Str293"}, {"0A000000", "Str268"}, {"0A010000", "Str269"},
    {"0B8F0000", "Str266"},
}};

// Codes of the function families with no parameters, recognised before rapid fire.
constexpr std::array<ExactCode, 6> kFixedFunctionCodes{{
    {"0E000000", "Str261"},
    {"08000000", "Str262"},
    {"08010000", "Str263"},
    {"0C000000", "Str264"},
    {"1006A0FF", "Str265"},
    {"1070A0FF", "Str265"},
}};

constexpr std::array<ExactCode, 3> kPowerCodes{{
    {"04010000", "Str241"},
    {"04020000", "Str242"},
    {"04030000", "Str243"},
}};

constexpr int kFixedColorItem = 10;

std::string Lookup(const CodeTextContext& ctx, std::string_view key) {
    if (key.empty() || !ctx.text) return {};
    return ctx.text(key);
}

std::string_view FindExact(std::span<const ExactCode> table, std::string_view code) {
    for (const auto& e : table) {
        if (e.code == code) return e.textKey;
    }
    return {};
}

std::string FireMacroText(const KeyCode& code, const CodeTextContext& ctx) {
    // With a fire macro file loaded, codes are named by their position in it instead of by preset,
    // and a code missing from the file gets no text even when it matches a preset.
    if (ctx.fireMacroFile) {
        // The highest-numbered entry with the same first three bytes wins.
        for (int n = static_cast<int>(ctx.fireMacroFile->size()); n >= 1; --n) {
            const KeyCode& entry = (*ctx.fireMacroFile)[static_cast<std::size_t>(n - 1)];
            if (std::equal(entry.begin(), entry.begin() + 3, code.begin())) {
                return "Fire Macro" + std::to_string(n);
            }
        }
        return {};
    }
    return Lookup(ctx, FirePresetTextKey(code));
}

std::string DeviceMacroText(const KeyCode& code, const CodeTextContext& ctx) {
    if (!ctx.devMemI2C) return {};
    // Bytes 1 and 2 form a big-endian address: 0x01, 0x20 gives 0x0120, that is 288.
    const auto address = static_cast<std::uint16_t>(code[1] * 256 + code[2]);
    std::string name;
    for (const auto& m : ctx.deviceMacros) {
        if (m.address == address) name = m.name;  // the last of several matches wins
    }
    return name;
}

std::string CompositeText(const KeyCode& code, const CodeTextContext& ctx) {
    switch (code[0]) {
        case code_type::kKeyboard: {
            std::string result = KeyboardCodeText(code);
            // A keyboard code with no modifier bits and no usages falls back to the Str205 text.
            return result.empty() ? Lookup(ctx, "Str205") : result;
        }
        case code_type::kFireMacro:
            return FireMacroText(code, ctx);
        case code_type::kDeviceMacro:
            return DeviceMacroText(code, ctx);
        default:
            return {};
    }
}

void RapidFireText(const KeyCode& code, const CodeTextContext& ctx, CodeTextResult& result) {
    // The low nibble of P1 holds repeats minus one and bytes 2..3 a big-endian delay: P1 0x12 with
    // bytes 0x00, 0x64 gives repeat 3, delay 100. Only an exact match with one of the three
    // configured keys gets text.
    const int repeat = (code[1] & 0x0F) + 1;
    const int delay = code[2] * 256 + code[3];
    for (int k = 0; k < 3; ++k) {
        const auto& key = ctx.rapidFire[static_cast<std::size_t>(k)];
        if (key.repeat != repeat || key.delay != delay) continue;
        result.text = Lookup(ctx, "Str23" + std::to_string(k + 1));
        // The continuous flag is bit 7 of P1; the update names the matched key as 1..3.
        if (!ctx.suppressContinuousUpdate) {
            result.fireContinue = FireContinueUpdate{k + 1, (code[1] & 0x80) != 0};
        }
        return;
    }
}

void ProfileSwitchText(const KeyCode& code, const CodeTextContext& ctx, CodeTextResult& result) {
    if (code[1] == 0x00) {
        result.text = Lookup(ctx, "Str254");
        return;
    }
    // Bits 3..6 of P1 carry options the text ignores.
    const int target = code[1] & 0x87;
    // After masking, P1 0x81 and 0xB9 both give target 0x81, profile 1, text Str252; a target
    // outside 0x80..0x82 leaves the text empty.
    if (target < 0x80 || target > 0x82) return;
    const int profile = target - 0x80;
    result.text = Lookup(ctx, "Str25" + std::to_string(profile + 1));
    // The colour choice lists colours 1..10 and the fixed colour; nibbles 10..14 name no item, so
    // the choice is left as it is.
    const int nibble = code[2] >> 4;
    // The high nibble of byte 2 picks the colour item: 0x30 gives item 3, 0xF0 the fixed colour
    // item 10.
    if (nibble <= 9) {
        result.profileColor = ProfileColorUpdate{profile, nibble};
    } else if (nibble == 15) {
        result.profileColor = ProfileColorUpdate{profile, kFixedColorItem};
    }
}

}  // namespace

std::optional<FireMacroList> ParseFireMacroFile(std::span<const std::uint8_t> bytes) {
    // Any other size is refused; entry i is then the four bytes starting at byte 4i.
    if (bytes.size() != kFireMacroFileSize) return std::nullopt;
    FireMacroList list{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, list[i].begin());
    }
    return list;
}

std::span<const FirePreset> FirePresets() {
    return kFirePresets;
}

std::optional<KeyCode> FirePresetCode(int preset, bool keepLeftKey, int stages) {
    if (preset < 1 || preset > static_cast<int>(kFirePresets.size())) return std::nullopt;
    const FirePreset& p = kFirePresets[static_cast<std::size_t>(preset - 1)];
    // A preset or stage count out of range gives no code; P3 is always zero in a built code.
    if (stages < 1 || stages > p.maxStages) return std::nullopt;
    const auto p1 = static_cast<std::uint8_t>(p.firstMacro | (keepLeftKey ? kKeepLeftKeyBit : 0));
    return KeyCode{code_type::kFireMacro, p1, static_cast<std::uint8_t>(stages), 0x00};
}

std::string_view FirePresetTextKey(const KeyCode& code) {
    for (const auto& p : kFirePresets) {
        for (bool keep : {false, true}) {
            // Builds every code a preset can produce and compares only the first three bytes, so
            // P3 is ignored; the first preset that matches supplies the text key.
            for (int stages = 1; stages <= p.maxStages; ++stages) {
                const std::optional<KeyCode> c = FirePresetCode(p.number, keep, stages);
                if (c && std::equal(c->begin(), c->begin() + 3, code.begin())) return p.textKey;
            }
        }
    }
    return {};
}

std::string KeyboardCodeText(const KeyCode& code) {
    std::string text;
    auto append = [&text](std::string_view part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    static constexpr std::array<std::pair<std::uint8_t, std::string_view>, 4> kModifiers{{
        {0x01, "Ctrl"},
        {0x02, "Shift"},
        {0x04, "Alt"},
        {0x08, "Win"},
    }};
    // Modifiers come first in bit order, then each nonzero usage: a modifier byte 0x05 gives
    // "Ctrl+Alt" ahead of any key names.
    for (const auto& [bit, name] : kModifiers) {
        if (code[1] & bit) append(name);
    }
    if (code[2] != 0) append(UsageName(code[2]));
    if (code[3] != 0) append(UsageName(code[3]));
    return text;
}

CodeTextResult CodeText(const KeyCode& code, const CodeTextContext& ctx) {
    CodeTextResult result;
    // The fixed-code tables and the fire presets are keyed by the code's hex digits.
    const std::string text = FormatCode(code);
    const std::uint8_t type = code[0];
    const std::uint8_t b1 = code[1];

    // The first rule that matches wins; the order settles overlapping codes (1006A0FF is never a
    // device macro, 02080700 reads "Desktop" and not Win+D, 0B8F0000 is never a fire-macro entry).
    if (text == "00000000") {
        result.text = Lookup(ctx, "Str277");
    } else if (text == "01010000") {
        result.text = Lookup(ctx, "Str210");
    } else if (text == "01020000") {
        result.text = Lookup(ctx, "Str211");
    } else if (type == code_type::kMouseButton && (b1 == 0x04 || b1 == 0x08 || b1 == 0x10)) {
        result.text = Lookup(ctx, b1 == 0x04 ? "Str212" : b1 == 0x08 ? "Str213" : "Str214");
    } else if (type == code_type::kAiming) {
        result.text = Lookup(ctx, "Str260");
    } else if (auto key = FindExact(kFixedFunctionCodes, text); !key.empty()) {
        result.text = Lookup(ctx, key);
    } else if (type == code_type::kCpi && b1 <= 0x02) {
        result.text = Lookup(ctx, "Str22" + std::to_string(b1 + 1));
    } else if (type == code_type::kRapidFire) {
        // A rapid-fire code that matches no configured key ends with empty text; no later rule is
        // tried.
        RapidFireText(code, ctx, result);
    } else if (auto power = FindExact(kPowerCodes, text); !power.empty()) {
        result.text = Lookup(ctx, power);
    } else if (type != code_type::kProfileSwitch) {
        const auto key = FindExact(kExactCodes, text);
        result.text = key.empty() ? CompositeText(code, ctx) : Lookup(ctx, key);
    } else {
        ProfileSwitchText(code, ctx, result);
    }
    return result;
}

}  // namespace tkmv
