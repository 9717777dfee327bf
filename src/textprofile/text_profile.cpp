/*
 * Converts the mouse's whole configuration image to a TOML text and back, and compares two images
 * key by key. Each Item ties one document key to the image bits it owns, and carries a render, an
 * optional note and an apply function; BuildItems lists them once, in document order. Export keeps
 * only the values that ExactValue proves give back their bits, and every byte not fully covered
 * goes as hexadecimal into [unnamed]. Import applies [unnamed] first, then the items sorted by
 * their order, rebuilds the checksums the document leaves out, and refuses the result while any
 * problem or undefined bit remains. The [buttons.masks] choices form the Context that every button
 * text is read against.
 */
#include "textprofile/text_profile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <toml++/toml.h>

#include "image/fields.h"
#include "keys/code_text.h"
#include "keys/function_text.h"
#include "keys/image_code_text.h"
#include "keys/key_editor.h"
#include "keys/keyboard_keys.h"
#include "keys/menu_codes.h"
#include "macros/device_macro_area.h"
#include "macros/macro_lines.h"
#include "macros/name_field.h"
#include "resources/resources.h"
#include "resources/names.h"
#include "settings/light_editor.h"
#include "settings/rate_editor.h"
#include "skin/language.h"

namespace tkmv {

namespace {

// ---------------------------------------------------------------------------------------------
// What a key of the document stands for

// Bits of the image, byte by byte.
using BitMask = std::array<std::uint8_t, kImageSize>;

// What a button's text is read against besides the image: the combination masks that the
// middle, back, forward and CPI buttons carry ([buttons.masks], the engineer's mask choices).
struct Context {
    // On export this comes from the button codes through ComboOf; on import it comes from
    // [buttons.masks]. Either way, texts are read against the same masks in both directions.
    ComboMaskChoices masks;
};

// One key of the document. `owns` binds its three functions together: render must say exactly
// those bits, and apply must set every one of them and change nothing else. Otherwise ExactValue
// drops the key and the bytes travel in [unnamed].
struct Item {
    std::string section;  // "cpi", "buttons.profile1"
    std::string key;
    // Order in which an import applies the items: a button's text is read against the macros
    // and rapid-fire settings the document gives, a light effect against its type.
    int order = 50;
    // The bits the key gives (offset, mask).
    std::vector<std::pair<std::size_t, std::uint8_t>> owns;
    // The value as the document writes it (TOML), or nothing when no value says these bits
    // exactly.
    std::function<std::optional<std::string>(const ConfigImage&, const Context&)> render;
    // A comment after the value ("speed 4 of 10"); may be empty.
    std::function<std::string(const ConfigImage&, const Context&)> note;
    // Writes the value into the image (only the owned bits); empty, or why it was refused.
    std::function<std::string(const toml::node&, ConfigImage&, const Context&)> apply;

    // The full dotted name used in problems, in the unknown-key check and in differences, e.g.
    // "cpi.values".
    std::string Path() const { return section + "." + key; }
};

// Records the mask of one byte for a field. For example, width 3 at low bit 2 gives ((1<<3)-1)<<2
// = 0x1C at f.offset.
void OwnBits(Item& it, BitField f) {
    const unsigned mask = ((1u << f.width) - 1u) << f.low;
    it.owns.emplace_back(f.offset, static_cast<std::uint8_t>(mask));
}

// Owns whole bytes: each byte of [offset, offset+count) gets mask 0xFF, so the byte counts as
// fully said once the key renders.
void OwnBytes(Item& it, std::size_t offset, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) it.owns.emplace_back(offset + i, 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Values

// A basic string: quotes, backslashes and control characters escaped. Text that is not UTF-8
// is not refused here: reading the value back refuses it, and the bytes go to [unnamed].
std::string Quote(std::string_view text) {
    std::string s = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20 || u == 0x7F) {
            // Here u is below 0x80, so the six characters and the terminator fit.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", u);
            s += buf;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

// Writes two upper-case digits per byte with no separator: {0x0A, 0xFF} gives "0AFF", which
// ParseHex reads back.
std::string HexText(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Hexadecimal digits, blanks allowed between bytes; nothing for anything else.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
    // `high` holds the first digit of a pending byte, or -1 when there is none. A blank may fall
    // only between whole bytes, so "0A 1b" gives {0x0A, 0x1B}, while "0 A" or an odd digit count
    // gives nothing. Empty text gives an empty vector, which callers refuse themselves.
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (high >= 0) return std::nullopt;
            continue;
        }
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return out;
}

// {255, 128, 0} gives "#FF8000"; the buffer holds the hash, six digits and the terminator.
std::string ColourText(Colour c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// "#RRGGBB" or "RRGGBB", either case.
std::optional<Colour> ParseColour(std::string_view text) {
    // Exactly six characters must remain and they must give three bytes, so text with blanks in it
    // fails one of the two checks.
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    const auto bytes = ParseHex(text);
    if (!bytes || bytes->size() != 3) return std::nullopt;
    return Colour{(*bytes)[0], (*bytes)[1], (*bytes)[2]};
}

// Words for the type a value has, used in WrongType messages; the date and time kinds fall to the
// default.
const char* TypeName(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::string:
            return "a text";
        case toml::node_type::integer:
            return "a whole number";
        case toml::node_type::floating_point:
            return "a number with a fraction";
        case toml::node_type::boolean:
            return "true or false";
        case toml::node_type::array:
            return "a list";
        case toml::node_type::table:
            return "a table";
        default:
            return "a date or time";
    }
}

// For example, "must be a whole number, not a text".
std::string WrongType(const toml::node& n, std::string_view wanted) {
    return "must be " + std::string(wanted) + ", not " + TypeName(n);
}

// An integer within [min, max]; else the message in `why`.
std::optional<long long> Whole(const toml::node& n, long long min, long long max,
                               std::string& why) {
    // Only a TOML integer is taken, not a number with a fraction, and the bounds are inclusive: 9
    // against 1..8 gives "9 is out of range (1..8)".
    const auto* v = n.as_integer();
    if (!v) {
        why = WrongType(n, "a whole number");
        return std::nullopt;
    }
    const long long x = v->get();
    if (x < min || x > max) {
        why = std::to_string(x) + " is out of range (" + std::to_string(min) + ".." +
              std::to_string(max) + ")";
        return std::nullopt;
    }
    return x;
}

// Returns a pointer into the parsed document, so it is valid only while that document lives; on
// anything but a string it fills `why` and returns null.
const std::string* Text(const toml::node& n, std::string& why) {
    const auto* v = n.as_string();
    if (!v) {
        why = WrongType(n, "a text in quotes");
        return nullptr;
    }
    return &v->get();
}

// A list of exactly `count` (or, with `upTo`, at most `count`) entries.
const toml::array* List(const toml::node& n, std::size_t count, bool upTo, std::string& why) {
    // With upTo, an empty list is refused too. With count 4, three entries give "needs 4 entries,
    // not 3" when upTo is false, and an empty list gives "needs 1 to 4 entries, not 0" when it is
    // true.
    const auto* a = n.as_array();
    if (!a) {
        why = WrongType(n, "a list in [ ]");
        return nullptr;
    }
    if (upTo ? (a->size() > count || a->empty()) : a->size() != count) {
        why = "needs " + std::string(upTo ? "1 to " : "") + std::to_string(count) +
              " entries, not " + std::to_string(a->size());
        return nullptr;
    }
    return a;
}

// Entries are numbered from 1 for the reader: index 0 gives "entry 1: ...".
std::string Entry(std::size_t i, const std::string& why) {
    return "entry " + std::to_string(i + 1) + ": " + why;
}

// ---------------------------------------------------------------------------------------------
// Texts of functions

const Languages& BuiltInLanguages() {
    // Loaded once on first use and shared by every render and apply after that.
    static const Languages languages = Languages::LoadBuiltIn();
    return languages;
}

// The function texts of a document are those of the first language, whatever the window shows.
CodeTextContext ContextOf(const ConfigImage& image) {
    // The I2C flag comes from the memory mark already in the image. That is why the memory mark is
    // applied first on import (order 10).
    return CodeTextContextOfImage(
        image, [](std::string_view key) { return BuiltInLanguages().LanguageText(1, key); },
        image.MemTypeMark() == kI2cMemTypeMark);
}

// The code a function text gives in this image (its macros, its rapid-fire settings), as
// `assign` reads it; "macro:NAME" names a device macro whatever other function has that name.
// Texts and names are matched without regard to case, as assign matches them.
std::optional<KeyCode> CodeOfFunctionText(std::string_view text, const ConfigImage& image,
                                          const ComboMaskChoices& masks) {
    // Each call builds a fresh context from the image, so the macros and rapid-fire settings
    // applied earlier in an import are seen.
    const CodeTextContext context = ContextOf(image);
    // The prefix is compared without regard to case: "MACRO:Reload" looks up the device macro
    // named Reload. If no macro has that name, the text names nothing, even when a function of
    // that name exists.
    if (text.size() >= 6 && SameNameIgnoringCase(text.substr(0, 6), "macro:")) {
        std::vector<std::string> names;
        for (const DeviceMacroName& m : context.deviceMacros) names.push_back(m.name);
        const std::optional<std::size_t> i = FindName(names, text.substr(6));
        if (!i) return std::nullopt;
        // The code carries the macro's address in the device macro area, so it depends on the
        // macro list being applied before the buttons (order 30 before 90).
        return MacroKeyCode(context.deviceMacros[*i].address);
    }
    const std::optional<NamedFunction> f = FunctionOfText(text, context);
    if (!f) return std::nullopt;
    // A plain function carries its code. A menu entry's code is computed from the rapid-fire
    // settings, the mask choices and the memory type.
    if (f->kind != NamedFunction::Kind::MenuEntry) return f->code;
    MenuCodeInputs inputs;
    inputs.rapidFire = context.rapidFire;
    inputs.combo = masks;
    inputs.devMemI2C = context.devMemI2C;
    return MenuItemCode(f->menuId, inputs);
}

// A button code is the four consecutive bytes that start at offset.
KeyCode CodeAt(const ConfigImage& image, std::size_t offset) {
    KeyCode code{};
    for (std::size_t i = 0; i < 4; ++i) code[i] = image.Byte(offset + i);
    return code;
}

// Callers treat an empty text as a code with no name.
std::string FunctionTextAt(const ConfigImage& image, std::size_t offset) {
    const KeyCode code = CodeAt(image, offset);
    return CodeText(code, ContextOf(image)).text;
}

// Buttons apply at order 90, after the macros, rapid-fire and light items whose state their codes
// are read against.
Item ButtonItem(std::string section, std::string key, std::size_t offset) {
    Item it;
    it.section = std::move(section);
    it.key = std::move(key);
    it.order = 90;
    OwnBytes(it, offset, 4);
    // The function text is written only when reading it back gives the very same four bytes.
    // Otherwise the code itself is quoted as FormatCode writes it, so a name that maps to another
    // code never changes a button.
    it.render = [offset](const ConfigImage& image,
                         const Context& context) -> std::optional<std::string> {
        const KeyCode code = CodeAt(image, offset);
        const std::string text = FunctionTextAt(image, offset);
        if (!text.empty() && CodeOfFunctionText(text, image, context.masks) == code) return Quote(text);
        return Quote(FormatCode(code));
    };
    // The note holds the function text exactly when render fell back to the code, so the reader
    // still sees what the code means. It is empty whenever the value already is that text.
    it.note = [offset](const ConfigImage& image, const Context& context) -> std::string {
        const std::string text = FunctionTextAt(image, offset);
        if (text.empty() || CodeOfFunctionText(text, image, context.masks) == CodeAt(image, offset)) return {};
        return text;
    };
    it.apply = [offset](const toml::node& n, ConfigImage& image,
                        const Context& context) -> std::string {
        std::string why;
        const std::string* text = Text(n, why);
        if (!text) return why;
        // The refusal suggests the nearest function name of this image and lists the forms a
        // button value may take.
        const std::optional<KeyCode> code = CodeOfFunctionText(*text, image, context.masks);
        if (!code) {
            return "\"" + *text + "\" names no function" +
                   DidYouMean(*text, FunctionNames(ContextOf(image))) +
                   " (a function text as assign takes it, \"macro:\" and a device macro's "
                   "name, or 8 hexadecimal digits)";
        }
        // All four owned bytes are written, as ExactValue requires.
        for (std::size_t i = 0; i < 4; ++i) image.SetByte(offset + i, (*code)[i]);
        return {};
    };
    return it;
}

// ---------------------------------------------------------------------------------------------
// Fields of the catalogue, by the names `get` and `set` use or by a key of their own

bool IsTextKind(FieldKind kind) {
    // These kinds are written as quoted strings in the document; every other kind is a bare whole
    // number.
    return kind == FieldKind::HexByte || kind == FieldKind::HexWord || kind == FieldKind::Text ||
           kind == FieldKind::Code;
}

// The lambdas keep a reference to `f`, so the field must outlive Items(), which keeps these
// lambdas for the rest of the program.
Item FieldItem(std::string section, std::string key, const Field& f, int order = 50) {
    Item it;
    it.section = std::move(section);
    it.key = std::move(key);
    it.order = order;
    // A field that lies within part of a byte owns just its bits; any other field owns f.size
    // whole bytes from its offset.
    if (f.kind == FieldKind::Bits || f.kind == FieldKind::CpiIndex ||
        f.kind == FieldKind::Signed || f.kind == FieldKind::HexByte) {
        OwnBits(it, f.bits);
    } else {
        OwnBytes(it, f.bits.offset, f.size);
    }
    // Uses FormatField's text, quoted for the text kinds and bare for numbers.
    it.render = [&f](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        const std::string v = FormatField(image, f);
        return IsTextKind(f.kind) ? Quote(v) : v;
    };
    // An integer is turned back into decimal text, so that ParseAndSetField checks every field
    // through the same text parser; its message is returned on refusal.
    it.apply = [&f](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string text;
        if (IsTextKind(f.kind)) {
            std::string why;
            const std::string* s = Text(n, why);
            if (!s) return why;
            text = *s;
        } else {
            const auto* v = n.as_integer();
            if (!v) return WrongType(n, "a whole number");
            text = std::to_string(v->get());
        }
        if (auto why = ParseAndSetField(image, f, text)) return why->message;
        return {};
    };
    return it;
}

// Looks a field up by its catalogue name; BuildItems passes only names that the catalogue has.
const Field& FieldNamed(std::string_view name) {
    return *FindField(name);  // the names below are the catalogue's own
}

// A whole number of one bit field: value = stored + `shift`, within [min, max] as the document
// writes it.
Item NumberItem(std::string section, std::string key, BitField bits, long min, long max,
                long shift = 0, int order = 50) {
    // With shift 1, a stored 0..7 is written as 1..8: a stored 3 renders "4", and applying 4
    // stores 3.
    Item it;
    it.section = std::move(section);
    it.key = std::move(key);
    it.order = order;
    OwnBits(it, bits);
    it.render = [=](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        const long v = static_cast<long>(image.Get(bits)) + shift;
        // A stored value outside [min, max] gets no key, so its bits are kept in [unnamed]. For
        // example, with shift 1 and max 15, a stored 15 would read 16.
        if (v < min || v > max) return std::nullopt;
        return std::to_string(v);
    };
    it.apply = [=](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const auto v = Whole(n, min, max, why);
        if (!v) return why;
        // Whole has already bounded v, so v - shift stays within the stored range that [min, max]
        // implies.
        image.Set(bits, static_cast<std::uint32_t>(*v - shift));
        return {};
    };
    return it;
}

// A list of colours #RRGGBB at `offset`, three bytes each.
Item ColoursItem(std::string section, std::string key, std::size_t offset, std::size_t count) {
    // Colour i sits at offset + 3i as red, green and blue.
    Item it;
    it.section = std::move(section);
    it.key = std::move(key);
    OwnBytes(it, offset, 3 * count);
    it.render = [=](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        std::string s = "[";
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t o = offset + 3 * i;
            s += (i ? ", " : "") +
                 Quote(ColourText({image.Byte(o), image.Byte(o + 1), image.Byte(o + 2)}));
        }
        return s + "]";
    };
    // The list must have exactly count entries. Each entry is written as soon as it is checked; a
    // later bad entry still makes the import report a problem and return no image.
    it.apply = [=](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const toml::array* a = List(n, count, false, why);
        if (!a) return why;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string* s = Text(*a->get(i), why);
            if (!s) return Entry(i, why);
            const std::optional<Colour> c = ParseColour(*s);
            if (!c) return Entry(i, "\"" + *s + "\" is no colour (RRGGBB or #RRGGBB)");
            const std::size_t o = offset + 3 * i;
            image.SetByte(o, c->r);
            image.SetByte(o + 1, c->g);
            image.SetByte(o + 2, c->b);
        }
        return {};
    };
    return it;
}

// Signed bytes at `offset`, -128..127 each.
Item SignedListItem(std::string section, std::string key, std::size_t offset, std::size_t count) {
    // A byte 0xFF renders as -1 and 0x80 as -128; applying -1 stores 0xFF again through the int8
    // cast.
    Item it;
    it.section = std::move(section);
    it.key = std::move(key);
    OwnBytes(it, offset, count);
    it.render = [=](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        std::string s = "[";
        for (std::size_t i = 0; i < count; ++i) {
            s += (i ? ", " : "") + std::to_string(static_cast<std::int8_t>(image.Byte(offset + i)));
        }
        return s + "]";
    };
    it.apply = [=](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const toml::array* a = List(n, count, false, why);
        if (!a) return why;
        for (std::size_t i = 0; i < count; ++i) {
            const auto v = Whole(*a->get(i), -128, 127, why);
            if (!v) return Entry(i, why);
            image.SetByte(offset + i, static_cast<std::uint8_t>(static_cast<std::int8_t>(*v)));
        }
        return {};
    };
    return it;
}

// ---------------------------------------------------------------------------------------------
// The CPI levels

Item CpiValuesItem() {
    // One list says every CPI level; each level owns the bits of its index (CpiLevelField).
    Item it;
    it.section = "cpi";
    it.key = "values";
    for (int level = 1; level <= kCpiLevelCount; ++level) OwnBits(it, CpiLevelField(level));
    it.render = [](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        std::vector<int> values;
        for (int level = 1; level <= kCpiLevelCount; ++level) {
            const std::uint8_t index = image.CpiLevelIndex(level);
            // Index 15 marks an unused level and renders as 0, and 0..11 map to CPI values. Any
            // other index makes the whole list unsayable, so its bits go to [unnamed].
            if (index == 15) {
                values.push_back(0);
            } else if (index <= 11) {
                values.push_back(CpiValueOfIndex(index));
            } else {
                return std::nullopt;
            }
        }
        while (values.size() > 1 && values.back() == 0) values.pop_back();
        std::string s = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            s += (i ? ", " : "") + std::to_string(values[i]);
        }
        return s + "]";
    };
    it.note = [](const ConfigImage&, const Context&) -> std::string { return "0 = level not in use"; };
    it.apply = [](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        // Takes between 1 and kCpiLevelCount entries; levels past the end of the list get index
        // 15.
        const toml::array* a = List(n, kCpiLevelCount, true, why);
        if (!a) return why;
        for (int level = 1; level <= kCpiLevelCount; ++level) {
            const auto i = static_cast<std::size_t>(level - 1);
            std::uint8_t index = 15;
            if (i < a->size()) {
                // A 0 keeps index 15. Any other value must equal the value of one of the indices
                // 0..11, and the refusal lists all twelve values.
                const auto v = Whole(*a->get(i), 0, 100000, why);
                if (!v) return Entry(i, why);
                if (*v != 0) {
                    index = 0xFF;
                    for (std::uint8_t k = 0; k <= 11; ++k) {
                        if (CpiValueOfIndex(k) == *v) index = k;
                    }
                    if (index == 0xFF) {
                        std::string known;
                        for (std::uint8_t k = 0; k <= 11; ++k) {
                            known += (k ? ", " : "") + std::to_string(CpiValueOfIndex(k));
                        }
                        return Entry(i, std::to_string(*v) + " is no CPI value of the mouse (" +
                                            known + "; 0 for a level not in use)");
                    }
                }
            }
            image.SetCpiLevelIndex(level, index);
        }
        return {};
    };
    return it;
}

// ---------------------------------------------------------------------------------------------
// The light

Item LightTypeItem() {
    // Only modes 0..2 have a type name; any other mode renders nothing and stays in [unnamed].
    Item it;
    it.section = "light";
    it.key = "type";
    it.order = 40;  // before the effect, whose names depend on it
    OwnBits(it, field::kLEDMode);
    it.render = [](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        if (image.LEDMode() > 2) return std::nullopt;
        return Quote(LightTypeText(LightTypeFromLedMode(image.LEDMode())));
    };
    it.apply = [](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const std::string* s = Text(n, why);
        if (!s) return why;
        // Names are matched without regard to case against each mode's text, so "sync" selects the
        // mode whose text is Sync.
        for (std::uint8_t mode = 0; mode <= 2; ++mode) {
            if (SameNameIgnoringCase(*s, LightTypeText(LightTypeFromLedMode(mode)))) {
                image.SetLEDMode(mode);
                return {};
            }
        }
        return "\"" + *s + "\" is no light type (RGB, Sync or NT)";
    };
    return it;
}

// Effect names belong to a light type, so render and apply read the type from the image's current
// LEDMode. An import therefore applies the type at order 40, before this item at 45.
Item LightEffectItem() {
    Item it;
    it.section = "light";
    it.key = "effect";
    it.order = 45;
    OwnBits(it, field::kBreMode);
    it.render = [](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        const std::string name = EffectName(LightTypeFromLedMode(image.LEDMode()), image.BreMode());
        if (name.empty()) return std::nullopt;
        return Quote(name);
    };
    it.apply = [](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const std::string* s = Text(n, why);
        if (!s) return why;
        const LightType type = LightTypeFromLedMode(image.LEDMode());
        const std::optional<int> code = EffectCodeOfName(type, *s);
        if (!code) {
            std::string known;
            // The refusal lists every effect name of the current type, separated by commas.
            for (int c : EffectCodes(type)) known += (known.empty() ? "" : ", ") + EffectName(type, c);
            return "\"" + *s + "\" is no effect of the " + LightTypeText(type) + " light (" +
                   known + ")";
        }
        image.SetBreMode(static_cast<std::uint8_t>(*code));
        return {};
    };
    return it;
}

// ---------------------------------------------------------------------------------------------
// Device macros in memory order (their addresses follow it): a list of inline tables, since the
// keys of a table keep no order.

// A key line's name, as `library show` writes it.
std::string UsageNameText(std::uint8_t usage) {
    // A usage with no name is written as "Usage " and its two hex digits: usage 0x7F with no name
    // gives "Usage 7F".
    const std::string_view name = UsageName(usage);
    return name.empty() ? "Usage " + HexText(std::span(&usage, 1)) : std::string(name);
}

// Owns the whole device macro area. Order 30 puts it before the buttons, whose "macro:NAME" texts
// need the new addresses.
Item MacrosItem() {
    Item it;
    it.section = "macros";
    it.key = "list";
    it.order = 30;
    OwnBytes(it, kDeviceMacroArea.offset, kDeviceMacroArea.size);
    it.render = [](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        const auto area = image.Piece(kDeviceMacroArea);
        const MacroAreaParse parsed = ParseMacroArea(ConstMacroAreaSpan(area.data(), kMacroAreaSize));
        // An area that does not parse without issue is not rendered, so it is kept byte for byte
        // in [unnamed].
        if (parsed.issue != MacroAreaIssue::None) return std::nullopt;
        if (parsed.macros.empty()) return std::string("[]");
        std::string s = "[\n";
        for (const DeviceMacro& m : parsed.macros) {
            const MacroLines lines = MacroLines::Decode(m.stream, m.stream.size());
            // Each macro becomes an inline table whose events are the lines of MacroLines::Text,
            // one quoted string per non-empty line.
            s += "  { name = " + Quote(Utf16ToUtf8(m.Name())) + ", events = [\n";
            std::istringstream text(lines.Text(UsageNameText));
            for (std::string line; std::getline(text, line);) {
                if (!line.empty()) s += "      " + Quote(line) + ",\n";
            }
            s += "  ] },\n";
        }
        return s + "]";
    };
    it.apply = [](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        const auto* a = n.as_array();
        if (!a) return WrongType(n, "a list in [ ]");
        std::vector<DeviceMacro> macros;
        // Each entry is checked in full before anything is packed; the first problem ends the
        // apply and names the entry's number.
        for (std::size_t i = 0; i < a->size(); ++i) {
            const auto* t = a->get(i)->as_table();
            if (!t) return Entry(i, WrongType(*a->get(i), "a table { name = ..., events = [...] }"));
            for (auto&& [k, v] : *t) {
                if (k.str() != "name" && k.str() != "events") {
                    return Entry(i, "unknown key \"" + std::string(k.str()) +
                                        "\" (a macro has name and events)");
                }
            }
            const toml::node* name = t->get("name");
            const toml::node* events = t->get("events");
            if (!name || !events) return Entry(i, "a macro needs name and events");
            std::string why;
            const std::string* nameText = Text(*name, why);
            if (!nameText) return Entry(i, "name " + why);
            // The limit counts UTF-16 units, as the name field stores them, not UTF-8 bytes.
            if (Utf8ToUtf16(*nameText).size() > kNameFieldUnits) {
                return Entry(i, "the name \"" + *nameText + "\" is longer than " +
                                    std::to_string(kNameFieldUnits) + " characters");
            }
            const auto* lines = events->as_array();
            if (!lines) return Entry(i, "events " + WrongType(*events, "a list of lines"));
            std::string text;
            for (std::size_t l = 0; l < lines->size(); ++l) {
                const std::string* line = Text(*lines->get(l), why);
                if (!line) return Entry(i, "event " + std::to_string(l + 1) + " " + why);
                if (line->find('\n') != std::string::npos) {
                    return Entry(i, "event " + std::to_string(l + 1) + " holds a line break");
                }
                // Lines are joined with line breaks into the text form ParseText reads. That is
                // why a line that holds a break is refused.
                text += *line + "\n";
            }
            std::string error;
            const std::optional<MacroLines> parsed = MacroLines::ParseText(text, &error);
            if (!parsed) return Entry(i, "\"" + *nameText + "\": " + error);
            const std::vector<std::uint8_t> stream = parsed->Encode();
            if (stream.size() > kMaxMacroStreamLength) {
                return Entry(i, "\"" + *nameText + "\" needs " + std::to_string(stream.size()) +
                                    " bytes; a macro holds at most " +
                                    std::to_string(kMaxMacroStreamLength));
            }
            DeviceMacro m;
            m.name = EncodeNameFieldUtf8(*nameText);
            m.stream = stream;
            // Names are compared after encoding, so two texts that encode to the same field count
            // as duplicates.
            for (const DeviceMacro& other : macros) {
                if (other.name == m.name) return Entry(i, "a second macro named \"" + *nameText + "\"");
            }
            macros.push_back(std::move(m));
        }
        // The area is packed into a zeroed buffer and copied into the image only when packing
        // succeeds, so a refused list leaves the image's macro area as it was. The order of the
        // list becomes the order in memory.
        std::array<std::uint8_t, kMacroAreaSize> area{};
        switch (RefreshMacro7481(macros, area)) {
            case MacroPackResult::Packed:
                break;
            case MacroPackResult::TooManyMacros:
                return std::to_string(macros.size()) + " macros; the mouse holds at most " +
                       std::to_string(kMaxDeviceMacros);
            case MacroPackResult::TooLong:
                return "the macros do not fit the mouse's macro memory (" +
                       std::to_string(kMacroAreaSize) + " bytes with their names)";
            case MacroPackResult::BadStream:
                return "a macro's events do not make a valid event stream";
        }
        std::copy(area.begin(), area.end(), image.Piece(kDeviceMacroArea).begin());
        return {};
    };
    return it;
}

// ---------------------------------------------------------------------------------------------
// Recoil presets: the fire macro area's ten names and bodies

Item FireNameItem(int i) {
    Item it;
    it.section = "recoil";
    it.key = "name" + std::to_string(i);
    // Preset i's name field starts kFireNameSize bytes after preset i-1's, counting from
    // kFireNamesOffset.
    const std::size_t offset = kFireNamesOffset + kFireNameSize * static_cast<std::size_t>(i - 1);
    OwnBytes(it, offset, kFireNameSize);
    it.render = [offset](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        NameField f{};
        // The name is read as a field of kNameFieldSize bytes and decoded to UTF-8.
        for (std::size_t k = 0; k < kNameFieldSize; ++k) f[k] = image.Byte(offset + k);
        return Quote(DecodeNameFieldUtf8(f));
    };
    it.apply = [offset](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const std::string* s = Text(n, why);
        if (!s) return why;
        // As for macro names, the limit counts UTF-16 units.
        if (Utf8ToUtf16(*s).size() > kNameFieldUnits) {
            return "\"" + *s + "\" is longer than " + std::to_string(kNameFieldUnits) +
                   " characters";
        }
        const NameField f = EncodeNameFieldUtf8(*s);
        for (std::size_t k = 0; k < kNameFieldSize; ++k) image.SetByte(offset + k, f[k]);
        return {};
    };
    return it;
}

// The bytes are one quoted hex string that must give exactly `size` bytes; blanks between bytes
// are allowed on input.
Item HexBytesItem(std::string section, std::string key, std::size_t offset, std::size_t size) {
    Item it;
    it.section = std::move(section);
    it.key = std::move(key);
    OwnBytes(it, offset, size);
    it.render = [=](const ConfigImage& image, const Context&) -> std::optional<std::string> {
        return Quote(HexText(image.Bytes().subspan(offset, size)));
    };
    it.apply = [=](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
        std::string why;
        const std::string* s = Text(n, why);
        if (!s) return why;
        const auto bytes = ParseHex(*s);
        if (!bytes || bytes->size() != size) {
            return "needs " + std::to_string(size) + " bytes as hexadecimal digits";
        }
        for (std::size_t k = 0; k < size; ++k) image.SetByte(offset + k, (*bytes)[k]);
        return {};
    };
    return it;
}

// ---------------------------------------------------------------------------------------------
// The document's keys, in document order

std::vector<Item> BuildItems() {
    // The order of this vector is the order in which keys are written, and for equal `order`
    // values also the order in which they are applied.
    std::vector<Item> v;
    std::set<std::string> named;  // catalogue fields said by a key of their own
    // Adds a catalogue field under a key of its own and marks its name as said, so the engineer
    // loop at the end skips it.
    const auto field = [&](std::string section, std::string key, std::string_view name,
                           int order = 50) {
        named.insert(std::string(name));
        v.push_back(FieldItem(std::move(section), std::move(key), FieldNamed(name), order));
    };

    field("identity", "vid", "VID");
    field("identity", "pid", "PID");
    field("identity", "usb_string", "USBDesc");
    field("identity", "manufacturer_id", "ManuID");
    field("identity", "product_id", "ProdID");
    field("identity", "memory_mark", "MemTypeMark", 10);

    // Profile p, slot s becomes key "s" in [buttons.profileP], e.g. key 3 in [buttons.profile2].
    for (int p = 1; p <= kProfileCount; ++p) {
        for (int s = 1; s <= kSlotsPerProfile; ++s) {
            named.insert("Profile" + std::to_string(p) + "Key" + std::to_string(s));
            v.push_back(ButtonItem("buttons.profile" + std::to_string(p), std::to_string(s),
                                   SlotOffset(p, s)));
        }
    }
    for (int n = 1; n <= kComboKeyCount; ++n) {
        named.insert("ComboKey" + std::to_string(n));
        v.push_back(ButtonItem("buttons.combination", std::to_string(n), ComboKeyOffset(n)));
    }

    named.insert("CPISteps");
    // The stored level count 0..7 is written as 1..8.
    v.push_back(NumberItem("cpi", "levels", field::kCPISteps, 1, 8, 1));
    // The per-level fields are all said by the single values list, so none of them reappears under
    // [engineer].
    for (int l = 1; l <= kCpiLevelCount; ++l) named.insert("CPI" + std::to_string(l));
    v.push_back(CpiValuesItem());
    for (int l = 1; l <= kCpiLevelCount; ++l) {
        for (const char* c : {"R", "G", "B"}) named.insert("CPI" + std::to_string(l) + c);
    }
    v.push_back(ColoursItem("cpi", "colours", CpiColourOffset(1), kCpiLevelCount));
    named.insert("CurrentCPI");
    // The current level is shifted the same way as the level count.
    v.push_back(NumberItem("cpi", "current", field::kCurrentCPI, 1, 8, 1));

    {
        named.insert("RepRate");
        Item rate;
        rate.section = "rate";
        rate.key = "report_rate";
        OwnBits(rate, field::kRepRate);
        // Writes the rate in Hz, looked up from the stored rate index.
        rate.render = [](const ConfigImage& image, const Context&) -> std::optional<std::string> {
            return std::to_string(ReportRateHz(image.RepRate()));
        };
        rate.note = [](const ConfigImage&, const Context&) -> std::string { return "Hz: 125, 250, 500 or 1000"; };
        rate.apply = [](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
            std::string why;
            // Any whole number up to 100000 is taken first, so that the refusal can quote it;
            // ReportRateItem then decides whether it is a rate at all.
            const auto hz = Whole(n, 0, 100000, why);
            if (!hz) return why;
            const std::optional<int> item = ReportRateItem(static_cast<long>(*hz));
            if (!item) return std::to_string(*hz) + " Hz is no report rate (125, 250, 500, 1000)";
            // Checks indices 0..3 and stores the one whose Hz equals the value.
            for (std::uint8_t r = 0; r <= 3; ++r) {
                if (ReportRateHz(r) == *hz) image.SetRepRate(r);
            }
            return {};
        };
        v.push_back(rate);

        named.insert("SensorRotation");
        Item rot;
        rot.section = "rate";
        rot.key = "orientation";
        OwnBits(rot, field::kSensorRotation);
        rot.render = [](const ConfigImage& image, const Context&) -> std::optional<std::string> {
            // Only the low two bits of the stored rotation pick one of the four angles.
            return std::to_string(kSensorRotations[image.SensorRotation() & 3u]);
        };
        rot.note = [](const ConfigImage&, const Context&) -> std::string { return "degrees: 0, 90, 180 or 270"; };
        rot.apply = [](const toml::node& n, ConfigImage& image, const Context&) -> std::string {
            std::string why;
            const auto deg = Whole(n, -100000, 100000, why);
            if (!deg) return why;
            // SensorRotationItem turns the angle into the stored index; angles other than the four
            // are refused.
            const std::optional<int> item = SensorRotationItem(static_cast<long>(*deg));
            if (!item) return std::to_string(*deg) + " is no orientation (0, 90, 180, 270)";
            image.SetSensorRotation(static_cast<std::uint8_t>(*item));
            return {};
        };
        v.push_back(rot);
    }

    named.insert("LEDMode");
    v.push_back(LightTypeItem());
    named.insert("BreMode");
    v.push_back(LightEffectItem());
    for (int i = 1; i <= kBaseColourCount; ++i) {
        for (const char* c : {"R", "G", "B"}) named.insert("Col" + std::to_string(i) + c);
    }
    v.push_back(ColoursItem("light", "colours", BaseColourOffset(1), kBaseColourCount));
    field("light.breathing", "lower", "Lower");
    field("light.breathing", "upper", "Upper");
    field("light.breathing", "lower_time", "LowerTime");
    field("light.breathing", "upper_time", "UpperTime");
    field("light.breathing", "step_time", "StepTime");
    // Attaches a note to the step_time item just pushed, giving the speed level that the step time
    // corresponds to.
    v.back().note = [](const ConfigImage& image, const Context&) -> std::string {
        return "speed " + std::to_string(SpeedLevelOfStepTime(image.StepTime())) + " of " +
               std::to_string(kSpeedLevelCount);
    };

    for (int n = 1; n <= kRapidFireSetCount; ++n) {
        const std::string key = "key" + std::to_string(n);
        named.insert("Fire" + std::to_string(n) + "Count");
        // Repeat counts are stored one less than written (1..15). They apply at order 20, before
        // the buttons whose rapid-fire codes depend on them.
        v.push_back(NumberItem("rapid_fire", key + "_repeat",
                               FieldNamed("Fire" + std::to_string(n) + "Count").bits, 1, 15, 1,
                               20));
        field("rapid_fire", key + "_interval", "Fire" + std::to_string(n) + "Time", 20);
        v.back().note = [](const ConfigImage&, const Context&) -> std::string { return "ms"; };
    }

    for (int i = 1; i <= kAdjustOffsetCount; ++i) {
        named.insert("XOffset" + std::to_string(i));
        named.insert("YOffset" + std::to_string(i));
    }
    // Each list holds kAdjustOffsetCount signed bytes, starting at the first offset of its axis.
    v.push_back(SignedListItem("recoil", "x_offsets", AdjustOffsetOffset(false, 1),
                               kAdjustOffsetCount));
    v.push_back(SignedListItem("recoil", "y_offsets", AdjustOffsetOffset(true, 1),
                               kAdjustOffsetCount));
    // Each preset gives a name key and a body key, written next to each other.
    for (int i = 1; i <= kFireMacroCount; ++i) {
        v.push_back(FireNameItem(i));
        v.push_back(HexBytesItem("recoil", "body" + std::to_string(i),
                                 kFireBodiesOffset + kFireBodySize * static_cast<std::size_t>(i - 1),
                                 kFireBodySize));
    }

    v.push_back(MacrosItem());

    // Every other field of the catalogue, by its own name.
    for (const Field& f : AllFields()) {
        // Fields already marked in `named` are said elsewhere; every other field lands in
        // [engineer] under its catalogue name.
        if (named.count(f.name)) continue;
        v.push_back(FieldItem("engineer", f.name, f, f.name == "MemTypeMark" ? 10 : 50));
    }
    return v;
}

const std::vector<Item>& Items() {
    // Built once on first use. Pointers into this vector identify items in Rendered and when two
    // documents are compared.
    static const std::vector<Item> items = BuildItems();
    return items;
}

// A title goes before the first table of a group only. The embedded "\n# " continues it on further
// comment lines, and nullptr means the section has no title.
const char* SectionTitle(const std::string& section) {
    if (section == "identity") return "The mouse's identity and USB product string";
    if (section == "buttons.profile1") {
        return "Buttons of the three profiles and the combination keys, by the function texts\n"
               "# that `tkmvctl assign` takes (`tkmvctl functions` lists them); \"macro:NAME\" names\n"
               "# a device macro; 8 hexadecimal digits give any code";
    }
    if (section == "cpi") return "CPI levels: how many are in use, their values, colours and the current one";
    if (section == "rate") return "Report rate and sensor orientation";
    if (section == "light") return "The light: type (RGB, Sync, NT), effect, colours";
    if (section == "rapid_fire") return "Rapid-fire keys 1..3: shots per press and ms between shots";
    if (section == "recoil") return "Recoil adjust offsets and the ten recoil presets (name, body)";
    if (section == "macros") {
        return "Device macros by name, with their events in the line form of\n"
               "# `tkmvctl library set`; the first line is the delay header";
    }
    if (section == "engineer") {
        return "Engineer fields, by the names `tkmvctl get` and `set` use";
    }
    return nullptr;
}

// A writer that sends nothing: the key editor is only asked what the codes mean.
class NoWriter : public SettingsWriter {
  public:
    // Because every edit is refused, the key editor only reads the codes and never sends anything.
    bool TakesEdits() const override { return false; }
    bool WriteField(std::size_t) override { return false; }
    bool WriteByte(std::size_t, std::uint8_t) override { return false; }
    bool WriteCode(std::size_t) override { return false; }
    bool WriteFieldBytes(std::size_t, std::size_t) override { return false; }
    bool WriteVendorSection() override { return false; }
    bool WriteUserSection() override { return false; }
    bool SaveProfiles() override { return false; }
    bool SaveProfilesAndIdentity() override { return false; }
    bool StoreIdentityBlock() override { return false; }
    bool RestartAndReFind() override { return false; }
};

KeyEditorContext KeyContextOf(const ConfigImage& image) {
    // Uses the first language's texts, like ContextOf, and fixes the I2C flag from the memory mark
    // as it stands at the time of the call.
    KeyEditorContext context;
    context.text = [](std::string_view key) { return BuiltInLanguages().LanguageText(1, key); };
    const bool i2c = image.MemTypeMark() == kI2cMemTypeMark;
    context.devMemI2C = [i2c] { return i2c; };
    return context;
}

// The combination state as the key editor reads it from the button codes.
ComboState ComboOf(const ConfigImage& image) {
    // The editor works on a copy, so the caller's image is not touched.
    ConfigImage copy = image;
    NoWriter writer;
    const KeyEditor keys(copy, writer, KeyContextOf(image));
    return keys.Combo();
}

// The key page's combination options: a comment, since the codes above say them.
std::string ComboOptionsComment(const ConfigImage& image) {
    const ComboState combo = ComboOf(image);
    const KeyEditorContext context = KeyContextOf(image);
    std::string on;
    // There are options 1..8. Option n's caption is the language text "Str70" followed by n-1,
    // e.g. Str700 for option 1, with line breaks flattened so it fits on one comment line.
    for (int n = 1; n <= 8; ++n) {
        if (!combo.OptionOn(n)) continue;
        std::string caption = context.text("Str70" + std::to_string(n - 1));
        std::replace(caption.begin(), caption.end(), '\n', ' ');
        on += "\n#   " + std::to_string(n) + " " + caption;
    }
    // Written as comment lines only: the codes already say the options, so nothing here is read
    // back.
    return "# Combination options (`tkmvctl combo-option N`), as the codes above give them:" +
           (on.empty() ? std::string(" none on") : " on:" + on) + "\n";
}

// The keys of [buttons.masks]: the combination mask each kind of button carries, as the
// engineer's choice (0 none, n = bit n - 1 of the code's last byte).
struct MaskKey {
    const char* key;
    // A member pointer into ComboMaskChoices, so one table serves to write, read and compare each
    // mask.
    int ComboMaskChoices::*member;
};
constexpr MaskKey kMaskKeys[] = {{"middle", &ComboMaskChoices::middle},
                                 {"back", &ComboMaskChoices::back},
                                 {"forward", &ComboMaskChoices::forward},
                                 {"cpi_cycle", &ComboMaskChoices::cpiCycle},
                                 {"cpi_up", &ComboMaskChoices::cpiUp},
                                 {"cpi_down", &ComboMaskChoices::cpiDown}};
constexpr const char* kMaskSection = "buttons.masks";

ConfigImage ImageOf(const ImageBytes& bytes) {
    ConfigImage image;
    // Both the transfer buffer and the working bytes are set to the given bytes.
    image.TransferBuffer() = bytes;
    std::copy(bytes.begin(), bytes.end(), image.Bytes().begin());
    return image;
}

ImageBytes BytesOf(const ConfigImage& image) {
    ImageBytes b{};
    std::copy(image.Bytes().begin(), image.Bytes().end(), b.begin());
    return b;
}

// The value of an item that says its bits exactly: read back into an image whose bits of the
// item are scrambled, it gives that image back.
std::optional<std::string> ExactValue(const Item& it, const ConfigImage& image,
                                      const Context& context) {
    // The rendered text is parsed as a TOML value and applied to a copy whose owned bits are all
    // flipped, so apply must write every owned bit. The value is kept only if the copy then equals
    // the image in every byte.
    const std::optional<std::string> value = it.render(image, context);
    if (!value) return std::nullopt;
    toml::table doc;
    try {
        doc = toml::parse("v = " + *value);
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
    const toml::node* n = doc.get("v");
    if (!n) return std::nullopt;
    ConfigImage copy = image;
    // For example, mask 0x1C on byte 0x05 gives 0x19: only the owned bits change, and apply must
    // restore them without touching the others.
    for (const auto& [offset, mask] : it.owns) copy.SetByte(offset, copy.Byte(offset) ^ mask);
    // A refusal by apply, such as a function text that names nothing in this image, drops the
    // value.
    if (!it.apply(*n, copy, context).empty()) return std::nullopt;
    if (!std::equal(copy.Bytes().begin(), copy.Bytes().end(), image.Bytes().begin())) {
        return std::nullopt;
    }
    return value;
}

// A key's value and note as export writes them; `item` points into Items().
struct Rendered {
    const Item* item = nullptr;
    std::string value;
    std::string note;
};

// A run of bytes no key says exactly.
struct Run {
    // A half-open byte range [offset, offset+size) of the image.
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct Document {
    std::vector<Rendered> items;
    std::vector<Run> unnamed;
    // A byte goes to [unnamed] unless all eight of its bits are covered.
    BitMask covered{};  // the bits the items say
    Context context;    // [buttons.masks]
};

// Items that fail ExactValue are skipped, so their bits stay uncovered.
Document Render(const ConfigImage& image) {
    Document d;
    BitMask& covered = d.covered;
    // The masks come from the button codes as the key editor reads them, and they serve as the
    // context for every render.
    d.context.masks = ComboOf(image).masks;
    for (const Item& it : Items()) {
        std::optional<std::string> value = ExactValue(it, image, d.context);
        if (!value) continue;
        for (const auto& [offset, mask] : it.owns) covered[offset] |= mask;
        d.items.push_back({&it, *value, it.note ? it.note(image, d.context) : std::string()});
    }
    // A section's checksum is made again on import, unless it was wrong: then it is kept.
    for (Section s : kAllSections) {
        // The checksum is the last byte of the section's area; marking it fully covered keeps it
        // out of [unnamed]. A wrong checksum stays uncovered and travels as hex.
        if (image.SectionValid(s)) covered[SectionArea(s).end() - 1] = 0xFF;
    }
    // Groups consecutive bytes that are not fully covered. Coverage 0xFF, 0x1C, 0x00, 0xFF gives
    // one run of 2 bytes starting at the second offset; a partly covered byte goes whole into its
    // run.
    for (std::size_t i = 0; i < kImageSize;) {
        if (covered[i] == 0xFF) {
            ++i;
            continue;
        }
        Run r{i, 0};
        while (i < kImageSize && covered[i] != 0xFF) ++i;
        r.size = i - r.offset;
        d.unnamed.push_back(r);
    }
    return d;
}

// What the image keeps at these offsets, for the comment of a run.
std::string AreaWords(Run r) {
    // Names every area the run overlaps (a half-open intersection), separated by commas; the
    // recoil presets and the tail after them are given as ranges from their offsets.
    const struct {
        Area area;
        const char* name;
    } areas[] = {{kVendorSection, "vendor section"},
                 {kUserSection, "user section"},
                 {kProfile1Section, "profile 1"},
                 {kProfile2Section, "profile 2"},
                 {kProfile3Section, "profile 3"},
                 {kReservedBlock, "reserved"},
                 {kUnusedRange, "unused"},
                 {kIdentityBlock, "identity and rapid fire"},
                 {kDeviceMacroArea, "device macro memory"},
                 {kPatchHeader, "patch code header"},
                 {kPatchArea, "patch code"},
                 {{kFireNamesOffset, kFireUnusedOffset - kFireNamesOffset}, "recoil presets"},
                 {{kFireUnusedOffset, kImageSize - kFireUnusedOffset}, "unused"}};
    std::string words;
    for (const auto& a : areas) {
        if (a.area.offset < r.offset + r.size && r.offset < a.area.end()) {
            words += (words.empty() ? "" : ", ") + std::string(a.name);
        }
    }
    // The range is written inclusive: a run at 100 of size 4 reads "bytes 100..103: ...".
    return "bytes " + std::to_string(r.offset) + ".." + std::to_string(r.offset + r.size - 1) +
           ": " + words;
}

// A run of up to 32 bytes is one quoted string. A longer run becomes a list of 32-byte strings: 70
// bytes give strings of 32, 32 and 6 bytes, which import joins back together.
std::string RunValue(const ImageBytes& bytes, Run r) {
    constexpr std::size_t kPerLine = 32;
    const std::span<const std::uint8_t> all(bytes);
    if (r.size <= kPerLine) return Quote(HexText(all.subspan(r.offset, r.size)));
    std::string s = "[\n";
    for (std::size_t o = 0; o < r.size; o += kPerLine) {
        s += "  " + Quote(HexText(all.subspan(r.offset + o, std::min(kPerLine, r.size - o)))) +
             ",\n";
    }
    return s + "]";
}

// DiffTextProfiles uses this to compare runs of the two images.
std::string HexOfRun(const ImageBytes& bytes, Run r) {
    return HexText(std::span<const std::uint8_t>(bytes).subspan(r.offset, r.size));
}

// The node at a dotted section and key; null when the document lacks it.
const toml::node* Find(const toml::table& doc, const std::string& section, const std::string& key) {
    // Walks one table per dotted part: "light.breathing" looks in doc[light][breathing]. Any part
    // that is missing or is not a table gives null.
    const toml::table* t = &doc;
    std::size_t start = 0;
    while (start <= section.size()) {
        const std::size_t dot = section.find('.', start);
        const std::string part =
            section.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const toml::node* n = t->get(part);
        if (!n || !n->as_table()) return nullptr;
        t = n->as_table();
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return t->get(key);
}

// The node's source line as the parser recorded it, for problem messages.
long LineOf(const toml::node& n) {
    return static_cast<long>(n.source().begin.line);
}

}  // namespace

std::string TextProfileProblem::Text() const {
    std::string s;
    if (line > 0) s += "line " + std::to_string(line) + ": ";
    if (!key.empty()) s += key + ": ";
    return s + message;
}

// One problem per line, in the order they were found.
std::string TextProfileImport::Message() const {
    std::string s;
    for (const TextProfileProblem& p : problems) s += (s.empty() ? "" : "\n") + p.Text();
    return s;
}

// Items are written in Items() order, and a table header appears each time the section changes.
std::string ExportTextProfile(const ImageBytes& bytes) {
    const ConfigImage image = ImageOf(bytes);
    const Document d = Render(image);
    std::string out =
        "# tkmv745x configuration as text: the mouse's whole image. Edit the values and\n"
        "# write it into the mouse with `tkmvctl import FILE`. Every byte a key below does not\n"
        "# say is kept as hexadecimal in [unnamed] at the end.\n"
        "format = " +
        std::to_string(kTextProfileFormat) + "\n";
    std::string section;
    for (const Rendered& r : d.items) {
        if (r.item->section != section) {
            // The combination options comment and the [buttons.masks] table are written right
            // after the combination buttons, when the next section begins.
            if (section == "buttons.combination") {
                out += ComboOptionsComment(image);
                out += "\n# The combination mask of each kind of button (0 none, 1..8): a button's\n"
                       "# text gives its code with this mask (the engineer's mask choices)\n[" +
                       std::string(kMaskSection) + "]\n";
                for (const MaskKey& m : kMaskKeys) {
                    out += std::string(m.key) + " = " + std::to_string(d.context.masks.*m.member) + "\n";
                }
            }
            section = r.item->section;
            out += "\n";
            if (const char* title = SectionTitle(section)) out += "# " + std::string(title) + "\n";
            out += "[" + section + "]\n";
        }
        // Each value is already a TOML value that ExactValue has read back.
        out += r.item->key + " = " + r.value;
        if (!r.note.empty()) out += "  # " + r.note;
        out += "\n";
    }
    out +=
        "\n# The bytes no key above says (reserved bytes, patch code, values no name says\n"
        "# exactly), as hexadecimal, by their offset in the image. A section checksum not given\n"
        "# here is made again when the file is imported.\n"
        "[unnamed]\n";
    // Each run is keyed by its decimal offset, which import reads back as the run's start.
    for (const Run& r : d.unnamed) {
        out += "# " + AreaWords(r) + "\n";
        out += std::to_string(r.offset) + " = " + RunValue(bytes, r) + "\n";
    }
    return out;
}

// Collects every problem it can before giving up; an image is returned only when none was found.
TextProfileImport ImportTextProfile(std::string_view text) {
    TextProfileImport result;
    auto problem = [&](long line, std::string key, std::string message) {
        result.problems.push_back({line, std::move(key), std::move(message)});
    };
    // The size limit is checked before the parser sees the text.
    if (text.size() > kMaxTextProfileSize) {
        problem(0, "", "the text is " + std::to_string(text.size()) + " bytes; a text profile has at most " +
                           std::to_string(kMaxTextProfileSize));
        return result;
    }
    toml::table doc;
    try {
        doc = toml::parse(text);
    } catch (const toml::parse_error& e) {
        problem(static_cast<long>(e.source().begin.line), "", std::string(e.description()));
        return result;
    }

    // Every key must be one of ours.
    std::set<std::string> itemPaths;
    // The known paths are each item's section.key and the mask keys; the known sections are every
    // prefix of an item's section, so [buttons] alone is a known table.
    std::set<std::string> sections{"unnamed", kMaskSection};
    for (const MaskKey& m : kMaskKeys) itemPaths.insert(std::string(kMaskSection) + "." + m.key);
    for (const Item& it : Items()) {
        itemPaths.insert(it.Path());
        // For "buttons.profile1" this inserts "buttons" and then the whole section; for "cpi" it
        // inserts just "cpi".
        for (std::size_t dot = 0; dot != std::string::npos;) {
            dot = it.section.find('.', dot + 1);
            sections.insert(it.section.substr(0, dot));
        }
    }
    // Recursive, so nested sections are checked at every depth; `prefix` is the dotted path of the
    // table being walked.
    std::function<void(const toml::table&, const std::string&)> walk =
        [&](const toml::table& t, const std::string& prefix) {
            for (auto&& [k, v] : t) {
                const std::string key(k.str());
                const std::string path = prefix.empty() ? key : prefix + "." + key;
                // format is checked separately below, and keys in [unnamed] are checked when the
                // runs are read.
                if (prefix.empty() && key == "format") continue;
                if (prefix == "unnamed" || itemPaths.count(path)) continue;
                // A known section must be a table, and its keys are checked in turn.
                if (sections.count(path)) {
                    if (const toml::table* sub = v.as_table()) {
                        walk(*sub, path);
                    } else {
                        problem(LineOf(v), path, WrongType(v, "a table [" + path + "]"));
                    }
                    continue;
                }
                // The keys this table may hold, for the nearest to a mistyped one.
                std::vector<std::string> known;
                const std::string head = prefix.empty() ? "" : prefix + ".";
                // The candidates are the next path part of every known path under this table:
                // under "buttons.", the path buttons.profile1.3 offers profile1.
                for (const std::set<std::string>* paths : {&itemPaths, &sections}) {
                    for (const std::string& p : *paths) {
                        if (p.size() <= head.size() || p.compare(0, head.size(), head) != 0)
                            continue;
                        const std::string next = p.substr(head.size(), p.find('.', head.size()) - head.size());
                        if (std::find(known.begin(), known.end(), next) == known.end())
                            known.push_back(next);
                    }
                }
                problem(LineOf(v), path, "unknown key" + DidYouMean(key, known));
            }
        };
    walk(doc, "");

    // A wrong or missing format is a problem, but the checks go on, so one run lists every other
    // problem too.
    if (const toml::node* format = doc.get("format")) {
        const auto* f = format->as_integer();
        if (!f || f->get() != kTextProfileFormat) {
            problem(LineOf(*format), "format",
                    "this program reads format " + std::to_string(kTextProfileFormat));
        }
    } else {
        problem(0, "format", "missing (format = " + std::to_string(kTextProfileFormat) + ")");
    }

    // The masks the buttons' texts are read with; a missing one is 0 (no mask).
    Context context;
    // Mask values must be 0..8; a bad one is reported and left at 0.
    for (const MaskKey& m : kMaskKeys) {
        const toml::node* n = Find(doc, kMaskSection, m.key);
        if (!n) continue;
        std::string why;
        const auto v = Whole(*n, 0, 8, why);
        if (!v) {
            problem(LineOf(*n), std::string(kMaskSection) + "." + m.key, why);
            continue;
        }
        context.masks.*m.member = static_cast<int>(*v);
    }

    // `defined` records, per byte, which bits the document has set so far.
    ConfigImage image;
    BitMask defined{};
    // The hexadecimal runs first: a named key over the same bits says them.
    if (const toml::node* unnamed = doc.get("unnamed")) {
        // A [unnamed] that is not a table has already been reported by the walk.
        if (const toml::table* t = unnamed->as_table()) {
            for (auto&& [k, v] : *t) {
                const std::string key(k.str());
                const std::string path = "unnamed." + key;
                std::size_t offset = 0;
                // An offset key is one to four decimal digits: "0100" gives 100, and "12345" is
                // refused.
                bool digits = !key.empty() && key.size() <= 4;
                for (char c : key) {
                    if (c < '0' || c > '9') digits = false;
                }
                if (digits) offset = static_cast<std::size_t>(std::stoul(key));
                if (!digits || offset >= kImageSize) {
                    problem(LineOf(v), path, "the key is an offset in the image (0..2047)");
                    continue;
                }
                std::string hex;
                // A run may be one string or a list of strings joined in order, as RunValue writes
                // long runs.
                if (const auto* s = v.as_string()) {
                    hex = s->get();
                } else if (const auto* a = v.as_array()) {
                    bool ok = true;
                    for (std::size_t i = 0; i < a->size() && ok; ++i) {
                        if (const auto* s = a->get(i)->as_string()) {
                            hex += s->get();
                        } else {
                            problem(LineOf(*a->get(i)), path,
                                    Entry(i, WrongType(*a->get(i), "hexadecimal digits in quotes")));
                            ok = false;
                        }
                    }
                    if (!ok) continue;
                } else {
                    problem(LineOf(v), path, WrongType(v, "hexadecimal digits in quotes"));
                    continue;
                }
                const auto bytes = ParseHex(hex);
                // Empty hex is refused, as is an odd digit count or a stray character.
                if (!bytes || bytes->empty()) {
                    problem(LineOf(v), path, "needs hexadecimal digits, two a byte");
                    continue;
                }
                // For example, 4 bytes from offset 2046 would end at 2050, past the end of the
                // image.
                if (offset + bytes->size() > kImageSize) {
                    problem(LineOf(v), path,
                            std::to_string(bytes->size()) + " bytes from offset " + key +
                                " run past the end of the image (2048 bytes)");
                    continue;
                }
                // Run bytes are marked fully defined; a key applied later over the same bits
                // overwrites them.
                for (std::size_t i = 0; i < bytes->size(); ++i) {
                    image.SetByte(offset + i, (*bytes)[i]);
                    defined[offset + i] = 0xFF;
                }
            }
        }
    }

    std::vector<const Item*> order;
    for (const Item& it : Items()) order.push_back(&it);
    // The stable sort keeps document order among items of equal order. The memory mark (10), rapid
    // fire (20), macros (30), light type (40) and effect (45) thus come before the default 50 and
    // the buttons (90).
    std::stable_sort(order.begin(), order.end(),
                     [](const Item* a, const Item* b) { return a->order < b->order; });
    for (const Item* it : order) {
        const toml::node* n = Find(doc, it->section, it->key);
        if (!n) continue;
        // A key the document lacks is skipped here and reported below if its bits stay undefined.
        const std::string why = it->apply(*n, image, context);
        if (!why.empty()) {
            problem(LineOf(*n), it->Path(), why);
            continue;
        }
        // Only a key applied without refusal marks its bits as defined.
        for (const auto& [offset, mask] : it->owns) defined[offset] |= mask;
    }
    // The missing-key checks would only repeat these problems, so the import stops here.
    if (!result.problems.empty()) return result;

    for (Section s : kAllSections) {
        // A section whose checksum byte no run gave gets a fresh checksum over the bytes now set;
        // a checksum given in [unnamed] is kept as given.
        const std::size_t at = SectionArea(s).end() - 1;
        if (defined[at] == 0) {
            image.StoreSectionChecksum(s);
            defined[at] = 0xFF;
        }
    }
    // Every bit must come from somewhere: a key the document lacks is named.
    std::set<std::string> missing;
    // Each key with any owned bit still undefined is named once, at its first gap.
    for (const Item& it : Items()) {
        for (const auto& [offset, mask] : it.owns) {
            if ((defined[offset] & mask) != mask) {
                if (missing.insert(it.Path()).second) {
                    problem(0, it.Path(), "missing (or give its bytes in [unnamed])");
                }
                break;
            }
        }
    }
    // A remaining undefined range in which no key owns a byte could only have come from [unnamed],
    // so it is reported by offset. Ranges that touch an owned byte were already named above.
    for (std::size_t i = 0; i < kImageSize;) {
        if (defined[i] == 0xFF) {
            ++i;
            continue;
        }
        const std::size_t from = i;
        while (i < kImageSize && defined[i] != 0xFF) ++i;
        bool named = false;
        for (const Item& it : Items()) {
            for (const auto& [offset, mask] : it.owns) {
                if (offset >= from && offset < i) named = true;
            }
        }
        if (!named) {
            problem(0, "unnamed." + std::to_string(from),
                    "missing: nothing gives " + AreaWords({from, i - from}));
        }
    }
    if (!result.problems.empty()) return result;
    // Only the working bytes are returned.
    result.image = BytesOf(image);
    return result;
}

// Both images are rendered as export would render them, so they differ here only where their
// documents would.
std::vector<TextProfileDifference> DiffTextProfiles(const ImageBytes& a, const ImageBytes& b) {
    const Document da = Render(ImageOf(a));
    const Document db = Render(ImageOf(b));
    std::vector<TextProfileDifference> out;
    // A key that one document cannot say exactly shows "-" on that side.
    const auto valueIn = [](const Document& d, const Item* it) -> std::optional<std::string> {
        for (const Rendered& r : d.items) {
            if (r.item == it) return r.value;
        }
        return std::nullopt;
    };
    for (const Item& it : Items()) {
        const auto va = valueIn(da, &it);
        const auto vb = valueIn(db, &it);
        // Equal optionals, including two absent ones, are no difference.
        if (va == vb) continue;
        TextProfileDifference d;
        d.key = it.Path();
        d.a = va ? *va : "-";
        d.b = vb ? *vb : "-";
        out.push_back(std::move(d));
    }
    for (const MaskKey& m : kMaskKeys) {
        // Each image's masks as the key editor read them from its button codes.
        const int va = da.context.masks.*m.member;
        const int vb = db.context.masks.*m.member;
        if (va != vb) {
            out.push_back({std::string(kMaskSection) + "." + m.key, std::to_string(va),
                           std::to_string(vb)});
        }
    }
    // The hexadecimal runs, by offset; bytes said by a key in one and not in the other are
    // already named above.
    std::set<std::size_t> offsets;
    // Runs are paired by their start offset; an offset present in only one document shows up as a
    // difference of sizes.
    for (const Run& r : da.unnamed) offsets.insert(r.offset);
    for (const Run& r : db.unnamed) offsets.insert(r.offset);
    for (std::size_t offset : offsets) {
        const auto runIn = [offset](const Document& d) -> std::optional<Run> {
            for (const Run& r : d.unnamed) {
                if (r.offset == offset) return r;
            }
            return std::nullopt;
        };
        const auto ra = runIn(da);
        const auto rb = runIn(db);
        TextProfileDifference d;
        d.key = "unnamed." + std::to_string(offset);
        if (ra && rb && ra->size == rb->size) {
            int bytes = 0;
            // A byte of a run may also hold bits a key says: those differ above already.
            for (std::size_t i = offset; i < offset + ra->size; ++i) {
                // Counts bytes that differ in a bit not covered in both documents; bits covered in
                // both were compared through their keys.
                const auto named = static_cast<std::uint8_t>(da.covered[i] & db.covered[i]);
                bytes += ((a[i] ^ b[i]) & ~named) != 0;
            }
            if (bytes == 0) continue;
            d.a = std::to_string(bytes) + (bytes == 1 ? " byte differs" : " bytes differ");
            d.b = d.a;
        } else {
            // Runs of different size, or found in only one document, are shown by their sizes.
            d.a = ra ? std::to_string(ra->size) + " bytes" : "-";
            d.b = rb ? std::to_string(rb->size) + " bytes" : "-";
            if (ra && rb && HexOfRun(a, *ra) == HexOfRun(b, *rb)) continue;
        }
        out.push_back(std::move(d));
    }
    return out;
}

// Only the extension counts, without regard to case: "profile.TOML" is a text profile.
bool IsTextProfilePath(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".toml";
}

}  // namespace tkmv
