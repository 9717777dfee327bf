// The words of the command line: names in any case, colours with or without '#', messages that
// name the argument that is wrong, the nearest names for an unknown one, a line for every
// change, and the grouped --help with one command's help.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/tkmvctl_fixture.h"
#include "cli/words.h"

namespace tkmv::cli {
namespace {

// Runs with the data and configuration folders and the desktop setting from TkmvctlHostTest, so
// the macro library and gun-key list written by these cases stay inside the test's own folder.
class WordsTest : public TkmvctlHostTest {
  protected:
    // Puts "--library" and the test folder's lib.bin ahead of the arguments; Ctl then adds
    // "--virtual" in front, so every call uses the same library file and each one starts with
    // empty output streams and a cleared report list.
    int Lib(std::vector<std::string> args) {
        args.insert(args.begin(), {"--library", File("lib.bin")});
        return Ctl(args);
    }
    // The lines of the output.
    std::vector<std::string> Lines() const {
        // Splits the captured standard output at newlines: getline leaves no empty last piece, so
        // "Run\n" gives one line and an empty output gives none.
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// DidYouMean returns either an empty string or a hint beginning with a space, so it can be
// appended straight onto an error message; the cases cover a swap, a missing letter in another
// case, and a prefix.
TEST(NearestNames, AreTheOnesATypingSlipAway) {
    const std::vector<std::string> commands{"keys", "cpi", "rate", "rotation", "light", "list",
                                            "library", "fire", "info"};
    struct Case {
        std::string word;
        std::string hint;
    };
    const std::vector<Case> cases{
        {"kyes", " (did you mean keys?)"},          // two letters swapped
        {"KEY", " (did you mean keys?)"},           // one left out, case aside
        {"ligth", " (did you mean light?)"},
        {"lib", " (did you mean library?)"},        // the beginning of one
        {"lst", " (did you mean list?)"},
        {"frobnicate", ""},
        {"", ""},
        {"rat", " (did you mean rate?)"},
    };
    // Each hint is compared in full, leading space included; a word close to nothing, and the
    // empty word, must give an empty string.
    for (const Case& c : cases) EXPECT_EQ(DidYouMean(c.word, commands), c.hint) << c.word;
    // Five candidates are near "fir" but the hint names only three, joined by commas and a final
    // "or"; the three expected are fire, firm and fir2, in the list's own order.
    EXPECT_EQ(DidYouMean("fir", {"fine", "fire", "firm", "fir2", "first"}),
              " (did you mean fire, firm or fir2?)");  // three at most
}

// FindName matches without regard to case and gives the index of the match, or nullopt when there
// is none or when it cannot pick one.
TEST(FindName, PrefersTheSameSpellingAndRefusesATwinInCase) {
    const std::vector<std::string> names{"Run", "Walk", "walk2", "WALK2"};
    EXPECT_EQ(FindName(names, "run"), 0u);
    EXPECT_EQ(FindName(names, "WALK"), 1u);
    // "walk2" and "WALK2" both match without case, and the exact spelling at index 3 decides it.
    EXPECT_EQ(FindName(names, "WALK2"), 3u);            // the same spelling first
    // Neither twin is spelt "Walk2", so two case-only matches remain and the lookup refuses rather
    // than picking one.
    EXPECT_EQ(FindName(names, "Walk2"), std::nullopt);  // two that differ in case only
    EXPECT_EQ(FindName(names, "Jump"), std::nullopt);
}

// Six hexadecimal digits in either case, with at most one leading '#', give the three bytes in
// order.
TEST(ParseColour, TakesSixDigitsWithOrWithoutAHash) {
    EXPECT_EQ(ParseColour("00ffFF"), (Colour{0x00, 0xFF, 0xFF}));
    EXPECT_EQ(ParseColour("#12AB3c"), (Colour{0x12, 0xAB, 0x3C}));
    // Refused: too few or too many digits, a non-hexadecimal letter, a doubled '#', and any
    // surrounding space.
    for (const char* bad : {"", "#", "12345", "#1234567", "12345G", "##123456", " 123456"}) {
        EXPECT_EQ(ParseColour(bad), std::nullopt) << bad;
    }
}

// Each bad argument must give its own exit code and a message naming the argument and the range or
// words it accepts, with nothing on standard output.
TEST_F(WordsTest, AWrongArgumentIsNamedWithWhatItTakes) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"cpi", "set", "9", "3200"}, kExitOutOfRange, "level 9 is out of range (1..8)"},
        {{"cpi", "set", "x", "3200"}, kExitUsage, "level \"x\" is not a number (1..8)"},
        {{"cpi", "set", "2", "3000"}, kExitOutOfRange, "CPI 3000 is not in the table"},
        {{"cpi", "current", "0"}, kExitOutOfRange, "level 0 is out of range (1..8)"},
        {{"fire", "key", "4", "3", "40"}, kExitOutOfRange, "fire key 4 is out of range (1..3)"},
        {{"fire", "key", "1", "16", "40"}, kExitOutOfRange, "count 16 is out of range (1..15)"},
        {{"fire", "key", "1", "3", "5000"}, kExitOutOfRange,
         "interval (ms) 5000 is out of range (1..4094)"},
        {{"fire", "key", "1", "3", "40", "hodl"}, kExitUsage,
         "the last word is hold or nohold, not \"hodl\" (did you mean hold?)"},
        {{"light", "colour", "11", "00FFFF"}, kExitOutOfRange,
         "colour number 11 is out of range (1..10)"},
        {{"light", "colour", "1", "00FFZZ"}, kExitUsage, "colour \"00FFZZ\" is not a colour"},
        {{"light", "breathing", "1", "2", "x", "4", "5"}, kExitUsage,
         "lower time \"x\" is not a number"},
        {{"recoil", "set", "1", "9", "0", "0", "0", "0"}, kExitOutOfRange,
         "stage 9 is out of range (1..1)"},
        {{"recoil", "confirm", "Banana"}, kExitUsage, "no weapon preset \"Banana\""},
        {{"gunkeys", "assign", "1", "2", "13"}, kExitOutOfRange,
         "button 13 is out of range (1..12)"},
        {{"identity", "5", "1000"}, kExitOutOfRange, "product number 1000 is out of range"},
        {{"pointer", "speed", "12"}, kExitOutOfRange, "speed level 12 is out of range (1..11)"},
        {{"factory-reset", "--light", "rbg"}, kExitUsage,
         "--light is RGB, Sync or NT, not \"rbg\" (did you mean RGB?)"},
        {{"history", "show", "x"}, kExitUsage, "snapshot \"x\" is not a number"},
        {{"xdata", "read", "7G"}, kExitUsage, "address \"7G\" is not hexadecimal (1 to 4 digits)"},
        {{"xdata", "write", "7241", "123"}, kExitOutOfRange, "value 123 is out of range"},
        {{"usb-id", "D1E4", "4A6"}, kExitUsage, "PID 4A6 is not 4 hexadecimal digits"},
        {{"combo-option", "1", "yes"}, kExitUsage, "the state is on or off, not \"yes\""},
        // Unknown names get the nearest known ones.
        {{"kyes"}, kExitUsage, "unknown command \"kyes\" (did you mean keys?)"},
        {{"get", "steptim"}, kExitUnknownField, "unknown field \"steptim\" (did you mean StepTime?)"},
        {{"cpi", "st", "2", "400"}, kExitUsage, "(did you mean set?)"},
        {{"light", "efect", "fixed"}, kExitUsage, "unknown part \"efect\""},
        {{"light", "effect", "fixd"}, kExitUsage, "no effect \"fixd\" for the RGB light (did you mean Fixed?)"},
        {{"assign", "1", "5", "Dpi Upp"}, kExitUsage, "unknown function \"Dpi Upp\" (did you mean DPI Up"},
        {{"library", "shwo", "x"}, kExitUsage, "(did you mean show?)"},
        {{"help", "frie"}, kExitUsage, "no command \"frie\" (did you mean fire?)"},
    };
    // The trace shows the first one or two words, so a failing case in the table can be told
    // apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(Ctl(c.args), c.code);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        // The tool may still open the mouse and do the first read, but nothing may be sent after
        // it; the reports of the open are skipped by WireAfterConnect.
        EXPECT_TRUE(WireAfterConnect().empty());
    }
}

TEST_F(WordsTest, NamesAndWordsAreTakenInAnyCase) {
    // The library macro "Run" has to exist before the cases that show, add, assign and delete it
    // in other cases.
    ASSERT_EQ(Lib({"library", "new", "Run"}), kExitOk) << err.str();
    struct Case {
        std::vector<std::string> args;
        std::string output;  // a line of the output
    };
    const std::vector<Case> cases{
        {{"CPI", "SET", "2", "3200"}, "level 2 = 3200"},
        {{"cpi", "Colour", "2", "#00ffff"}, "level 2 colour 00FFFF"},
        {{"light", "COLOR", "3", "#0000ff"}, "colour 3 = 0000FF"},
        {{"light", "effect", "cpi-breath"}, "effect CPI Breath"},
        {{"get", "STEPTIME"}, "10"},
        {{"set", "steptime", "9"}, "StepTime = 9"},
        {{"fire", "KEY", "1", "3", "40", "Hold"}, "Fire Key1: count 3, interval 40 ms, hold"},
        {{"assign", "2", "3", "dpi up"}, "profile 2 button 3 = DPI Up"},
        {{"recoil", "confirm", "akm fire"}, "AKM Fire"},
        {{"library", "SHOW", "run"}, "00"},
        {{"macro", "add", "RUN"}, "added the library macro \"Run\" to the mouse"},
        {{"assign", "1", "5", "MACRO:run"}, "profile 1 button 5 = Run"},
        {{"assign", "1", "6", "run"}, "profile 1 button 6 = Run"},
        {{"macro", "delete", "rUN"}, "deleted the device macro \"Run\""},
    };
    // Only one output line must begin with the expected text, because some commands print several
    // lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        ASSERT_EQ(Lib(c.args), kExitOk) << err.str();
        const std::vector<std::string> lines = Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(c.output, 0) == 0; }))
            << out.str();
    }
    // The name keeps its case where it is stored; a second name that differs only in case
    // could not be told apart and is refused.
    ASSERT_EQ(Lib({"library"}), kExitOk);
    // The library lists the name as it was first stored, not in the case of any later lookup.
    EXPECT_EQ(out.str(), "Run\n");
    // A new name that differs from "Run" only in case is refused with the rule-refusal code and a
    // message naming the stored spelling.
    EXPECT_EQ(Lib({"library", "new", "RUN"}), kExitRuleRefused);
    EXPECT_NE(err.str().find("the library has a macro \"Run\" already"), std::string::npos);
    ASSERT_EQ(Lib({"library", "new", "Walk"}), kExitOk);
    // Renaming "Walk" to "run" would give a case-only twin of "Run", so it is refused.
    EXPECT_EQ(Lib({"library", "rename", "walk", "run"}), kExitRuleRefused);
    ASSERT_EQ(Lib({"library", "rename", "run", "RUN"}), kExitOk);  // its own name in another case
}

// (combo-option prints a line for each option its click switched: see the key commands' tests.)
TEST_F(WordsTest, EveryChangePrintsOneLineSayingWhatChanged) {
    // lines.txt is the macro text taken in by the "library set" case below.
    ASSERT_EQ(Lib({"library", "new", "Run"}), kExitOk);
    std::ofstream(File("lines.txt")) << "0130\n1 A CODE:8204\n0 30\n2 A CODE:0204\n";
    // The cases run in order and build on each other: the export files are read back by the later
    // imports, and the rename, delete and import-all steps move the one macro between the names
    // Run and Walk. The macro export, delete and import cases work on the mouse's copy added just
    // before them.
    const std::vector<std::vector<std::string>> cases{
        {"fire", "key", "2", "4", "50"},
        {"gunkeys", "add", "1", "2"},
        {"gunkeys", "assign", "1", "2", "5"},
        {"gunkeys", "delete", "1"},
        {"library", "set", "Run", File("lines.txt")},
        {"library", "export", "Run", File("run.bin")},
        {"library", "export-all", File("all.bin")},
        {"library", "rename", "Run", "Walk"},
        {"library", "import", File("run.bin")},
        {"library", "delete", "Walk"},
        {"library", "import-all", File("all.bin")},
        {"macro", "add", "Run"},
        {"macro", "export", File("area.bin")},
        {"macro", "delete", "Run"},
        {"macro", "import", File("area.bin")},
        {"recoil", "set", "1", "1", "2", "3", "4", "50"},
        {"recoil", "export", File("recoil.bin")},
        {"recoil", "import", File("recoil.bin")},
        {"cpi", "count", "5"},
        {"cpi", "current", "3"},
        {"cpi", "aim", "1600"},
        {"light", "breathing", "0", "200", "100", "100", "10"},
        {"rotation", "90"},
        {"usb-string", "Gaming"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        // A case that fails stops the test, because every later case depends on the state it
        // leaves behind.
        ASSERT_EQ(Lib(args), kExitOk) << err.str();
        const std::vector<std::string> lines = Lines();
        // Exactly one non-empty line per change; a silent command, or one that prints several
        // lines, fails here.
        ASSERT_EQ(lines.size(), 1u) << out.str();
        EXPECT_FALSE(lines.front().empty());
    }
}

TEST_F(WordsTest, HelpGroupsTheCommandsFactoryLastAndEndsWithExamples) {
    ASSERT_EQ(Ctl({"--help"}), kExitOk);
    const std::string help = out.str();
    // Each group title must be found after the one before it, so the titles appear in exactly this
    // order; the first must also come after the start of the text.
    std::size_t last = 0;
    for (const char* group :
         {"\nDevice:\n", "\nButtons:\n", "\nCPI and rate:\n", "\nLight:\n", "\nMacros:\n",
          "\nRapid fire and recoil:\n", "\nProfiles and history:\n",
          "\nDesktop (pointer, background, notices, applications):\n",
          "\nFactory commands (these can make the mouse unusable):\n", "\nExamples:\n"}) {
        const std::size_t at = help.find(group);
        ASSERT_NE(at, std::string::npos) << group;
        EXPECT_GT(at, last) << group;
        last = at;
    }
    // The factory commands come after every other command.
    const std::size_t factory = help.find("\nFactory commands");
    for (const char* command : {"\n  xdata ", "\n  identity ", "\n  usb-id ", "\n  usb-string ",
                                "\n  patch ", "\n  factory-reset "}) {
        EXPECT_GT(help.find(command), factory) << command;
    }
    EXPECT_LT(help.find("\n  pointer "), factory);

    // One command's help: its lines under its group's title, however it is asked for.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help", "cpi"}, {"help", "CPI"}, {"cpi", "--help"}}) {
        ASSERT_EQ(Ctl(args), kExitOk);
        EXPECT_EQ(out.str().rfind("CPI and rate:\n  cpi ", 0), 0u) << out.str();
        // "rate [" is a line of the rate command in the same group; its absence shows that only
        // cpi's lines are printed.
        EXPECT_EQ(out.str().find("rate ["), std::string::npos);
        // No report at all: asking for help never opens the mouse.
        EXPECT_TRUE(mouse.Reports().empty());
    }
    // batch is not in any table of commands, yet its help is still printed under the Device group.
    ASSERT_EQ(Ctl({"help", "batch"}), kExitOk);
    EXPECT_EQ(out.str().rfind("Device:\n  batch SCRIPT", 0), 0u) << out.str();
}

}  // namespace
}  // namespace tkmv::cli
