// Every command's refusals, one table: a bad command line is a usage error (2), a number outside
// what the command takes is out of range (7), a rule of a page is a refusal (8), and a refused
// command sends nothing to the mouse.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

// Uses the host fixture. The pointer cases below refuse because its desktop, "none", has no
// pointer settings.
class ExitCodesTest : public TkmvctlHostTest {};

TEST_F(ExitCodesTest, EveryVerbRefusesWithTheCodeOfItsReasonAndSendsNothing) {
    // Each line of the script is fine alone, but the second sets level 5 to 3000, which is out of
    // range. The batch exits with that line's code and sends nothing for either line.
    std::ofstream(File("script.txt")) << "cpi count 5\ncpi set 5 3000\n";
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Usage errors are malformed command lines: unknown words, missing arguments, text or a bad
    // hex digit where a number goes, or the wrong digit count ("usb-id D1E 4A62"). Out of range
    // means a well-formed number past its bounds: five hex digits for usb-id, reset 0 or 4, cpi
    // count 0 or 9. A rule refusal is a valid value that the mouse's current state forbids, such
    // as CPI8 while level 8 is unused or deleting from an empty gun-key list.
    const std::vector<Case> cases{
        // The command line itself.
        {{}, kExitUsage},
        {{"frobnicate"}, kExitUsage},
        {{"--frobnicate", "info"}, kExitUsage},
        {{"list", "all"}, kExitUsage},
        {{"info", "all"}, kExitUsage},
        {{"read"}, kExitUsage},
        {{"load"}, kExitUsage},
        {{"fields", "all"}, kExitUsage},
        {{"functions", "all"}, kExitUsage},
        {{"patch"}, kExitUsage},
        {{"macros", "all"}, kExitUsage},
        {{"macro", "add"}, kExitUsage},
        {{"macro", "paint", "x"}, kExitUsage},
        {{"library", "paint"}, kExitUsage},
        {{"library", "new"}, kExitUsage},
        {{"batch"}, kExitUsage},
        {{"batch", File("script.txt")}, kExitOutOfRange},  // the failing line's code
        // reset
        {{"reset"}, kExitUsage},
        {{"reset", "x"}, kExitUsage},
        {{"reset", "4"}, kExitOutOfRange},
        {{"reset", "0"}, kExitOutOfRange},
        // get, set
        {{"get"}, kExitUsage},
        {{"get", "NoSuchField"}, kExitUnknownField},
        {{"set", "StepTime"}, kExitUsage},
        {{"set", "StepTime", "fast"}, kExitUsage},
        {{"set", "Profile1Key1", "0101000"}, kExitUsage},
        {{"set", "StepTime", "999"}, kExitOutOfRange},
        {{"set", "LowerTime", "5000"}, kExitOutOfRange},
        {{"set", "Fire1Time", "0"}, kExitOutOfRange},
        {{"set", "CPI1", "15"}, kExitOutOfRange},
        {{"set", "USBDesc", "seventeen chars.."}, kExitOutOfRange},
        {{"set", "MemTypeMark", "0"}, kExitUnknownField},
        {{"set", "Profile1Key1", "00000000"}, kExitRuleRefused},  // the last Left Key
        {{"set", "CPI8", "3"}, kExitRuleRefused},                 // a level not in use
        {{"set", "LEDNum", "3"}, kExitRuleRefused},               // an RGB light has no count
        // keys, assign, functions, combo-option
        {{"keys", "x"}, kExitUsage},
        {{"keys", "1", "2"}, kExitUsage},
        {{"keys", "4"}, kExitOutOfRange},
        {{"assign", "1", "1"}, kExitUsage},
        {{"assign", "1", "x", "Left Key"}, kExitUsage},
        {{"assign", "2", "3", "Frobnicate"}, kExitUsage},
        {{"assign", "4", "1", "Left Key"}, kExitOutOfRange},
        {{"assign", "1", "13", "Left Key"}, kExitOutOfRange},
        {{"assign", "1", "1", "Key Off"}, kExitRuleRefused},
        {{"combo-option", "1"}, kExitUsage},
        {{"combo-option", "1", "yes"}, kExitUsage},
        {{"combo-option", "x", "on"}, kExitUsage},
        {{"combo-option", "9", "on"}, kExitOutOfRange},
        {{"combo-option", "8", "on"}, kExitRuleRefused},  // profile 2 only
        // engineer commands
        {{"xdata"}, kExitUsage},
        {{"xdata", "read", "G"}, kExitUsage},
        {{"xdata", "write", "7241", "G"}, kExitUsage},
        {{"xdata", "read", "12345"}, kExitOutOfRange},
        {{"xdata", "write", "7241", "1FF"}, kExitOutOfRange},
        {{"identity", "1"}, kExitUsage},
        {{"identity", "x", "1"}, kExitUsage},
        {{"identity", "1000", "1"}, kExitOutOfRange},
        {{"usb-id", "D1E4"}, kExitUsage},
        {{"usb-id", "D1E", "4A62"}, kExitUsage},
        {{"usb-id", "D1EG", "4A62"}, kExitUsage},
        {{"usb-id", "1D1E4", "4A62"}, kExitOutOfRange},
        {{"usb-string"}, kExitUsage},
        {{"usb-string", "seventeen chars!!"}, kExitOutOfRange},
        {{"factory-reset", "--frob"}, kExitUsage},
        {{"factory-reset", "--light", "Blue"}, kExitUsage},
        {{"factory-reset", "--package", "x"}, kExitUsage},
        {{"factory-reset", "--package", "2"}, kExitOutOfRange},
        // watch
        {{"watch", "--frob"}, kExitUsage},
        {{"watch", "--count", "x"}, kExitUsage},
        {{"watch", "--count", "-1"}, kExitOutOfRange},
        {{"watch", "--timeout", "-1"}, kExitOutOfRange},
        // cpi, rate, rotation
        {{"cpi", "paint"}, kExitUsage},
        {{"cpi", "count"}, kExitUsage},
        {{"cpi", "count", "x"}, kExitUsage},
        {{"cpi", "set", "2", "x"}, kExitUsage},
        {{"cpi", "colour", "2", "12345"}, kExitUsage},
        {{"cpi", "count", "9"}, kExitOutOfRange},
        {{"cpi", "count", "0"}, kExitOutOfRange},
        {{"cpi", "set", "5", "3000"}, kExitOutOfRange},
        {{"cpi", "set", "9", "800"}, kExitOutOfRange},
        {{"cpi", "current", "9"}, kExitOutOfRange},
        {{"cpi", "colour", "9", "FF0000"}, kExitOutOfRange},
        {{"cpi", "aim", "3000"}, kExitOutOfRange},
        {{"cpi", "set", "8", "800"}, kExitRuleRefused},
        {{"cpi", "current", "8"}, kExitRuleRefused},
        {{"rate", "fast"}, kExitUsage},
        {{"rate", "125", "250"}, kExitUsage},
        {{"rate", "300"}, kExitOutOfRange},
        {{"rotation", "x"}, kExitUsage},
        {{"rotation", "45"}, kExitOutOfRange},
        // light
        {{"light", "paint"}, kExitUsage},
        {{"light", "effect"}, kExitUsage},
        {{"light", "effect", "Sparkle"}, kExitUsage},
        {{"light", "leds", "x"}, kExitUsage},
        {{"light", "colour", "1", "12345G"}, kExitUsage},
        {{"light", "breathing", "1", "2", "3", "4"}, kExitUsage},
        {{"light", "breathing", "1", "2", "x", "4", "5"}, kExitUsage},
        {{"light", "type", "ZK"}, kExitUsage},
        {{"light", "effect", "7"}, kExitOutOfRange},
        {{"light", "leds", "9"}, kExitOutOfRange},
        {{"light", "colour", "11", "00FFFF"}, kExitOutOfRange},
        {{"light", "leds", "4"}, kExitRuleRefused},  // an RGB light has no count
        // pointer (the desktop "none" has no pointer settings)
        {{"pointer", "speed"}, kExitUsage},
        {{"pointer", "speed", "x"}, kExitUsage},
        {{"pointer", "wheel", "3"}, kExitUsage},
        {{"pointer", "acceleration", "maybe"}, kExitUsage},
        {{"pointer", "double-click", "x"}, kExitUsage},
        {{"pointer", "speed", "12"}, kExitOutOfRange},
        {{"pointer", "scroll", "0"}, kExitOutOfRange},
        {{"pointer", "double-click", "99"}, kExitOutOfRange},
        {{"pointer", "speed", "3"}, kExitRuleRefused},
        // fire, recoil, gunkeys
        {{"fire", "paint"}, kExitUsage},
        {{"fire", "key", "x", "3", "60"}, kExitUsage},
        {{"fire", "key", "1", "3", "60", "maybe"}, kExitUsage},
        {{"fire", "key", "4", "3", "60"}, kExitOutOfRange},
        {{"fire", "key", "1", "16", "60"}, kExitOutOfRange},
        {{"fire", "key", "1", "3", "0"}, kExitOutOfRange},
        {{"fire", "key", "1", "3", "4095"}, kExitOutOfRange},
        {{"recoil", "paint"}, kExitUsage},
        {{"recoil", "import"}, kExitUsage},
        {{"recoil", "set", "1", "1", "x", "0", "0", "0"}, kExitUsage},
        {{"recoil", "confirm", "1", "x"}, kExitUsage},
        {{"recoil", "set", "1", "2", "0", "0", "0", "0"}, kExitOutOfRange},
        {{"recoil", "set", "7", "3", "0", "128", "0", "0"}, kExitOutOfRange},
        {{"recoil", "confirm", "8"}, kExitOutOfRange},
        {{"recoil", "confirm", "1", "13"}, kExitOutOfRange},
        {{"gunkeys", "paint"}, kExitUsage},
        {{"gunkeys", "add", "x", "1"}, kExitUsage},
        {{"gunkeys", "add", "11", "1"}, kExitOutOfRange},
        {{"gunkeys", "add", "9", "3"}, kExitOutOfRange},
        {{"gunkeys", "delete", "0"}, kExitOutOfRange},
        {{"gunkeys", "assign", "1", "4", "1"}, kExitOutOfRange},
        {{"gunkeys", "delete", "1"}, kExitRuleRefused},  // the list is empty
    };
    // Each case must fail with its own code, explain itself, send nothing after connecting and
    // leave the EEPROM exactly as it found it.
    for (const Case& c : cases) {
        // Prints the whole argument list, since many cases share their first word.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto before = mouse.Eeprom();
        EXPECT_EQ(Ctl(c.args), c.code) << err.str();
        // Every refusal must give its reason on stderr, whatever its code.
        EXPECT_NE(err.str(), "");
        // Only traffic after the connection is checked. Rule refusals such as the last Left Key or
        // an unused CPI level need the mouse's contents, so the connection's own read may happen.
        EXPECT_TRUE(WireAfterConnect().empty());
        // Compares against the snapshot taken before this case, so a write by any single case is
        // caught.
        EXPECT_TRUE(mouse.Eeprom() == before) << "the EEPROM changed";
    }
    // Nothing reached the desktop's files either.
    EXPECT_FALSE(std::filesystem::exists(dir / "config" / "kcminputrc"));
}

// --help tells what each code means, as the commands use them.
TEST_F(ExitCodesTest, HelpNamesTheThreeKindsOfRefusal) {
    // Checks that --help explains each kind of refusal in the words the commands use.
    const std::string help = HelpText();
    // "not a number" is the usage case.
    EXPECT_NE(help.find("not a number"), std::string::npos);
    // "out of range" is the case for a number past its bounds.
    EXPECT_NE(help.find("out of range"), std::string::npos);
    // "a CPI level not in use" is the example of a page rule refusal.
    EXPECT_NE(help.find("a CPI level not in use"), std::string::npos);
}

}  // namespace
}  // namespace tkmv::cli
