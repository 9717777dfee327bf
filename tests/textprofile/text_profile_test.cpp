// The text form of the configuration image: round trips over several images, the errors of a
// document, and the differences between two images.

#include "textprofile/text_profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/profile_file.h"
#include "macros/device_macro_area.h"
#include "macros/macro_lines.h"
#include "macros/name_field.h"

namespace tkmv {
namespace {

// Tests the text form of the configuration image through ExportTextProfile, ImportTextProfile and
// DiffTextProfiles. Test images come from the built-in defaults, an edited default, seeded noise,
// an erased image and a zeroed image. Exporting, importing and exporting again must give the same
// bytes and the same text. The edit cases change exported text by string replacement through
// `Edited`, so they rely on the exact wording the export produces. `LineOfText` checks the line
// numbers the import reports, and a seeded random editor checks that every document the import
// accepts round-trips like an exported one.
ImageBytes DefaultImage(int n) {
    ImageBytes b{};
    // EXPECT rather than ASSERT: a failed load is recorded but the test goes on with whatever `b`
    // then holds.
    EXPECT_TRUE(LoadDefaultImage(n, b).ok());
    return b;
}

// Sends the bytes through a ConfigImage to store the checksum of each section in kAllSections,
// then copies them back, so the image carries stored checksums like one the program would write.
void Fix(ImageBytes& b) {
    ConfigImage c;
    std::copy(b.begin(), b.end(), c.Bytes().begin());
    for (Section s : kAllSections) c.StoreSectionChecksum(s);
    std::copy(c.Bytes().begin(), c.Bytes().end(), b.begin());
}

// Default image 1 as a user leaves it: other buttons, levels, colours, light, two device macros
// (one named as a function is), a rapid-fire setting, a recoil preset.
ImageBytes EditedImage() {
    // Built on default image 1. The tests below expect some setters to show up in the text one
    // higher than the stored value: SetCPISteps(2) as "levels = 3", SetCurrentCPI(1) as "current =
    // 2", SetFireCount(2, 6) as "key2_repeat = 7".
    ConfigImage c;
    const ImageBytes d = DefaultImage(1);
    std::copy(d.begin(), d.end(), c.Bytes().begin());
    c.SetCPISteps(2);
    // Level indexes 3 and 11 are expected to export as the CPI values 800 and 6400.
    c.SetCpiLevelIndex(1, 3);
    c.SetCpiLevelIndex(2, 11);
    c.SetCpiColour(2, {0x12, 0x34, 0x56});
    c.SetBaseColour(4, {0xAB, 0xCD, 0xEF});
    c.SetCurrentCPI(1);
    c.SetUSBDesc("My Mouse");
    c.SetFireCount(2, 6);
    c.SetFireTime(2, 95);
    c.SetXOffset(3, -7);
    const NameField fwd = EncodeNameFieldUtf8("Forward");
    const NameField two = EncodeNameFieldUtf8("Two");
    std::string error;
    // One macro body (press, wait 50, release), used for both device macros.
    const auto lines = MacroLines::ParseText("1 A CODE:8204\n0 50\n2 A CODE:0204\n", &error);
    EXPECT_TRUE(lines) << error;
    std::vector<std::uint8_t> body = lines->Encode();
    // The area is cleared first so that it holds only the two macros added here.
    auto area = c.Piece(kDeviceMacroArea);
    std::fill(area.begin(), area.end(), 0);
    MacroAreaSpan span(area.data(), kMacroAreaSize);
    EXPECT_EQ(AddMacroToArea(span, fwd, body), AddMacroResult::Added);
    // The second macro's result is not checked; "Two" is what the error cases below edit.
    AddMacroToArea(span, two, body);
    // Slot 5 of profile 1 gets the code that points at the first macro, so its text reads back by
    // that macro's name.
    c.SetSlotCode(1, 5, MacroKeyCode(kFirstMacroAddress));
    c.SetSlotCode(2, 7, {0x02, 0x03, 0x04, 0x05});  // Ctrl+Shift+A+B
    c.SetSlotCode(3, 2, {0xDE, 0xAD, 0xBE, 0xEF});  // no text: kept as its code
    ImageBytes b{};
    std::copy(c.Bytes().begin(), c.Bytes().end(), b.begin());
    Fix(b);
    return b;
}

// An image no name says much of: random bytes, wrong checksums, an unreadable macro area.
ImageBytes NoiseImage(unsigned seed) {
    ImageBytes b{};
    unsigned x = seed;
    // A linear congruential generator fills each byte from bits 16 to 23 of its state, so a seed
    // always gives the same image.
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

// The round trip must hold byte for byte even for images with wrong checksums or an unreadable
// macro area. A second export must also give identical text, so nothing in the image may be lost
// or normalised.
TEST(TextProfileTest, RoundTripsEveryByteAndTheText) {
    struct Case {
        const char* name;
        ImageBytes image;
    };
    std::vector<Case> cases = {{"default 1", DefaultImage(1)},
                               {"default 2", DefaultImage(2)},
                               {"default 3", DefaultImage(3)},
                               {"edited", EditedImage()}};
    // All six seeds share the trace name "noise", so a failure names the case but not the seed.
    for (unsigned seed = 1; seed <= 6; ++seed) cases.push_back({"noise", NoiseImage(seed)});
    ImageBytes erased;
    erased.fill(0xFF);
    cases.push_back({"erased", erased});
    cases.push_back({"zeros", ImageBytes{}});
    // A failing case prints the whole exported text, so the line that did not read back can be
    // found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = ExportTextProfile(c.image);
        const TextProfileImport back = ImportTextProfile(text);
        ASSERT_TRUE(back.ok()) << back.Message() << "\n" << text;
        EXPECT_EQ(*back.image, c.image);
        EXPECT_EQ(ExportTextProfile(*back.image), text);
    }
}

TEST(TextProfileTest, NamesWhatThePagesName) {
    const std::string text = ExportTextProfile(EditedImage());
    for (const char* expected : {
             "[buttons.profile1]\n1 = \"Left Key\"",
             "5 = \"Forward\"",  // the macro, not the forward button: it reads back as the macro
             "7 = \"Ctrl+Shift+A+B\"",
             "2 = \"DEADBEEF\"",
             "levels = 3",
             "values = [800, 6400",
             "\"#123456\"",
             "\"#ABCDEF\"",
             "current = 2",
             "usb_string = \"My Mouse\"",
             "key2_repeat = 7",
             "key2_interval = 95",
             "x_offsets = [0, 0, -7",
             "{ name = \"Forward\", events = [",
             "[unnamed]",
         }) {
        // Each fragment is searched anywhere in the text, so fragments that span lines also check
        // order and layout.
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// Replaces the first occurrence of `from` in the export of `image`.
std::string Edited(const ImageBytes& image, const std::string& from, const std::string& to) {
    // If `from` is missing the test fails and the text comes back unedited, so the import then
    // sees the plain export.
    std::string text = ExportTextProfile(image);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Counts the newlines before the first occurrence and adds one. In "a\nb\ncurrent = 0" that gives
// 1 + 2 = 3.
long LineOfText(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    return 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

TEST(TextProfileTest, EditsAreTakenByName) {
    const ImageBytes image = DefaultImage(1);
    // Appending " #" after the new value turns the old value into a comment, so the edit does not
    // depend on the exported rate.
    const TextProfileImport r = ImportTextProfile(
        Edited(image, "[rate]\nreport_rate = ", "[rate]\nreport_rate = 250 #"));
    ASSERT_TRUE(r.ok()) << r.Message();
    ConfigImage c;
    std::copy(r.image->begin(), r.image->end(), c.Bytes().begin());
    EXPECT_EQ(ReportRateHz(c.RepRate()), 250);
    // The Vendor section stays valid, so the import stores its checksum again after the edit.
    EXPECT_TRUE(c.SectionValid(Section::Vendor));  // the checksum is made again

    const TextProfileImport b = ImportTextProfile(
        Edited(image, "[buttons.profile2]\n1 = \"Left Key\"", "[buttons.profile2]\n1 = \"Ctrl+C\""));
    ASSERT_TRUE(b.ok()) << b.Message();
    std::copy(b.image->begin(), b.image->end(), c.Bytes().begin());
    // "Ctrl+C" is expected as this four-byte key code, and the Profile2 checksum is made again.
    EXPECT_EQ(c.SlotCode(2, 1), (KeyCode{0x02, 0x01, 0x06, 0x00}));
    EXPECT_TRUE(c.SectionValid(Section::Profile2));

    // The middle buttons named by their text take the mask the document gives them.
    ASSERT_EQ(c.SlotCode(1, 3), (KeyCode{0x01, 0x04, 0x00, 0x08}));
    const TextProfileImport m = ImportTextProfile(Edited(image, "middle = 4", "middle = 1"));
    ASSERT_TRUE(m.ok()) << m.Message();
    std::copy(m.image->begin(), m.image->end(), c.Bytes().begin());
    EXPECT_EQ(c.SlotCode(1, 3), (KeyCode{0x01, 0x04, 0x00, 0x01}));
    EXPECT_EQ(c.SlotCode(2, 3), (KeyCode{0x01, 0x04, 0x00, 0x01}));
}

// Names in another case and colours with or without # read as the exported ones: the image is
// the exported image, and exporting it again gives the exported text.
TEST(TextProfileTest, NamesInAnyCaseAndColoursInEitherForm) {
    const ImageBytes image = EditedImage();
    const std::string text = ExportTextProfile(image);
    struct Case {
        const char* from;
        const char* to;
    };
    // Each replacement writes the same value in another spelling, so the import must give exactly
    // the edited image and its export must give the exported text.
    const Case cases[] = {
        {"1 = \"Left Key\"", "1 = \"LEFT key\""},          // a menu entry's text
        {"1 = \"Left Key\"", "1 = \"key_left\""},          // its control name
        {"7 = \"Ctrl+Shift+A+B\"", "7 = \"ctrl+SHIFT+a+b\""},  // a combination
        {"5 = \"10020000\"  # Forward", "5 = \"macro:FORWARD\""},  // a device macro
        {"5 = \"10020000\"  # Forward", "5 = \"Macro:forward\""},
        {"\"#123456\"", "\"123456\""},                     // colours
        {"\"#ABCDEF\"", "\"#abcdef\""},
        {"\"#ABCDEF\"", "\"abcdef\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const TextProfileImport r = ImportTextProfile(Edited(image, c.from, c.to));
        ASSERT_TRUE(r.ok()) << r.Message();
        EXPECT_EQ(*r.image, image);
        EXPECT_EQ(ExportTextProfile(*r.image), text);
    }
    // The light's type and effect (named by that type) in upper and lower case.
    for (const std::string key : {"type = \"", "effect = \""}) {
        for (const auto change : {::toupper, ::tolower}) {
            SCOPED_TRACE(key);
            const std::size_t at = text.find(key);
            ASSERT_NE(at, std::string::npos);
            // `end` is the closing quote, so the replaced span runs from the key up to and
            // including that quote.
            const std::size_t end = text.find('"', at + key.size());
            std::string value = text.substr(at + key.size(), end - at - key.size());
            // The cast to unsigned char keeps ::toupper and ::tolower defined for bytes above 127.
            for (char& ch : value) ch = static_cast<char>(change(static_cast<unsigned char>(ch)));
            const TextProfileImport r = ImportTextProfile(
                Edited(image, text.substr(at, end - at + 1), key + value + "\""));
            ASSERT_TRUE(r.ok()) << r.Message();
            EXPECT_EQ(*r.image, image);
        }
    }
}

// `count` macros of the document's form, each without events.
std::string SmallMacros(int count) {
    // Each macro has one event "00" and a short distinct name, so only the macro count can break a
    // limit.
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += "{ name = \"m" + std::to_string(i) + "\", events = [\"00\"] },\n";
    }
    return s;
}

// `count` macros of 120 key presses and releases each (240 bytes of events).
std::string LongMacros(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // A leading "00" and then 60 press/release pairs make 120 key events per macro.
        s += "{ name = \"long" + std::to_string(i) + "\", events = [\"00\"";
        for (int k = 0; k < 60; ++k) s += ", \"1 A CODE:8204\", \"2 A CODE:0204\"";
        s += "] },\n";
    }
    return s;
}

TEST(TextProfileTest, RefusesABadDocumentNamingLineAndKey) {
    const ImageBytes image = EditedImage();
    struct Case {
        const char* name;
        std::string from, to;
        std::string key;      // of the first problem
        std::string message;  // part of it
    };
    // An empty `key` skips the key check. An empty `message` matches any text, because find("") is
    // 0.
    const std::vector<Case> cases = {
        {"unknown key", "[cpi]\n", "[cpi]\nspeed = 3\n", "cpi.speed", "unknown key"},
        {"mistyped key", "[cpi]\n", "[cpi]\nvalue = 3\n", "cpi.value",
         "unknown key (did you mean values?)"},
        {"unknown section", "[rate]\n", "[turbo]\nx = 1\n[rate]\n", "turbo", "unknown key"},
        {"wrong type", "report_rate = 1000", "report_rate = \"fast\"", "rate.report_rate",
         "must be a whole number, not a text"},
        {"no such rate", "report_rate = 1000", "report_rate = 999", "rate.report_rate",
         "999 Hz is no report rate"},
        {"out of range", "current = 2", "current = 9", "cpi.current", "9 is out of range (1..8)"},
        {"no CPI value", "values = [800", "values = [7000", "cpi.values",
         "entry 1: 7000 is no CPI value"},
        {"too many levels", "values = [800, 6400", "values = [800, 6400, 0, 0, 0, 0, 0, 0, 0",
         "cpi.values", "needs 1 to 8 entries"},
        {"bad colour", "\"#123456\"", "\"#12345G\"", "cpi.colours",
         "\"#12345G\" is no colour (RRGGBB or #RRGGBB)"},
        {"short colour", "\"#123456\"", "\"12345\"", "cpi.colours", "\"12345\" is no colour"},
        {"unknown function", "1 = \"Left Key\"", "1 = \"Left Kee\"", "buttons.profile1.1",
         "\"Left Kee\" names no function (did you mean Left Key?)"},
        {"unknown macro", "5 = \"10020000\"", "5 = \"macro:Fwd\"", "buttons.profile1.5",
         "\"macro:Fwd\" names no function"},
        {"field limit", "key2_interval = 95", "key2_interval = 5000", "rapid_fire.key2_interval",
         ""},
        {"light effect", "effect = \"", "effect = \"Disco\" #\"", "light.effect",
         "\"Disco\" is no effect"},
        {"float", "levels = 3", "levels = 3.5", "cpi.levels", "not a number with a fraction"},
        {"macro name too long", "{ name = \"Two\"", "{ name = \"TwoTwoTwo\"", "macros.list",
         "longer than 8 characters"},
        {"macro event", "{ name = \"Two\", events = [\n", "{ name = \"Two\", events = [\n \"9 X\",\n",
         "macros.list", "entry 2: \"Two\""},
        {"macro key", "{ name = \"Two\", events", "{ name = \"Two\", speed = 1, events",
         "macros.list", "entry 2: unknown key \"speed\""},
        {"macro twice", "{ name = \"Two\"", "{ name = \"Forward\"", "macros.list",
         "a second macro named \"Forward\""},
        {"too many macros", "list = [\n", "list = [\n" + SmallMacros(14), "macros.list",
         "16 macros; the mouse holds at most 15"},
        {"macros too long", "list = [\n", "list = [\n" + LongMacros(3), "macros.list",
         "do not fit the mouse's macro memory"},
        {"mask", "middle = 4", "middle = 9", "buttons.masks.middle", "9 is out of range (0..8)"},
        {"duplicate key", "levels = 3", "levels = 3\nlevels = 3", "", "levels"},
        {"not TOML", "[cpi]", "[cpi", "", ""},
        {"format", "format = 1", "format = 2", "format", "reads format 1"},
        {"unnamed offset", "[unnamed]\n", "[unnamed]\n3000 = \"00\"\n", "unnamed.3000",
         "offset in the image"},
        {"unnamed past end", "[unnamed]\n", "[unnamed]\n2047 = \"0000\"\n", "unnamed.2047",
         "run past the end"},
        {"unnamed not hex", "[unnamed]\n", "[unnamed]\n100 = \"0Z\"\n", "unnamed.100",
         "hexadecimal"},
        {"missing key", "levels = 3\n", "", "cpi.levels", "missing"},
        {"missing section", "[rate]\n", "[rate_gone]\n", "rate_gone", "unknown key"},
    };
    // Only the first problem is checked for key and text; the document may report more.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Edited(image, c.from, c.to);
        const TextProfileImport r = ImportTextProfile(text);
        ASSERT_FALSE(r.ok());
        ASSERT_FALSE(r.problems.empty());
        const TextProfileProblem& p = r.problems.front();
        if (!c.key.empty()) {
            EXPECT_EQ(p.key, c.key) << r.Message();
        }
        EXPECT_NE(p.Text().find(c.message), std::string::npos) << r.Message();
        // A removed key or a renamed section has no line in the document to point at, so only
        // these two cases skip the line check.
        if (c.name != std::string("missing key") && c.name != std::string("missing section")) {
            EXPECT_GT(p.line, 0) << r.Message();
        }
    }
    // The line is the edited one.
    const std::string text = Edited(image, "current = 2", "current = 0");
    const TextProfileImport r = ImportTextProfile(text);
    ASSERT_FALSE(r.ok());
    // "current = 0" is out of the range 1..8, and the reported line must be where the edit stands.
    EXPECT_EQ(r.problems.front().line, LineOfText(text, "current = 0"));
    // Every problem of the document is reported, not only the first.
    std::string two = Edited(image, "current = 2", "current = 0");
    // 18 is the length of "report_rate = 1000". The two faults are in different sections and both
    // must be reported.
    two.replace(two.find("report_rate = 1000"), 18, "report_rate = 1");
    EXPECT_EQ(ImportTextProfile(two).problems.size(), 2u);
}

TEST(TextProfileTest, RefusesHugeAndBinaryInput) {
    // One byte over the size limit is refused even though the text is all comment.
    EXPECT_FALSE(ImportTextProfile(std::string(kMaxTextProfileSize + 1, '#')).ok());
    // The explicit length 10 keeps the leading NUL byte in the string.
    EXPECT_FALSE(ImportTextProfile(std::string("\x00\xff\xfe binary", 10)).ok());
    std::string deep = "a = ";
    // 5000 open brackets check that deep nesting is refused rather than followed.
    for (int i = 0; i < 5000; ++i) deep += "[";
    EXPECT_FALSE(ImportTextProfile(deep).ok());
    // An empty document is refused, not read as defaults.
    EXPECT_FALSE(ImportTextProfile("").ok());
}

// Edited documents: whatever one is taken gives an image that round-trips like an exported one.
TEST(TextProfileTest, AnyTakenEditRoundTrips) {
    const std::string text = ExportTextProfile(EditedImage());
    // The alphabet mixes TOML punctuation, digits and hex letters, so edits often stay parseable
    // and still change values.
    const std::string alphabet = "0123456789 #\"=[]{},.-abcdefxyzABCDEF\n";
    unsigned x = 7;
    // The same generator as NoiseImage, seeded with 7 and shifted by 8, so every run makes the
    // same 400 edits.
    const auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 8; };
    int taken = 0;
    for (int i = 0; i < 400; ++i) {
        std::string edited = text;
        for (int k = 0; k < 3; ++k) {
            // Three random positions get random characters, and an edit may rewrite a character
            // with itself.
            edited[next() % edited.size()] = alphabet[next() % alphabet.size()];
        }
        const TextProfileImport r = ImportTextProfile(edited);
        // A refused edit must still name at least one problem.
        if (!r.ok()) {
            EXPECT_FALSE(r.problems.empty());
            continue;
        }
        ++taken;
        const std::string again = ExportTextProfile(*r.image);
        const TextProfileImport back = ImportTextProfile(again);
        // An accepted edit must then behave like an export: a second import gives the same image,
        // and exporting it again gives the same text.
        ASSERT_TRUE(back.ok()) << back.Message() << "\n" << edited;
        EXPECT_EQ(*back.image, *r.image);
        EXPECT_EQ(ExportTextProfile(*back.image), again);
    }
    // Without at least one accepted edit the loop would check nothing.
    EXPECT_GT(taken, 0);
}

TEST(TextProfileTest, DiffNamesTheKeys) {
    const ImageBytes a = DefaultImage(1);
    EXPECT_TRUE(DiffTextProfiles(a, a).empty());
    // Only cpi.current changes, to 3; the old value becomes a comment.
    const std::string text = Edited(a, "current = ", "current = 3 #");
    const TextProfileImport b = ImportTextProfile(text);
    ASSERT_TRUE(b.ok()) << b.Message();
    ImageBytes c = *b.image;
    // Flipping the low bit of one byte in the patch area gives a change that no named key covers.
    c[kPatchArea.offset + 5] ^= 0x01;
    const auto diff = DiffTextProfiles(a, c);
    // The named key comes first, and the unnamed change is given as a count of differing bytes
    // rather than their values.
    ASSERT_EQ(diff.size(), 2u);
    EXPECT_EQ(diff[0].key, "cpi.current");
    EXPECT_EQ(diff[0].b, "3");
    EXPECT_EQ(diff[1].key.rfind("unnamed.", 0), 0u);
    EXPECT_EQ(diff[1].a, "1 byte differs");
}

}  // namespace
}  // namespace tkmv
