/*
 * Turns the text a key label shows back into the key function it names. FunctionOfText first tries
 * the text exactly as spelled, through FunctionOfExactText. Failing that, it looks for the same
 * text without regard to case among menu entries, key combinations and device macros. It then
 * hands the spelling it found back to FunctionOfExactText, so both passes resolve through the same
 * order. KeyboardCodeOfText builds keyboard codes from "+"-joined modifier and usage names, and
 * FunctionNames gathers the texts these lookups can match.
 */
#include "keys/function_text.h"

#include <array>
#include <utility>
#include <vector>

#include "image/image.h"
#include "keys/keyboard_keys.h"
#include "keys/menu_codes.h"
#include "resources/names.h"

namespace tkmv {
namespace {

// Modifier names with the bit each sets in P1 of a keyboard code; "Ctrl+Alt" gives P1 0x05.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kModifiers{{
    {"Ctrl", 0x01},
    {"Shift", 0x02},
    {"Alt", 0x04},
    {"Win", 0x08},
}};

// Splits at every "+" and keeps empty parts: "Ctrl++A" gives "Ctrl", "", "A", and a trailing "+"
// gives an empty last part, which KeyboardCodeOfText rejects.
std::vector<std::string_view> SplitAtPlus(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = text.find('+', start);
        parts.push_back(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
        if (plus == std::string_view::npos) return parts;
        start = plus + 1;
    }
}

// The lowest usage that reads `name`; 0 when none does.
std::uint8_t UsageOfName(std::string_view name) {
    // Scans every usage from 1 up, so usage 0 is never a match and 0 can stand for no name.
    for (int usage = 1; usage <= 0xFF; ++usage) {
        if (UsageName(static_cast<std::uint8_t>(usage)) == name) {
            return static_cast<std::uint8_t>(usage);
        }
    }
    return 0;
}

}  // namespace

std::optional<KeyCode> KeyboardCodeOfText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // P1 collects the modifier bits, P2 and P3 the first and second key usage.
    KeyCode code{code_type::kKeyboard, 0x00, 0x00, 0x00};
    int keys = 0;
    for (std::string_view part : SplitAtPlus(text)) {
        if (part.empty()) return std::nullopt;
        // A modifier named a second time can only be a key ("Win+Win" is Win and the left
        // Windows key).
        bool modifier = false;
        // Modifiers count only before the first key; after it, "Ctrl" is looked up as a key name.
        if (keys == 0) {
            for (const auto& [name, bit] : kModifiers) {
                if (part != name || (code[1] & bit)) continue;
                code[1] = static_cast<std::uint8_t>(code[1] | bit);
                modifier = true;
            }
        }
        if (modifier) continue;
        const std::uint8_t usage = UsageOfName(part);
        // A third key has no byte left, so "A+B+C" gives nothing. Modifiers alone still give a
        // code: "Ctrl" is 02 01 00 00.
        if (usage == 0 || keys == 2) return std::nullopt;
        code[static_cast<std::size_t>(2 + keys++)] = usage;
    }
    return code;
}

namespace {

// The function of exactly this text (see FunctionOfText).
std::optional<NamedFunction> FunctionOfExactText(std::string_view text,
                                                 const CodeTextContext& context) {
    // The kind starts as Code, which the hex-digit case returns as is.
    NamedFunction f;
    if (ParseKeyCodeText(text, f.code)) return f;

    for (const MenuEntry& e : MenuEntries()) {
        // Matches either the language's text or the control name; the first entry in MenuEntries
        // order wins.
        if ((context.text && context.text(e.textKey) == text) || e.name == text) {
            f.kind = NamedFunction::Kind::MenuEntry;
            f.menuId = e.id;
            return f;
        }
    }
    if (const auto keyboard = KeyboardCodeOfText(text)) {
        f.kind = NamedFunction::Kind::Keyboard;
        f.code = *keyboard;
        return f;
    }
    // Device macros are named only with an I2C device memory, and unnamed macros never match.
    if (context.devMemI2C) {
        for (const DeviceMacroName& m : context.deviceMacros) {
            if (m.name.empty() || m.name != text) continue;
            f.kind = NamedFunction::Kind::DeviceMacro;
            // The macro's start address goes high byte first into P1 and P2: address 0x0120 gives
            // 10 01 20 00.
            f.code = {code_type::kDeviceMacro, static_cast<std::uint8_t>(m.address >> 8),
                      static_cast<std::uint8_t>(m.address & 0xFF), 0x00};
            return f;
        }
    }
    return std::nullopt;
}

// A keyboard combination written in any case, in the case KeyboardCodeText writes it
// ("ctrl+shift+a" is "Ctrl+Shift+A"); nothing when a part is no modifier or key name.
std::optional<std::string> CombinationAsWritten(std::string_view text) {
    // Built once on first use. Modifier names are searched before key names, so a part both lists
    // hold is written in the modifier's spelling.
    static const std::vector<std::string> kModifierNames{"Ctrl", "Shift", "Alt", "Win"};
    static const std::vector<std::string> kKeyNames = [] {
        std::vector<std::string> names;
        for (int usage = 1; usage <= 0xFF; ++usage) {
            const std::string_view name = UsageName(static_cast<std::uint8_t>(usage));
            if (!name.empty()) names.emplace_back(name);
        }
        return names;
    }();
    std::string written;
    for (std::string_view part : SplitAtPlus(text)) {
        if (!written.empty()) written += '+';
        std::optional<std::size_t> i = FindName(kModifierNames, part);
        if (i) {
            written += kModifierNames[*i];
        } else if ((i = FindName(kKeyNames, part))) {
            written += kKeyNames[*i];
        } else {
            return std::nullopt;
        }
    }
    return written;
}

}  // namespace

std::optional<NamedFunction> FunctionOfText(std::string_view text, const CodeTextContext& context) {
    if (text.empty()) return std::nullopt;
    // An exact spelling wins before any case-insensitive match.
    if (auto f = FunctionOfExactText(text, context)) return f;

    // The same text without regard to case: menu entries, then key combinations, then macros.
    std::vector<std::string> entries;
    // Each entry adds its language text (when there is a lookup) and then its control name, so the
    // index FindName gives keeps menu order.
    for (const MenuEntry& e : MenuEntries()) {
        if (context.text) entries.push_back(context.text(e.textKey));
        entries.emplace_back(e.name);
    }
    if (const std::optional<std::size_t> i = FindName(entries, text)) {
        // Resolves again with the found spelling, so the exact pass decides which entry it is;
        // where entries share a text, that is the first in menu order.
        return FunctionOfExactText(entries[*i], context);
    }
    if (const std::optional<std::string> combination = CombinationAsWritten(text)) {
        if (auto f = FunctionOfExactText(*combination, context)) return f;
    }
    if (context.devMemI2C) {
        std::vector<std::string> macros;
        for (const DeviceMacroName& m : context.deviceMacros) macros.push_back(m.name);
        if (const std::optional<std::size_t> i = FindName(macros, text)) {
            // Empty names are skipped, as in the exact pass.
            if (!macros[*i].empty()) return FunctionOfExactText(macros[*i], context);
        }
    }
    return std::nullopt;
}

// Candidate texts for suggestions. The list may hold empty texts and duplicates, and it lists
// device macro names whatever the memory type.
std::vector<std::string> FunctionNames(const CodeTextContext& context) {
    std::vector<std::string> names;
    for (const MenuEntry& e : MenuEntries()) {
        if (context.text) names.push_back(context.text(e.textKey));
        names.emplace_back(e.name);
    }
    for (int usage = 1; usage <= 0xFF; ++usage) {
        const std::string_view name = UsageName(static_cast<std::uint8_t>(usage));
        if (!name.empty()) names.emplace_back(name);
    }
    for (const DeviceMacroName& m : context.deviceMacros) names.push_back(m.name);
    return names;
}

}  // namespace tkmv
