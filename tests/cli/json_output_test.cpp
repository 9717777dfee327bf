// --json: every reading command prints one JSON document of the documented shape, a change
// command its one-line result, and a failure one JSON object on the error stream.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "cli/tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

using nlohmann::json;
using Type = json::value_t;

// The fixture runs tkmvctl against the virtual mouse. Json prepends the library file and --json,
// so that library commands find the library and every run answers in JSON. Document then holds the
// output stream to the rule that it must be exactly one JSON document.
class JsonOutputTest : public TkmvctlHostTest {
  protected:
    // tkmvctl --virtual --library FILE --json ARGS.
    int Json(std::vector<std::string> args) {
        // The options go in front of the command words. A case whose own arguments end in --json
        // therefore passes the flag twice, once before and once after the words.
        args.insert(args.begin(), {"--library", File("lib.bin"), "--json"});
        return Ctl(args);
    }
    // The output stream as one document; a failure when it is not one.
    json Document() const {
        try {
            // json::parse throws on empty output, on trailing text and on two concatenated
            // documents, so each of these counts as a failure.
            return json::parse(out.str());
        } catch (const json::exception& e) {
            ADD_FAILURE() << e.what() << " in:\n" << out.str();
            // An empty object lets the caller's checks fail on missing members instead of stopping
            // the whole test at the parse.
            return json::object();
        }
    }
};

// A member's type; numbers of either sign count as one.
bool SameType(const json& value, Type type) {
    // nlohmann stores non-negative integers as number_unsigned, which is_number_integer also
    // accepts, so a count of 3 and a value of -3 both match kInt. Every other type must match
    // exactly.
    if (type == Type::number_integer) return value.is_number_integer();
    return value.type() == type;
}

// Each command is run with the matching members and types checked, along with the version, the
// command name and a silent error stream on success. The setup makes every list that a case names
// first non-empty.
TEST_F(JsonOutputTest, EveryReadingCommandPrintsOneDocumentOfItsShape) {
    // Something in every list: a library macro in the mouse, a gun key, a snapshot.
    ASSERT_EQ(Ctl({"--library", File("lib.bin"), "library", "new", "Shot"}), kExitOk);
    // The macro is created in the library file first, since adding it to the mouse takes it from
    // there.
    ASSERT_EQ(Ctl({"--library", File("lib.bin"), "macro", "add", "Shot"}), kExitOk);
    ASSERT_EQ(Ctl({"gunkeys", "add", "1", "2"}), kExitOk);
    // Setting level 1 to 400, exporting, then setting it to 800 makes the mouse differ from
    // mouse.toml, so the diff case exits kExitDifferent with a non-empty differences list.
    ASSERT_EQ(Ctl({"cpi", "set", "1", "400"}), kExitOk);
    ASSERT_EQ(Ctl({"export", File("mouse.toml")}), kExitOk);
    ASSERT_EQ(Ctl({"cpi", "set", "1", "800"}), kExitOk);

    struct Case {
        std::vector<std::string> args;
        int code;
        // Members of the document with their types; the array named first is not empty.
        std::vector<std::pair<std::string, Type>> members;
    };
    // These are short names for the nlohmann value types, which keep the table of cases compact.
    const Type kInt = Type::number_integer, kText = Type::string, kList = Type::array,
               kObject = Type::object, kBool = Type::boolean, kNull = Type::null;
    const std::vector<Case> cases{
        {{"list"}, kExitOk, {{"interfaces", kList}}},
        {{"info"},
         kExitOk,
         {{"device_info", kList},
          {"interface", kText},
          {"vendor_id", kInt},
          {"memory", kText},
          {"identity", kObject},
          {"accepted_ids", kList},
          {"status", kText},
          {"settings", kObject}}},
        {{"keys"}, kExitOk, {{"buttons", kList}, {"profile", kInt}}},
        {{"keys", "3"}, kExitOk, {{"buttons", kList}, {"profile", kInt}}},
        {{"cpi"},
         kExitOk,
         {{"levels", kList},
          {"level_count", kInt},
          {"current", kInt},
          {"aim_cpi", kInt},
          {"aim_text", kText}}},
        {{"rate"}, kExitOk, {{"report_rate_hz", kInt}}},
        {{"rotation"}, kExitOk, {{"rotation_degrees", kInt}}},
        {{"light"},
         kExitOk,
         {{"colours", kList},
          {"type", kText},
          {"led_count", kNull},
          {"effect", kObject},
          {"enabled_effects", kList},
          {"breathing", kObject},
          {"button_flash", kBool},
          {"profile", kObject},
          {"switch", kObject}}},
        {{"fire"}, kExitOk, {{"fire_keys", kList}, {"presets", kList}}},
        {{"recoil"}, kExitOk, {{"presets", kList}}},
        {{"gunkeys"}, kExitOk, {{"entries", kList}, {"file", kText}, {"present", kBool}}},
        {{"macros"}, kExitOk, {{"macros", kList}}},
        {{"library"}, kExitOk, {{"macros", kList}}},
        {{"library", "show", "Shot"}, kExitOk, {{"lines", kList}, {"name", kText}}},
        {{"pointer"},
         kExitOk,
         {{"desktop", kText},
          {"speed", kObject},
          {"acceleration", kObject},
          {"double_click", kObject},
          {"scroll", kObject},
          {"one_screen", kObject}}},
        {{"functions"}, kExitOk, {{"menu_entries", kList}, {"keys", kList}}},
        {{"fields"}, kExitOk, {{"fields", kList}}},
        {{"get", "StepTime"}, kExitOk, {{"field", kText}, {"value", kText}}},
        {{"history"}, kExitOk, {{"snapshots", kList}, {"mouse", kText}}},
        {{"history", "show", "1"},
         kExitOk,
         {{"differences", kList}, {"snapshot", kObject}, {"same", kBool}, {"areas", kList}}},
        {{"diff", "mouse", File("mouse.toml")},
         kExitDifferent,
         {{"differences", kList}, {"same", kBool}, {"a", kText}, {"b", kText}}},
        {{"export", "-"}, kExitOk, {{"toml", kText}}},
        {{"--version"}, kExitOk, {{"program", kText}, {"program_version", kText}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(Json(c.args), c.code) << err.str();
        const json doc = Document();
        // value() with a default of 0 turns a missing or differently named member into a mismatch
        // rather than an exception.
        EXPECT_EQ(doc.value("version", 0), 1);
        // The option --version reports its command as "version". Every other case reports its
        // first argument.
        EXPECT_EQ(doc.value("command", ""),
                  c.args.front() == "--version" ? "version" : c.args.front());
        for (const auto& [name, type] : c.members) {
            ASSERT_TRUE(doc.contains(name)) << name;
            EXPECT_TRUE(SameType(doc[name], type)) << name << ": " << doc[name].dump();
        }
        // Only the first member's emptiness is checked, and only when it is an array. For example,
        // "info" requires device_info to have entries but not accepted_ids.
        const auto& first = c.members.front();
        if (first.second == kList) {
            EXPECT_FALSE(doc[first.first].empty()) << first.first;
        }
        // Nothing on the error stream of a run that succeeded without a word.
        if (c.code == kExitOk) {
            EXPECT_EQ(err.str(), "");
        }
    }
}

// The fixture starts from the default image, so these values are the defaults. The unused eighth
// level keeps its slot, with a null cpi and in_use false, rather than being dropped from the
// array.
TEST_F(JsonOutputTest, DocumentsHoldTheValuesTheLinesShow) {
    ASSERT_EQ(Json({"cpi"}), kExitOk);
    json doc = Document();
    ASSERT_EQ(doc["levels"].size(), 8u);
    EXPECT_EQ(doc["levels"][0]["cpi"], 800);
    EXPECT_EQ(doc["levels"][1]["current"], true);
    EXPECT_EQ(doc["levels"][0]["colour"], "#00FF00");
    EXPECT_TRUE(doc["levels"][7]["cpi"].is_null());
    EXPECT_EQ(doc["levels"][7]["in_use"], false);

    ASSERT_EQ(Json({"keys", "1"}), kExitOk);
    doc = Document();
    ASSERT_EQ(doc["buttons"].size(), 12u);
    // Buttons are numbered from 1, and the code is the four-byte slot value as eight hex digits.
    EXPECT_EQ(doc["buttons"][0], json({{"button", 1}, {"function", "Left Key"},
                                      {"code", "01010000"}}));

    ASSERT_EQ(Json({"light"}), kExitOk);
    doc = Document();
    EXPECT_EQ(doc["effect"], json({{"code", 5}, {"name", "CPI Breath"}}));
    EXPECT_EQ(doc["breathing"]["upper"], 255);
    EXPECT_EQ(doc["colours"][0], "#FF0000");
}

// A change command's document carries the line that plain output would print as "result", next to
// the version, the command and its arguments.
TEST_F(JsonOutputTest, ChangeCommandsPrintTheirLineAsTheResult) {
    struct Case {
        std::vector<std::string> args;
        std::string result;
    };
    const std::vector<Case> cases{
        {{"cpi", "set", "2", "3200"}, "level 2 = 3200"},
        {{"cpi", "set", "2", "3200", "--json"}, "level 2 = 3200"},  // --json after the words
        {{"set", "StepTime", "8"}, "StepTime = 8"},
        {{"rate", "500"}, "report rate 500 Hz; the mouse restarted and was read again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ASSERT_EQ(Json(c.args), kExitOk) << err.str();
        const json doc = Document();
        EXPECT_EQ(doc["version"], 1);
        EXPECT_EQ(doc["command"], c.args.front());
        EXPECT_EQ(doc["result"], c.result);
        EXPECT_TRUE(doc["arguments"].is_array());
    }
}

// On failure the output stream stays empty, and the error stream holds one object with the exit
// code. There, "message" equals the first entry of "messages".
TEST_F(JsonOutputTest, FailuresAreOneObjectOnTheErrorStreamAndNothingOnTheOutput) {
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"frobnicate"}, kExitUsage},
        {{}, kExitUsage},
        {{"cpi", "set", "9", "3200"}, kExitOutOfRange},
        {{"get", "NoSuchField"}, kExitUnknownField},
        {{"load", File("missing.bin")}, kExitBadFile},
        {{"history", "show", "5"}, kExitOutOfRange},
        {{"watch"}, kExitUsage},
        {{"batch", "-"}, kExitUsage},
    };
    for (const auto& [args, code] : cases) {
        SCOPED_TRACE(args.empty() ? "(none)" : args.front());
        EXPECT_EQ(Json(args), code);
        EXPECT_EQ(out.str(), "");
        json error;
        // ASSERT_NO_THROW stops the case here, because the member checks below would be
        // meaningless on a failed parse.
        ASSERT_NO_THROW(error = json::parse(err.str())) << err.str();
        EXPECT_EQ(error["version"], 1);
        EXPECT_EQ(error["exit_code"], code);
        ASSERT_TRUE(error["message"].is_string());
        EXPECT_FALSE(error["message"].get<std::string>().empty());
        EXPECT_EQ(error["messages"][0], error["message"]);
    }
}

// A USB string is written with the byte 0xFF, which is not valid UTF-8. When the document is
// written, that byte comes back as U+FFFD (bytes EF BF BD), so the output still parses and the
// "ab" before it survives.
TEST_F(JsonOutputTest, ANameThatIsNoUtf8StaysAValidDocument) {
    // A USB string of the mouse may hold any byte.
    ASSERT_EQ(Ctl({"usb-string", "ab\xff"}), kExitOk);
    ASSERT_EQ(Json({"info"}), kExitOk);
    const json doc = Document();
    EXPECT_EQ(doc["settings"]["usb_string"], "ab\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tkmv::cli
