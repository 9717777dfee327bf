// The application rules file as a user (or anything else) may have left it: every rule read is
// usable (an application id a rule may name, a profile 1..3, no application twice), every
// problem names a line within the file, and reading the same text twice gives the same rules.
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/app_rules.h"
#include "desktop/desktop_settings.h"
#include "fuzz_support.h"

using namespace tkmv;
using namespace tkmv::desktop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxRulesFileSize) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    long lines = 1;
    for (char c : text) lines += c == '\n';

    const AppRulesRead read = ParseAppRules(text);
    TKMV_FUZZ_CHECK(read.rules.rules.size() <= kMaxRules);
    TKMV_FUZZ_CHECK(!read.rules.noMatch || (*read.rules.noMatch >= 1 && *read.rules.noMatch <= 3));
    for (std::size_t i = 0; i < read.rules.rules.size(); ++i) {
        const AppRule& rule = read.rules.rules[i];
        TKMV_FUZZ_CHECK(CheckAppId(rule.app).empty());
        TKMV_FUZZ_CHECK(rule.profile >= 1 && rule.profile <= 3);
        TKMV_FUZZ_CHECK(read.rules.Find(rule.app) == &rule);  // no application twice
        TKMV_FUZZ_CHECK(ProfileToFollow(read.rules, {rule.app}, rule.profile) == std::nullopt);
    }
    for (const ConfigProblem& p : read.problems) {
        TKMV_FUZZ_CHECK(!p.message.empty());
        TKMV_FUZZ_CHECK(p.line >= 0 && p.line <= lines);
    }
    TKMV_FUZZ_CHECK(ParseAppRules(text).rules.rules == read.rules.rules);

    // The settings file goes through the same reader.
    const DesktopSettingsRead settings = ParseDesktopSettings(text);
    for (const ConfigProblem& p : settings.problems) TKMV_FUZZ_CHECK(!p.message.empty());
    return 0;
}
