/*
 * Routes a change to one configuration field through the editor of the page that owns that field,
 * so the change follows the same rules as that page. PageOf tries each entry of kPages in order,
 * and the first whose owner test accepts the field handles it. WithValue turns the checked text
 * into the field's number by parsing it into a copy of the image and reading it back. Each setter
 * gets the failure count taken in SetThroughPage before the edit. It reports a refused edit as
 * nothing sent, and a failed one, or one during which the failure count rose, as kExitDeviceIo.
 */
#include "cli/field_rules.h"

#include <array>
#include <string_view>
#include <utility>

#include "cli/verbs.h"
#include "engineer/engineer_editor.h"
#include "fire/rapid_fire.h"
#include "settings/cpi_editor.h"
#include "settings/light_editor.h"
#include "settings/profile_switch.h"
#include "skin/org_options.h"

namespace tkmv::cli {

namespace {

// The value of a checked text, as the field holds it.
long ValueOf(const ConfigImage& image, const Field& f, const std::string& text) {
    // The text is parsed into a copy and read back, so the value is exactly what the field would
    // store, and the session's image is untouched.
    ConfigImage scratch = image;
    ParseAndSetField(scratch, f, text);
    switch (f.kind) {
        case FieldKind::Word:
        case FieldKind::HexWord:
            return scratch.Word(f.bits.offset);
        case FieldKind::Signed:
            // Signed fields are one byte read as two's complement, e.g. 0xFE gives -2.
            return static_cast<std::int8_t>(scratch.Byte(f.bits.offset));
        default:
            return scratch.Get(f.bits);
    }
}

KeyCode CodeOf(const ConfigImage& image, const Field& f, const std::string& text) {
    ConfigImage scratch = image;
    ParseAndSetField(scratch, f, text);
    KeyCode code{};
    // The key code is the code.size() bytes from the field's offset, as parsed into the copy.
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = scratch.Byte(f.bits.offset + i);
    return code;
}

// Whether the edit's writes reached the mouse; an I/O failure is told.
int Reached(Session& s, bool sent, std::uint64_t failuresBefore, const Field& f) {
    // The send is recorded before the outcome is judged, so a failed edit still counts as sent.
    s.MarkSent();
    // `sent` false or any new failure since `failuresBefore` turns into kExitDeviceIo.
    if (!sent || s.health().Failures() != failuresBefore) {
        s.Error("the mouse did not take the change of " + f.name + " (device I/O failure)");
        return kExitDeviceIo;
    }
    return kExitOk;
}

// An edit the page's editor did not make: nothing was sent.
int NotMade(Session& s, const Field& f, const std::string& why) {
    // An empty reason gets the general text; every message ends with "nothing was sent".
    return s.messages().RuleRefused(
        f.name + ": " + (why.empty() ? std::string("the page makes no such change") : why) +
        "; nothing was sent");
}

std::optional<BreathingValue> BreathingOf(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kNames{"Lower", "Upper", "LowerTime",
                                                            "UpperTime", "StepTime"};
    // kBreathingValues is indexed by position in kNames, so both must keep the same order.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) return kBreathingValues[i];
    }
    return std::nullopt;
}

// ---- The light page: breathing values, effects and their enable bits, LED count, type

bool IsModeBit(const Field& f) {
    // Only "Mode0" to "Mode5" match: five characters, with the last a digit from 0 to 5.
    return f.name.size() == 5 && f.name.rfind("Mode", 0) == 0 && f.name[4] >= '0' &&
           f.name[4] <= '5';
}

// A colour byte of one of `count` colours from `first` on: the colour (1..count) and the
// channel (0 red, 1 green, 2 blue).
std::optional<std::pair<int, int>> ColourByte(const Field& f, std::size_t first, int count) {
    // Only whole 8-bit Bits fields inside the run of `count` three-byte colours qualify. For
    // example, offset first+7 gives colour 7/3+1 = 3 and channel 7%3 = 1, green.
    const std::size_t offset = f.bits.offset;
    if (f.kind != FieldKind::Bits || f.bits.width != 8 || offset < first ||
        offset >= first + 3 * static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>((offset - first) / 3) + 1,
                     static_cast<int>((offset - first) % 3)};
}

std::optional<std::pair<int, int>> BaseColourByte(const Field& f) {
    return ColourByte(f, BaseColourOffset(1), kBaseColourCount);
}

bool LightOwns(const Field& f) {
    // LEDMode is owned here too; SetLight handles it last, by changing the light type.
    return BreathingOf(f.name) || IsModeBit(f) || BaseColourByte(f) || f.name == "BreMode" ||
           f.name == "LEDNum" || f.name == "LEDMode" || f.name == "ProfileColor" ||
           f.name == "BtnEFT";
}

// The engineer's profile colour (cb_ProfileColor): its position for a colour nibble, the
// colours 1..10 (0..9) and the fixed colour (15); nothing for the nibbles that name no colour.
std::optional<int> ProfileColourItem(long nibble) {
    // Nibbles 0..9 map to the same list position, 15 to the fixed colour, and 10..14 to nothing.
    if (nibble >= 0 && nibble <= 9) return static_cast<int>(nibble);
    if (nibble == 15) return kFixedColourItem;
    return std::nullopt;
}

// The profile colour and the button flash, as the engineer's lists send them.
int SetProfileLight(Session& s, const Field& f, long v, std::uint64_t before) {
    LightEditor& light = LightEditorOf(s);
    const ConfigImage& image = s.image();
    LightResult r;
    if (f.name == "ProfileColor") {
        const std::optional<int> item = ProfileColourItem(v);
        if (!item) {
            return s.messages().OutOfRange(
                "ProfileColor: 0..9 (colour 1..10) or 15 (the fixed colour); " + std::to_string(v) +
                " names no colour; nothing was sent");
        }
        // The game profile's offset stays as the image holds it.
        r = light.SetCurrentProfile(-1, *item, image.Byte(kProfileSwitchBytes.offset + 2));
    } else {
        // The flash byte: off or on; the page itself adds 4 in the game profile with the gun
        // key panel, and writes 4 and 5 nowhere else.
        const bool game = image.Profile() == 1 && light.Context().gunDisplay;
        // 0 and 1 are always accepted, and 4 or more only in the game profile with the gun panel.
        // The editor gets v%4, so 5 there becomes 1 and the page adds the 4 itself.
        if (v == 2 || v == 3 || (v >= 4 && !game)) {
            return s.messages().OutOfRange(
                "BtnEFT: 0 (off) or 1 (on)" +
                std::string(game ? ", here 4 or 5" : "; 4 and 5 only in the game profile") +
                "; nothing was sent");
        }
        r = light.SetButtonFlash(static_cast<int>(v % 4));
    }
    if (!r.ok()) return NotMade(s, f, "");
    return Reached(s, r.sent, before, f);
}

int SetLight(Session& s, const Field& f, long v, std::uint64_t before) {
    LightEditor& light = LightEditorOf(s);
    // The light type is read once; it decides which effects exist for the mode bits and BreMode.
    const LightType type = light.View().type;
    if (const std::optional<BreathingValue> b = BreathingOf(f.name)) {
        const LightResult r = light.SetBreathing(*b, std::to_string(v));
        if (!r.ok()) return NotMade(s, f, "");
        return Reached(s, r.sent, before, f);
    }
    if (const auto colour = BaseColourByte(f)) {
        const LightResult r =
            light.SetColourComponent(colour->first, colour->second, std::to_string(v));
        if (!r.ok()) return NotMade(s, f, "");
        return Reached(s, r.sent, before, f);
    }
    if (IsModeBit(f)) {
        const int code = f.name[4] - '0';
        if (EffectItemOfCode(type, code) < 0) {
            return s.messages().RuleRefused(f.name + ": the " + LightTypeText(type) +
                                            " light has no effect " + std::to_string(code) +
                                            " to enable; nothing was sent");
        }
        // All current Mode bits are copied and only the one named is changed, because
        // SetEnabledEffects takes the whole set.
        std::array<bool, 6> boxes{};
        for (int c = 0; c < kEffectButtonCount; ++c) {
            boxes[static_cast<std::size_t>(c)] = s.image().Mode(c);
        }
        boxes[static_cast<std::size_t>(code)] = v != 0;
        const LightResult r = light.SetEnabledEffects(boxes);
        if (!r.ok()) return NotMade(s, f, "");
        return Reached(s, r.sent, before, f);
    }
    if (f.name == "BreMode") {
        // BreMode holds an effect code, turned into its list position for this light type. A code
        // the type lacks is refused with the list of valid codes.
        const int item = EffectItemOfCode(type, static_cast<int>(v));
        if (item < 0) {
            std::string codes;
            for (int c : EffectCodes(type)) {
                codes += (codes.empty() ? "" : ", ") + std::to_string(c);
            }
            return s.messages().OutOfRange("BreMode: the " + std::string(LightTypeText(type)) +
                                           " light's effects are " + codes + "; nothing was sent");
        }
        // An effect whose Mode bit is clear cannot be selected, just as on the page.
        if (!s.image().Mode(static_cast<int>(v))) {
            return s.messages().RuleRefused(
                "BreMode: the effect " + EffectName(type, static_cast<int>(v)) +
                " is disabled (Mode" + std::to_string(v) + " is 0); nothing was sent");
        }
        const LightResult r = light.SelectEffectItem(item);
        if (!r.ok()) return NotMade(s, f, "");
        return Reached(s, r.sent, before, f);
    }
    if (f.name == "LEDNum") {
        if (type != LightType::Nt) {
            return s.messages().RuleRefused(
                "LEDNum: only the NT light has an LED count (this one is " +
                std::string(LightTypeText(type)) + "); nothing was sent");
        }
        // The field stores the count minus one, e.g. 7 means 8 LEDs.
        const LightResult r = light.SetLedCount(static_cast<int>(v) + 1);
        if (!r.ok()) return NotMade(s, f, "");
        return Reached(s, r.sent, before, f);
    }
    if (f.name == "ProfileColor" || f.name == "BtnEFT") return SetProfileLight(s, f, v, before);
    // LEDMode
    return ChangeLightType(s, LightTypeFromLedMode(static_cast<std::uint8_t>(v)));
}

// ---- The CPI levels: their count, values and the current level

int CpiOutcome(Session& s, const Field& f, const CpiResult& r, std::uint64_t before) {
    // The CPI editor's own reason, when it has one, goes into the refusal.
    if (!r.ok()) return NotMade(s, f, r.message);
    return Reached(s, r.sent, before, f);
}

std::optional<std::pair<int, int>> CpiColourByte(const Field& f) {
    return ColourByte(f, CpiColourOffset(1), kCpiLevelCount);
}

bool CpiOwns(const Field& f) {
    return f.kind == FieldKind::CpiIndex || CpiColourByte(f) || f.name == "CPISteps" ||
           f.name == "CurrentCPI";
}

int SetCpi(Session& s, const Field& f, long v, std::uint64_t before) {
    const bool level = f.kind == FieldKind::CpiIndex;
    const std::optional<std::pair<int, int>> colour = CpiColourByte(f);
    CpiEditor& cpi = CpiEditorOf(s);
    const int count = cpi.View().count;
    if (f.name == "CPISteps") {
        // CPISteps stores the level count minus one, e.g. 2 means three levels.
        return CpiOutcome(s, f, cpi.SetLevelCount(static_cast<int>(v) + 1), before);
    }
    // The level the field belongs to (a value, a colour), or the one made current.
    const int n = level ? f.index : colour ? colour->first : static_cast<int>(v) + 1;
    if (n > count) {
        return s.messages().RuleRefused(f.name + ": level " + std::to_string(n) +
                                        " is not in use (" + std::to_string(count) +
                                        " levels; CPISteps or 'cpi count' adds levels); nothing "
                                        "was sent");
    }
    const CpiResult r = level    ? cpi.SetLevelValue(n, static_cast<int>(v))
                        : colour ? cpi.SetColourText(n, colour->second, std::to_string(v))
                                 : cpi.SetCurrentLevel(n);
    return CpiOutcome(s, f, r, before);
}

// ---- The engineer page: its option lists, registers, USB identity and identity numbers

int EngineerOutcome(Session& s, const Field& f, const EngineerResult& r, std::uint64_t before) {
    // Same rules as the engineer verbs, except that an Ignored edit is reported through NotMade as
    // a refusal.
    if (r.outcome == EngineerResult::Outcome::Ignored) return NotMade(s, f, r.message);
    s.MarkSent();
    if (!r.ok() || s.health().Failures() != before) {
        s.Error(r.message.empty()
                    ? "the mouse did not take the change of " + f.name + " (device I/O failure)"
                    : r.message);
        return kExitDeviceIo;
    }
    return kExitOk;
}

bool OptionOwns(const Field& f) {
    // A field is an option when an engineer option named "cb_" plus the field's name exists.
    // SetOption relies on that, dereferencing the lookup without a test.
    return FindEngineerOption("cb_" + f.name) != nullptr;
}

int SetOption(Session& s, const Field& f, long v, std::uint64_t before) {
    const EngineerOption* option = FindEngineerOption("cb_" + f.name);
    int item = -1;
    // The value must be one the option lists. If it appears more than once, the last position
    // wins.
    for (std::size_t i = 0; i < option->values.size(); ++i) {
        if (option->values[i] == v) item = static_cast<int>(i);
    }
    if (item < 0) {
        return s.messages().OutOfRange(f.name + ": the engineer page does not write " +
                                       std::to_string(v) + "; nothing was sent");
    }
    // A new report rate restarts the mouse; the read that follows is a new one.
    if (f.write == FieldWrite::ReportRate) s.session().ForgetLastRead();
    return EngineerOutcome(s, f, s.Engineer().SelectOption(*option, item), before);
}

// The register edit (0 .. kEngineerRegisterCount - 1) of a register field.
std::optional<int> RegisterOf(const Field& f) {
    if (f.kind != FieldKind::HexByte) return std::nullopt;
    for (int i = 0; i < kEngineerRegisterCount; ++i) {
        if (EngineerRegisterOffset(i) == f.bits.offset) return i;
    }
    return std::nullopt;
}

bool EngineerOwns(const Field& f) {
    return RegisterOf(f) || f.name == "VID" || f.name == "PID" || f.name == "ManuID" ||
           f.name == "ProdID";
}

int SetEngineer(Session& s, const Field& f, long v, std::uint64_t before) {
    EngineerEditor& e = s.Engineer();
    // The number is passed as text, in the form the editor takes: two hex digits for a register
    // and four for VID or PID.
    const auto value = static_cast<unsigned>(v);
    EngineerResult r;
    if (const std::optional<int> reg = RegisterOf(f)) {
        r = e.EditRegister(*reg, HexText2(value));
    } else if (f.name == "VID") {
        r = e.SetVid(HexText4(value));
    } else if (f.name == "PID") {
        r = e.SetPid(HexText4(value));
    } else {
        // The two numbers are stored together, as the page's Vendor/Product edits do.
        const bool manu = f.name == "ManuID";
        // The other number is taken from the current image, so only the named one changes.
        r = e.SetIdentityNumbers(std::to_string(manu ? value : s.image().ManuID()),
                                 std::to_string(manu ? s.image().ProdID() : value));
    }
    return EngineerOutcome(s, f, r, before);
}

int SetUsbString(Session& s, const Field& f, const std::string& text, std::uint64_t before) {
    return EngineerOutcome(s, f, s.Engineer().SetUsbString(text), before);
}

bool UsbStringOwns(const Field& f) {
    // Any Text field is taken as the USB string.
    return f.kind == FieldKind::Text;
}

// ---- The key page's gun tab: the recoil offsets

bool OffsetOwns(const Field& f) {
    return f.kind == FieldKind::Signed;
}

int SetOffset(Session& s, const Field& f, long v, std::uint64_t before) {
    const bool yAxis = f.name[0] == 'Y';
    // Names have the form XOffset<n> or YOffset<n>, e.g. "YOffset3" gives axis Y and n 3. Nothing
    // is returned from the edit, so only the failure counter can report a failure.
    const int n = std::stoi(f.name.substr(7));  // XOffset<n>, YOffset<n>
    s.Keys().SetRecoilOffset(yAxis, n, std::to_string(v));
    return Reached(s, true, before, f);
}

// ---- Rapid fire: a key's definition, and the buttons that carry it

// Fire<n>Count, Fire<n>Time
bool FireOwns(const Field& f) {
    // At least nine characters, "Fire", then one digit from 1 to kFireKeyCount; the rest must be
    // "Count" or "Time".
    if (f.name.size() < 9 || f.name.rfind("Fire", 0) != 0 || f.name[4] < '1' ||
        f.name[4] > '0' + kFireKeyCount) {
        return false;
    }
    return f.name.substr(5) == "Count" || f.name.substr(5) == "Time";
}

int SetFireKey(Session& s, const Field& f, long v, std::uint64_t before) {
    const std::string part = f.name.substr(5);
    const int n = f.name[4] - '0';
    RapidFireEditor& fire = RapidFireEditorOf(s);
    // Key n's current definition (1-based) is copied, so the part not named keeps its value. Count
    // stores the repeat minus one, e.g. 0 means one shot.
    FireKeyDef def = fire.Defs()[static_cast<std::size_t>(n - 1)];
    if (part == "Count") {
        def.repeat = static_cast<int>(v) + 1;
    } else {
        def.interval = static_cast<int>(v);
    }
    const bool sent = fire.Apply(n, def);
    // Called after Apply whatever it returned.
    s.ImageChangedBeneathKeys();
    return Reached(s, sent, before, f);
}

// ---- The key page's buttons and the profile buttons

bool ButtonOwns(const Field& f) {
    // Only code fields with a non-zero profile belong to the key page.
    return f.kind == FieldKind::Code && f.profile != 0;
}

int SetButton(Session& s, const Field& f, const std::string& text, std::uint64_t before) {
    const KeyTarget target{KeyTarget::Kind::KeyPage, f.profile, f.index};
    const EditResult r = s.Keys().AssignCode(target, CodeOf(s.image(), f, text));
    // A refused assignment gets the page's reason plus the rule it keeps: the last Left Key of
    // profile 1 stays.
    if (r.outcome == EditResult::Outcome::Refused) {
        return s.messages().RuleRefused(f.name + ": " + r.message + ": button " +
                                        std::to_string(f.index) +
                                        " is the last Left Key of profile 1; nothing was sent");
    }
    if (!r.ok()) return NotMade(s, f, r.message);
    return Reached(s, r.sent, before, f);
}

bool ProfileOwns(const Field& f) {
    return f.name == "Profile";
}

int SetProfile(Session& s, const Field& f, long v, std::uint64_t before) {
    // The gun display option is loaded on every call and decides which switch choices apply. The
    // field holds the profile minus one. The switch reports no result, so only the failure counter
    // judges it.
    const bool gunDisplay = LoadOrgOptions().options.GunDisplayEnable;
    ProfileEditor(s.transfer())
        .Switch(static_cast<int>(v) + 1, ProfileSwitchChoicesOf(s.image(), gunDisplay));
    return Reached(s, true, before, f);
}

// A page's edit of a number: the value the checked text stands for.
template <int (*Set)(Session&, const Field&, long, std::uint64_t)>
int WithValue(Session& s, const Field& f, const std::string& text, std::uint64_t before) {
    // The setter gets the stored value, not the text, e.g. a Signed byte as a negative number.
    return Set(s, f, ValueOf(s.image(), f, text), before);
}

// The pages that edit fields: which fields, and how a value is set there.
struct Page {
    const char* name;
    bool (*owns)(const Field&);
    int (*set)(Session&, const Field&, const std::string& text, std::uint64_t failuresBefore);
};

// Order matters: PageOf takes the first page whose owner test accepts a field.
constexpr std::array<Page, 9> kPages{{
    {"the light page", LightOwns, WithValue<SetLight>},
    {"the advanced page's CPI levels", CpiOwns, WithValue<SetCpi>},
    {"the engineer page's options", OptionOwns, WithValue<SetOption>},
    {"the engineer page", EngineerOwns, WithValue<SetEngineer>},
    {"the engineer page", UsbStringOwns, SetUsbString},
    {"the rapid-fire keys", FireOwns, WithValue<SetFireKey>},
    {"the key page", ButtonOwns, SetButton},
    {"the key page's gun tab", OffsetOwns, WithValue<SetOffset>},
    {"the profile buttons", ProfileOwns, WithValue<SetProfile>},
}};

const Page* PageOf(const Field& f) {
    for (const Page& p : kPages) {
        if (p.owns(f)) return &p;
    }
    return nullptr;
}

}  // namespace

// The owning page's name, or null when no page edits the field.
const char* PageOfField(const Field& f) {
    const Page* page = PageOf(f);
    return page ? page->name : nullptr;
}

std::optional<int> SetThroughPage(Session& s, const Field& f, const std::string& text) {
    const Page* page = PageOf(f);
    // No owning page gives nullopt, leaving the field to the caller.
    if (!page) return std::nullopt;
    // The failure count is taken here, before the page sends anything.
    return page->set(s, f, text, s.health().Failures());
}

}  // namespace tkmv::cli
