// tkmvctl's key page commands (keys, assign, combo-option, functions) and batch scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/tkmvctl.h"
#include "cli/tkmvctl_fixture.h"
#include "device/report_trace.h"
#include "image/image.h"
#include "image/profile_file.h"
#include "keys/key_editor.h"
#include "keys/menu_codes.h"
#include "macros/device_macro_area.h"
#include "macros/name_field.h"
#include "support/session_rig.h"

namespace tkmv::cli {
namespace {

using testing::Hex;

// The reports of a SaveProfiles: the EEPROM store of 192..338, the user section read back, and
// offset 164 written with 0x0F and then with the value read back.
constexpr std::size_t kSaveProfilesReports = 1 + 21 + 1 + 4 + 2;
// The vendor section into the working copy (55 writes), then SaveProfiles.
constexpr std::size_t kVendorSectionReports = 55 + kSaveProfilesReports;

// The default image's profile 1 as `keys` prints it.
constexpr const char* kProfile1Keys =
    " 1  Left Key    01010000\n"
    " 2  Right Key   01020000\n"
    " 3  Middle Key  01040008\n"
    " 4  Backward    01080002\n"
    " 5  Forward     01100000\n"
    " 6  DPI Up      09010000\n"
    " 7  DPI Down    09020000\n"
    " 8  DPI Cycle   09000000\n"
    " 9  Fire Key3   0617003C\n"
    "10  LED Switch  08000000\n"
    "11  LED Mode    0E000000\n"
    "12  Key Off     00000000\n";

// Reads the four bytes at SlotOffset(profile, slot) and formats them as an eight-digit code, such
// as "01010000" for profile 1 button 1 of the default image. It takes any byte span, so it serves
// both the mouse's EEPROM and a profile file read from disk.
std::string SlotOf(std::span<const std::uint8_t> image, int profile, int slot) {
    const std::size_t at = SlotOffset(profile, slot);
    return FormatCode({image[at], image[at + 1], image[at + 2], image[at + 3]});
}

// A trace's reports described as the virtual mouse's reports are ("S 40 07 ...", "G 41 ...").
std::vector<std::string> TraceReports(const std::string& path) {
    std::string error;
    // A read error is recorded as a test failure, but the records read so far are still returned,
    // so the caller's size assertion also shows the mismatch.
    const std::vector<TraceRecord> records = ReadTrace(path, &error);
    EXPECT_TRUE(error.empty()) << error;
    std::vector<std::string> out;
    for (const TraceRecord& r : records) {
        // The prefix is "S " for a set-feature report, "G " for a get-feature report and "I " for
        // any other kind, so the strings can be compared one for one with the key page's wire
        // list.
        const char* kind = r.kind == TraceKind::SetFeature   ? "S "
                           : r.kind == TraceKind::GetFeature ? "G "
                                                             : "I ";
        // A report whose result is not Ok gets a trailing " !", so a failed transfer never
        // compares equal to one that succeeded.
        out.push_back(kind + Hex(r.bytes) + (r.result == TraceResult::Ok ? "" : " !"));
    }
    return out;
}

// Builds on TkmvctlTest's out and err streams, its env and its virtual mouse, and adds a batch
// runner and readers for single slots.
class KeyCommandsTest : public TkmvctlTest {
  protected:
    // Runs a batch script given as text on standard input.
    int Batch(const std::string& script, std::vector<std::string> options = {"--virtual"}) {
        // Emptying both streams and the mouse's report log means out, err and mouse.Reports()
        // describe only this batch run, and the tests compare them exactly.
        out.str("");
        err.str("");
        mouse.ClearReports();
        // The script is handed over through env.in, which "batch -" reads as its script.
        std::istringstream in(script);
        env.in = &in;
        // "batch -" is appended after the caller's options because options have to come before
        // 'batch'. The default "--virtual" makes the run talk to the fixture's mouse.
        options.insert(options.end(), {"batch", "-"});
        return cli::Run(options, env);
    }
    // Reads the EEPROM, so it shows what was stored, not the working copy.
    std::string Slot(int profile, int slot) const { return SlotOf(mouse.Eeprom(), profile, slot); }
    // Combination slot 4 (a button held) in the mouse's working copy.
    std::string HoldSlot() const {
        // Reads the working copy rather than the EEPROM, because the combination options change
        // slot 4 there through the vendor section write.
        const auto working = mouse.Working();
        const std::size_t at = ComboKeyOffset(4);
        return FormatCode({working[at], working[at + 1], working[at + 2], working[at + 3]});
    }
};

TEST_F(KeyCommandsTest, KeysPrintsTheButtonsOfAProfile) {
    // With no PROFILE, the image's Profile field picks the profile; on the default image that
    // prints the same text as "keys 1".
    ASSERT_EQ(Ctl({"keys"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), kProfile1Keys);
    // Listing uses only the image read while connecting, so nothing follows the connect reports on
    // the wire.
    EXPECT_TRUE(WireAfterConnect().empty());
    ASSERT_EQ(Ctl({"keys", "1"}), kExitOk);
    EXPECT_EQ(out.str(), kProfile1Keys);

    ASSERT_EQ(Ctl({"keys", "2"}), kExitOk);
    const std::string profile2 = out.str();
    // Only two lines of profile 2 are pinned; its other buttons are not checked here.
    EXPECT_NE(profile2.find(" 6  AKM Fire     0B000100\n"), std::string::npos) << profile2;
    EXPECT_NE(profile2.find("11  Office Mode  07800000\n"), std::string::npos) << profile2;
    // Without PROFILE, the profile the image's Profile field names.
    ASSERT_EQ(Batch("set Profile 1\nkeys\n"), kExitOk) << err.str();
    // After "set Profile 1", a bare "keys" prints profile 2's list, so a field value of 1 names
    // profile 2. The batch output is the set line's echo followed directly by that list.
    EXPECT_EQ(out.str(), "Profile = 1\n" + profile2);
}

TEST_F(KeyCommandsTest, AssignSendsWhatTheKeyPageSends) {
    // When menuId is set, the key page assigns that menu entry; otherwise it assigns the parsed
    // code. text is the name that assign prints before the code.
    struct Case {
        int profile, button;
        std::string function;
        std::optional<int> menuId;  // what the key page's menu chooses; else the code
        std::string code, text;
    };
    // The two Forward cases show the difference: the text "Forward" gives Key_B5's code 01100000,
    // while the control name Key_WWWForward gives 03022500, even though both print as "Forward".
    const std::vector<Case> cases{
        {2, 3, "DPI Up", menu::Key_CPII, "09010000", "DPI Up"},
        // A text two entries share names the first; the control name the other.
        {2, 4, "Forward", menu::Key_B5, "01100000", "Forward"},
        {2, 5, "Key_WWWForward", menu::Key_WWWForward, "03022500", "Forward"},
        // The middle button takes the mask the middle buttons carry (hold: 0x08).
        {3, 12, "Middle Key", menu::Key_Middle, "01040008", "Middle Key"},
        {1, 12, "Ctrl+Shift+A", std::nullopt, "02030400", "Ctrl+Shift+A"},
        {3, 1, "0b8f0000", std::nullopt, "0B8F0000", "Exit gun recoil suppression"},
    };
    // Each case builds its expected wire from a KeyEditor on a separate rig, then runs the same
    // assignment through the CLI. Both must send the same reports and end with identical EEPROMs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // The key page on a mouse in the same state.
        const auto before = mouse.Eeprom();  // by value: one copy for both ends
        // The fixture's mouse is not reset between cases, so the cases build on each other; the
        // rig starts from a copy of that same accumulated state.
        testing::SessionRig rig(std::vector<std::uint8_t>(before.begin(), before.end()));
        rig.Connect();
        KeyEditorContext context;
        context.devMemI2C = [] { return true; };
        KeyEditor page(rig.image(), rig.transfer(), context);
        const KeyTarget target{KeyTarget::Kind::KeyPage, c.profile, c.button};
        // ParseCode's result is dereferenced without a check, so every case without a menuId must
        // carry a code string that parses.
        ASSERT_TRUE((c.menuId ? page.AssignMenuEntry(target, *c.menuId)
                              : page.AssignCode(target, *ParseCode(c.code)))
                        .ok());
        const std::vector<std::string> keyPage = rig.Wire();

        const std::string trace = File("assign.trace");
        // "--trace" writes every report of the CLI run to the trace file, connect reports
        // included.
        ASSERT_EQ(Ctl({"--trace", trace, "assign", std::to_string(c.profile),
                       std::to_string(c.button), c.function}),
                  kExitOk)
            << err.str();
        // assign prints "profile P button B = TEXT (CODE)", for example "profile 2 button 3 = DPI
        // Up (09010000)".
        EXPECT_EQ(out.str(), "profile " + std::to_string(c.profile) + " button " +
                                 std::to_string(c.button) + " = " + c.text + " (" + c.code + ")\n");
        EXPECT_EQ(Slot(c.profile, c.button), c.code);
        // The whole EEPROM is compared, so writing to any byte beyond the slot would also show up.
        EXPECT_EQ(mouse.Eeprom(), rig.mouse.Eeprom());

        const std::vector<std::string> wire = TraceReports(trace);
        // Apart from connecting, exactly one SaveProfiles goes out: 1 + 21 + 1 + 4 + 2 = 29
        // reports.
        ASSERT_EQ(wire.size(), kConnectReports + kSaveProfilesReports);
        const std::vector<std::string> sent(wire.begin() + kConnectReports, wire.end());
        EXPECT_EQ(sent, keyPage);
        // The 147 bytes of 192..338 into the EEPROM at 192 in 21 data reports...
        EXPECT_EQ(sent[0], "S 40 07 00 C0 00 93 00 00");
        const auto eeprom = mouse.Eeprom();
        // Report i carries the 7 bytes starting at 192 + 7i; the last one, i = 20, covers
        // 332..338, so 21 reports cover all 147 bytes.
        for (std::size_t i = 0; i < 21; ++i) {
            EXPECT_EQ(sent[1 + i], "S 41 " + Hex(std::span(eeprom).subspan(192 + 7 * i, 7)));
        }
        // ... the user section read back ...
        EXPECT_EQ(sent[22], "S 40 06 00 A4 00 1C 00 00");
        // Only the prefixes are pinned, because the bytes returned depend on the mouse's user
        // section.
        for (std::size_t i = 23; i < 27; ++i) EXPECT_EQ(sent[i].substr(0, 4), "G 41");
        // ... and offset 164 written twice: 0x0F, then the byte read back.
        EXPECT_EQ(sent[27], "S 40 05 00 A4 0F 00 00 01");
        // sent[23] is the first read-back report. Characters 5..6 of its text, just after "G 41 ",
        // are its first data byte, and that byte must be what gets written back to offset 164.
        EXPECT_EQ(sent[28], "S 40 05 00 A4 " + sent[23].substr(5, 2) + " 00 00 01");
    }
}

TEST_F(KeyCommandsTest, AssignTakesADeviceMacroByName) {
    // Builds an image whose device macro area holds a macro named "Reload", then loads it into the
    // mouse before running the CLI.
    auto eeprom = DefaultImageBytes();
    // The span views the image bytes in place at kDeviceMacroArea.offset, so AddMacroToArea writes
    // straight into eeprom.
    const MacroAreaSpan area(eeprom.data() + kDeviceMacroArea.offset, kMacroAreaSize);
    ASSERT_EQ(AddMacroToArea(area, EncodeNameField(u"Reload"), std::vector<std::uint8_t>{0x00}),
              AddMacroResult::Added);
    const MacroAreaParse parsed = ParseMacroArea(area);
    ASSERT_FALSE(parsed.macros.empty());
    // The expected key code is taken from the address the parse reports for the last macro, not
    // from a fixed value.
    const std::string code = MacroKeyCodeText(parsed.macros.back().address);
    mouse.SetEeprom(eeprom);

    // The macro's name works as a FUNCTION, the same way a menu text does.
    ASSERT_EQ(Ctl({"assign", "2", "5", "Reload"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "profile 2 button 5 = Reload (" + code + ")\n");
    EXPECT_EQ(Slot(2, 5), code);
    ASSERT_EQ(Ctl({"keys", "2"}), kExitOk);
    // After the assignment, keys lists the button under the macro's name.
    EXPECT_NE(out.str().find(" 5  Reload       " + code + "\n"), std::string::npos) << out.str();
}

TEST_F(KeyCommandsTest, ProfileOneKeepsALeftKey) {
    struct Case {
        std::string what;
        std::vector<std::string> before;  // a batch run first
        std::vector<std::string> assign;
        int code;
    };
    // The refusal holds whether the new function is given as a text, a code, a key combination or
    // a control name. It does not apply to other buttons of profile 1, to profile 2, or once
    // another Left Key exists in profile 1.
    const std::vector<Case> cases{
        {"by menu text", {}, {"1", "1", "Right Key"}, kExitRuleRefused},
        {"by code", {}, {"1", "1", "01020000"}, kExitRuleRefused},
        {"by key combination", {}, {"1", "1", "Ctrl+A"}, kExitRuleRefused},
        {"by control name", {}, {"1", "1", "Key_KeyOff"}, kExitRuleRefused},
        {"another button of profile 1", {}, {"1", "2", "Key Off"}, kExitOk},
        {"profile 2 has no such rule", {}, {"2", "1", "Right Key"}, kExitOk},
        {"a second Left Key first", {"assign 1 4 \"Left Key\""}, {"1", "1", "Right Key"}, kExitOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the default image, so no case depends on an earlier one's changes.
        mouse.SetEeprom(DefaultImageBytes());
        // The setup lines run as batches, for example giving button 4 a Left Key so that button 1
        // is no longer the last one.
        for (const std::string& line : c.before) ASSERT_EQ(Batch(line), kExitOk) << err.str();
        const auto before = mouse.Eeprom();
        std::vector<std::string> args{"assign"};
        args.insert(args.end(), c.assign.begin(), c.assign.end());
        EXPECT_EQ(Ctl(args), c.code) << err.str();
        // An accepted assignment sends exactly one SaveProfiles after connecting.
        if (c.code == kExitOk) {
            EXPECT_EQ(WireAfterConnect().size(), kSaveProfilesReports);
            continue;
        }
        // A refusal prints this message and nothing on out, sends nothing after connecting, and
        // leaves the EEPROM as it was.
        EXPECT_EQ(err.str(),
                  "tkmvctl: Please keep a Left Key: button 1 is the last Left Key of profile 1; "
                  "nothing was sent\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(WireAfterConnect().empty());
        EXPECT_EQ(mouse.Eeprom(), before);
    }
}

TEST_F(KeyCommandsTest, ComboOptionsAsTheKeyPageClicksThem) {
    // On the default image option 1 (back + right: LED mode) and option 2 (hold middle) are on.
    // Each case runs its setup lines and the option in one batch, so that a profile made current
    // stays current; the option is its last line.
    struct Case {
        // For an accepted option, output is what its line printed; for a refused one, it is the
        // message that follows "tkmvctl: line N: ". reports counts only the option line's reports,
        // and holdSlot defaults to the slot's value on the default image, which means unchanged.
        std::string what;
        std::vector<std::string> setup;
        std::string option;
        int code;
        std::string output;   // what the option's line printed, or its message
        std::size_t reports;  // sent by the option's line
        std::vector<std::pair<std::pair<int, int>, std::string>> slots;  // EEPROM afterwards
        std::string holdSlot = "07D1F020";  // combination slot 4 in the working copy afterwards
    };
    // Turning option 3 on first turns option 2 off: profile 1 button 3 drops its 0x08 (01040008
    // becomes 01040000), and button 8 gains it (09000000 becomes 09000008). Options that are
    // already in the requested state send 0 reports.
    const std::vector<Case> cases{
        {"on already",
         {},
         "1 on",
         kExitOk,
         "combo option 1 is on already ('Back'+'Right Key' Switch LED Mode)\n",
         0,
         {}},
        {"off already, even where it is not offered",
         {},
         "8 off",
         kExitOk,
         "combo option 8 is off already (Enable Gun Key Switch Office/Gaming Mode)\n",
         0,
         {}},
        // Off empties the hold slot; the middle buttons keep their mask.
        {"hold middle off",
         {},
         "2 off",
         kExitOk,
         "combo option 2 off (Press “Middle Key” for 3S to switch Office/Gaming Mode)\n",
         kVendorSectionReports,
         {{{1, 3}, "01040008"}, {{2, 3}, "01040008"}},
         "00000000"},
        {"hold CPI cycle on takes hold middle off",
         {},
         "3 on",
         kExitOk,
         "combo option 2 off (Press “Middle Key” for 3S to switch Office/Gaming Mode)\n"
         "combo option 3 on (Press 'DPI' 3s Switch Office/Gaming Mode)\n",
         kVendorSectionReports,
         {{{1, 3}, "01040000"}, {{1, 8}, "09000008"}, {{2, 8}, "09000008"}}},
        {"back + right to the game profile takes the LED mode switch off",
         {},
         "6 on",
         kExitOk,
         "combo option 1 off ('Back'+'Right Key' Switch LED Mode)\n"
         "combo option 2 off (Press “Middle Key” for 3S to switch Office/Gaming Mode)\n"
         "combo option 6 on ('Back'+'Right Key' Switch Office/Gaming Mode)\n",
         kVendorSectionReports,
         {{{1, 4}, "01080002"}, {{1, 3}, "01040000"}},
         "00000000"},
        {"option 8 outside profile 2",
         {},
         "8 on",
         kExitRuleRefused,
         "combo option 8 is offered in profile 2 only; the current profile is 1; nothing was "
         "sent",
         0,
         {}},
        {"without the button it needs",
         {"assign 1 3 \"Key Off\""},
         "2 off",
         kExitRuleRefused,
         "combo option 2 needs a \"Middle Key\" button in the current profile 1; nothing was "
         "sent",
         0,
         {{{2, 3}, "01040008"}}},
        {"option 8 in profile 2 without a gun key",
         {"set Profile 1", "assign 2 6 \"Key Off\"", "assign 2 7 \"Key Off\""},
         "8 on",
         kExitRuleRefused,
         "combo option 8 needs a gun key (a fire macro) button in the current profile 2; "
         "nothing was sent",
         0,
         {}},
        {"option 8 in profile 2 with a gun key",
         {"set Profile 1"},
         "8 on",
         kExitOk,
         "combo option 8 on (Enable Gun Key Switch Office/Gaming Mode)\n",
         kVendorSectionReports,
         // Hold middle is on: the gun keys of profile 2 are tied to the hold action.
         {{{2, 6}, "0B000108"}, {{2, 7}, "0B010108"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string setup;
        for (const std::string& line : c.setup) setup += line + "\n";
        mouse.SetEeprom(DefaultImageBytes());
        // The setup alone, with a last line that only reads, for what the setup sends and prints.
        ASSERT_EQ(Batch(setup + "get StepTime\n"), kExitOk) << err.str();
        const std::size_t setupReports = mouse.Reports().size();
        std::string setupOutput = out.str();
        // Cuts off the get's line. Searching from size() - 2 skips the final newline and finds the
        // one before it. For "A\nG\n" that is index 1, so erasing from 2 leaves "A\n". With no
        // setup output, rfind gives npos, npos + 1 is 0, and everything is erased.
        setupOutput.erase(setupOutput.rfind('\n', setupOutput.size() - 2) + 1);

        // The image is reset again, so the run with the option starts exactly where the measuring
        // run did.
        mouse.SetEeprom(DefaultImageBytes());
        EXPECT_EQ(Batch(setup + "combo-option " + c.option + "\n"), c.code) << err.str();
        if (c.code == kExitOk) {
            EXPECT_EQ(out.str(), setupOutput + c.output);
            EXPECT_EQ(err.str(), "");
        } else {
            // The option is the last line, so the line number in the refusal is the number of
            // setup lines plus one.
            EXPECT_EQ(err.str(), "tkmvctl: line " + std::to_string(c.setup.size() + 1) + ": " +
                                     c.output + "\n");
        }
        const auto reports = mouse.Reports();
        ASSERT_EQ(reports.size(), setupReports + c.reports);
        if (c.reports) {
            // When the option sends anything, its first report must be this exact write.
            EXPECT_EQ(testing::Describe(reports[setupReports]), "S 40 05 00 00 D1 E4 4A 03");
        }
        for (const auto& [slot, code] : c.slots) {
            EXPECT_EQ(Slot(slot.first, slot.second), code) << slot.first << "/" << slot.second;
        }
        // Slot 4 is checked in every case, refusals included, so a refused option must leave the
        // working copy's slot unchanged.
        EXPECT_EQ(HoldSlot(), c.holdSlot);
    }
    // On its own command line the refusal has no line number.
    mouse.SetEeprom(DefaultImageBytes());
    // Outside a batch, the same refusal comes without the "line N: " prefix and sends nothing
    // after connecting.
    EXPECT_EQ(Ctl({"combo-option", "8", "on"}), kExitRuleRefused);
    EXPECT_EQ(err.str(),
              "tkmvctl: combo option 8 is offered in profile 2 only; the current profile is 1; "
              "nothing was sent\n");
    EXPECT_TRUE(WireAfterConnect().empty());
}

TEST_F(KeyCommandsTest, FunctionsListsWhatAssignTakes) {
    // Runs without "--virtual", because functions needs no mouse; the mouse's report log must stay
    // empty.
    ASSERT_EQ(cli::Run({"functions"}, env), kExitOk);
    const std::string list = out.str();
    // Both Forward entries are listed; the one under the control name notes that the text itself
    // gives Key_B5.
    for (const char* line : {"  DPI Up ", "  Forward                      Key_B5\n",
                             "  Forward                      Key_WWWForward  (the text gives "
                             "Key_B5)\n",
                             " Home (02004A00),", " Space bar,", "Device macros: by their names"}) {
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
    }
    EXPECT_TRUE(mouse.Reports().empty());
}

TEST_F(KeyCommandsTest, RefusedBeforeTheMouseIsOpened) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"keys", "4"}, kExitOutOfRange, "profile 4 is out of range (1..3)"},
        {{"keys", "1", "2"}, kExitUsage, "one PROFILE"},
        {{"assign", "1", "1"}, kExitUsage, "assign needs PROFILE BUTTON FUNCTION"},
        {{"assign", "0", "1", "Left Key"}, kExitOutOfRange, "profile 0 is out of range (1..3)"},
        {{"assign", "1", "13", "Left Key"}, kExitOutOfRange, "button 13 is out of range (1..12)"},
        {{"assign", "1", "x", "Left Key"}, kExitUsage, "button \"x\" is not a number (1..12)"},
        {{"combo-option", "9", "on"}, kExitOutOfRange, "option 9 is out of range (1..8)"},
        {{"combo-option", "1", "yes"}, kExitUsage, "on or off"},
        {{"combo-option", "1"}, kExitUsage, "combo-option needs"},
        {{"functions", "all"}, kExitUsage, "takes no arguments"},
        {{"batch"}, kExitUsage, "batch needs a SCRIPT"},
        {{"batch", "a", "b"}, kExitUsage, "batch needs a SCRIPT"},
        {{"batch", File("missing.txt")}, kExitBadFile, "cannot read the script"},
    };
    // Each of these arguments is rejected before any report reaches the mouse, including the
    // unreadable script file, which gives kExitBadFile.
    for (const Case& c : cases) {
        EXPECT_EQ(Ctl(c.args), c.code) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(mouse.Reports().empty()) << c.message;
    }
}

TEST_F(KeyCommandsTest, AnUnknownFunctionIsAUsageErrorThatSaysWhereTheListIs) {
    // An unknown word, a combination with no key ("Ctrl+"), and seven hex digits (one short of a
    // code) are all usage errors. They print the hint and then "Try 'tkmvctl --help'.".
    for (const char* function : {"Frobnicate", "Ctrl+", "0101000"}) {
        EXPECT_EQ(Ctl({"assign", "2", "3", function}), kExitUsage) << function;
        EXPECT_EQ(err.str(), "tkmvctl: unknown function \"" + std::string(function) +
                                 "\" ('tkmvctl functions' lists the function texts, 'tkmvctl "
                                 "keys' the buttons' functions)\nTry 'tkmvctl --help'.\n");
        EXPECT_TRUE(WireAfterConnect().empty()) << function;
    }
    // A slip of the keyboard gets the nearest texts.
    EXPECT_EQ(Ctl({"assign", "2", "3", "Left Kye"}), kExitUsage);
    // A near miss gets "did you mean" with the closest texts, still as a usage error that sends
    // nothing.
    EXPECT_NE(err.str().find("unknown function \"Left Kye\" (did you mean Left Key"),
              std::string::npos)
        << err.str();
    EXPECT_TRUE(WireAfterConnect().empty());
}

// Function texts, key names and device macro names are taken in any case.
TEST_F(KeyCommandsTest, FunctionsAreFoundWithoutRegardToCase) {
    struct Case {
        std::string function;
        std::string code;
    };
    // An empty code means the expected value is whatever the exact spelling gives. That spelling
    // is assigned to button 4 and its slot read, so these cases pin no code.
    const std::vector<Case> cases{
        {"left key", "01010000"},
        {"KEY_WWWFORWARD", ""},  // a control name: the same code as its exact spelling
        {"ctrl+shift+a", "02030400"},
        {"f7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Each spelling is assigned to profile 2 button 3 and must produce the same slot as the
        // exact form.
        ASSERT_EQ(Ctl({"assign", "2", "3", c.function}), kExitOk) << err.str();
        std::string exact = c.code;
        if (exact.empty()) {
            // The code the text's own spelling gives.
            std::string spelled = c.function == "f7" ? "F7" : "Key_WWWForward";
            ASSERT_EQ(Ctl({"assign", "2", "4", spelled}), kExitOk) << err.str();
            exact = Slot(2, 4);
        }
        EXPECT_EQ(Slot(2, 3), exact);
    }
}

TEST_F(KeyCommandsTest, MouseTroublesEndTheKeyCommands) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"keys"}, kExitNoMouse, "no mouse found"},
        {{"assign", "2", "3", "DPI Up"}, kExitNoMouse, "no mouse found"},
        {{"combo-option", "2", "off"}, kExitNoMouse, "no mouse found"},
    };
    // With the mouse unplugged, every key command that needs it fails with kExitNoMouse.
    mouse.Unplug();
    for (const Case& c : cases) {
        EXPECT_EQ(Ctl(c.args), c.code) << c.args[0];
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    mouse.Plug();

    // The mouse goes away in the middle of the store.
    const std::vector<Case> lost{
        {{"assign", "2", "3", "DPI Up"}, kExitDeviceIo, "did not take the assignment"},
        {{"combo-option", "2", "off"}, kExitDeviceIo, "did not take the combination option"},
    };
    for (const Case& c : lost) {
        VirtualMouseFaults vanish;
        // The fault is set five reports past the connect reports, which falls inside the store
        // that both commands send after connecting.
        vanish.disappearAtReport = kConnectReports + 5;
        mouse.SetFaults(vanish);
        EXPECT_EQ(Ctl(c.args), c.code) << c.args[0];
        EXPECT_NE(err.str().find(c.message + " (device I/O failure)"), std::string::npos)
            << err.str();
        // A store that did not finish prints nothing on out; the failure goes to err with "(device
        // I/O failure)" appended.
        EXPECT_EQ(out.str(), "");
        // The mouse is plugged in again and its faults cleared, so the next case starts with a
        // present mouse that has no faults.
        mouse.Plug();
        mouse.SetFaults({});
    }
}

// ---------------------------------------------------------------------------------------------
// batch

TEST_F(KeyCommandsTest, BatchKeepsAnAssignmentThroughACombinationOption) {
    const std::string eeprom = File("mouse.eeprom");
    const std::string script = File("script.txt");
    // The temporary ofstream is closed at the end of this statement, so the script is on disk
    // before Run reads it.
    std::ofstream(script) << "assign 2 3 \"Ctrl+Shift+A\"\ncombo-option 3 on\n";
    out.str("");
    // "--virtual=" backs the mouse with the given EEPROM file, which the run writes back when it
    // ends.
    ASSERT_EQ(cli::Run({"--virtual=" + eeprom, "batch", script}, env), kExitOk) << err.str();
    EXPECT_EQ(out.str(),
              "profile 2 button 3 = Ctrl+Shift+A (02030400)\n"
              "combo option 2 off (Press “Middle Key” for 3S to switch Office/Gaming Mode)\n"
              "combo option 3 on (Press 'DPI' 3s Switch Office/Gaming Mode)\n");
    // Found and read once; then the two changes and no read between them.
    EXPECT_EQ(mouse.Reports().size(),
              kConnectReports + kSaveProfilesReports + kVendorSectionReports);
    // The option's store of the profiles carried the assignment along.
    EXPECT_EQ(Slot(2, 3), "02030400");
    // Option 3's changes to profile 1 sit alongside the earlier assignment to profile 2 button 3.
    EXPECT_EQ(Slot(1, 8), "09000008");
    EXPECT_EQ(Slot(1, 3), "01040000");
    // ... and so does the EEPROM file.
    std::ifstream file(eeprom, std::ios::binary);
    std::array<std::uint8_t, kEepromSize> saved{};
    // Reads kEepromSize bytes; the check on file fails if the file is shorter.
    file.read(reinterpret_cast<char*>(saved.data()), saved.size());
    ASSERT_TRUE(file);
    EXPECT_EQ(saved, mouse.Eeprom());
}

TEST_F(KeyCommandsTest, BatchStopsAtTheFirstFailingLine) {
    // Lines 1 and 2 take the middle button of profile 1 away with its hold option off; line 3
    // fails; line 4 never runs.
    struct Case {
        std::string line3;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {"combo-option 2 on", kExitRuleRefused,
         "combo option 2 needs a \"Middle Key\" button in the current profile 1; nothing was "
         "sent"},
        {"assign 1 1 \"Key Off\"", kExitRuleRefused, "Please keep a Left Key"},
        {"assign 1 1 Frobnicate", kExitUsage, "unknown function \"Frobnicate\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line3);
        mouse.SetEeprom(DefaultImageBytes());
        EXPECT_EQ(Batch("combo-option 2 off\nassign 1 3 \"Key Off\"\n" + c.line3 +
                        "\nassign 2 1 \"Right Key\"\n"),
                  c.code);
        // rfind(..., 0) == 0 checks that err starts with the line-3 prefix.
        EXPECT_EQ(err.str().rfind("tkmvctl: line 3: " + c.message, 0), 0u) << err.str();
        EXPECT_EQ(mouse.Reports().size(),
                  kConnectReports + kVendorSectionReports + kSaveProfilesReports);
        EXPECT_EQ(HoldSlot(), "00000000");
        EXPECT_EQ(Slot(1, 3), "00000000");
        EXPECT_EQ(Slot(2, 1), "01010000");
    }
}

TEST_F(KeyCommandsTest, BatchChecksEveryLineBeforeTheMouseIsOpened) {
    struct Case {
        std::string line3;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {"frobnicate", kExitUsage, "unknown command \"frobnicate\""},
        {"get NoSuchField", kExitUnknownField, "unknown field"},
        {"set StepTime 256", kExitOutOfRange, "0..255"},
        {"assign 1 13 A", kExitOutOfRange, "button 13 is out of range (1..12)"},
        {"assign 1 1 \"Left Key", kExitUsage, "a double quote is not closed"},
        {"watch --count 1", kExitUsage, "watch cannot run in a batch"},
        {"batch other.txt", kExitUsage, "batch cannot run in a batch"},
        {"--trace t.txt keys", kExitUsage, "options go before 'batch'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Batch("keys\n# comment\n" + c.line3 + "\nkeys\n"), c.code) << c.line3;
        EXPECT_EQ(err.str().rfind("tkmvctl: line 3: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "") << c.line3;
        EXPECT_TRUE(mouse.Reports().empty()) << c.line3;
    }
}

TEST_F(KeyCommandsTest, BatchLinesAreQuotedAndCommentedAsOnTheCommandLine) {
    // Blank lines, lines of only blanks, trailing comments, leading tabs, repeated spaces and a CR
    // before the newline are all accepted. Shift+"Space bar" joins its quoted part to the text
    // before it.
    ASSERT_EQ(Batch("# two buttons of the game profile\n"
                    "\n"
                    "   \t\n"
                    "assign 2 3 Shift+\"Space bar\"   # a key name with a blank\n"
                    "\tassign  2 4   \"Volume +\"\r\n"
                    "keys 2 # the key page\n"),
              kExitOk)
        << err.str();
    const std::string text = out.str();
    // The output starts with the two assignment lines, in script order.
    EXPECT_EQ(text.rfind("profile 2 button 3 = Shift+Space bar (02022C00)\n"
                         "profile 2 button 4 = Volume + (0300E900)\n",
                         0),
              0u)
        << text;
    // The keys line that follows shows both new functions.
    EXPECT_NE(text.find(" 3  Shift+Space bar  02022C00\n 4  Volume +         0300E900\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(err.str(), "");
}

TEST_F(KeyCommandsTest, BatchReadsAgainOnlyAfterARestart) {
    const std::string saved = File("saved.bin");
    // read saves a file; reset 1 restarts the mouse, and the two keys lines that follow print the
    // image read again after the restart.
    ASSERT_EQ(Batch("assign 2 3 \"DPI Up\"\nread " + saved + "\nreset 1\nkeys 2\nkeys 1\n"),
              kExitOk)
        << err.str();
    // The file is the mouse's image with the assignment (read anew, as the save button does).
    ImageBytes file{};
    ASSERT_TRUE(ReadProfileFile(saved, file).ok());
    EXPECT_EQ(SlotOf(file, 2, 3), "09010000");
    // After the reset the image and the key page are the default's again.
    EXPECT_EQ(mouse.RestartCount(), 1);
    EXPECT_NE(out.str().find(" 3  Middle Key   01040008\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(kProfile1Keys), std::string::npos) << out.str();
    EXPECT_EQ(Slot(2, 3), "01040008");
}

TEST_F(KeyCommandsTest, BatchOfCommandsWithoutTheMouseDoesNotOpenIt) {
    // fields and functions need no mouse, so the batch never opens it and no report is logged.
    ASSERT_EQ(Batch("fields\nfunctions\n"), kExitOk) << err.str();
    EXPECT_NE(out.str().find("StepTime"), std::string::npos);
    EXPECT_NE(out.str().find("Key_WWWForward"), std::string::npos);
    EXPECT_TRUE(mouse.Reports().empty());
}

}  // namespace
}  // namespace tkmv::cli
