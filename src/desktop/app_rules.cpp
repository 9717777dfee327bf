/*
 * Reads and edits a TOML file that maps application ids to mouse profiles 1..kProfileCount, with a
 * no_match fallback. FromTable turns a parsed file into rules and a capped list of problems,
 * keeping valid rules in file order and leaving out case-insensitive duplicates and rules beyond
 * kMaxRules. The edits run a callback through detail::ChangeToml that changes the parsed table and
 * returns an error text, or an empty text on success. ProfileToFollow picks the profile for the
 * ids of the windows in front.
 */
#include "desktop/app_rules.h"

#include <algorithm>

#include "desktop/toml_file.h"
#include "files/host_file.h"
#include "image/image.h"

namespace tkmv::desktop {
namespace {

constexpr std::string_view kApplications = "applications";
constexpr std::string_view kNoMatch = "no_match";
// A hostile file may be wrong a thousand times over: this many problems are listed one by one.
constexpr std::size_t kMaxListedProblems = 50;

constexpr std::string_view kHeader =
    "# The profile of the mouse follows the application in front (tkmv745x).\n"
    "# [applications]: application id (X11 WM_CLASS or Wayland app id, any case) = profile 1..3.\n"
    "# no_match: \"keep\" leaves the profile as it is; 1, 2 or 3 switches to that profile.\n\n";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameApp(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string ProfileWords() { return "1, 2 or 3"; }

// A profile number from a node: 1..3, or an error text.
std::optional<int> ProfileOf(const toml::node& node, std::string& why) {
    if (const auto* i = node.as_integer()) {
        const std::int64_t v = i->get();
        // Only an integer is taken; a string "2" or a float is refused with the second message.
        if (v >= 1 && v <= kProfileCount) return static_cast<int>(v);
        why = "profile " + std::to_string(v) + " is not one of " + ProfileWords();
        return std::nullopt;
    }
    why = "must be a profile number " + ProfileWords();
    return std::nullopt;
}

class ProblemList {
  public:
    explicit ProblemList(std::vector<ConfigProblem>& out) : out_(out) {}
    ~ProblemList() {
        if (dropped_ > 0)
            out_.push_back({0, "", std::to_string(dropped_) + " more problems are not listed"});
    }
    ProblemList(const ProblemList&) = delete;
    ProblemList& operator=(const ProblemList&) = delete;
    void Add(long line, std::string key, std::string message) {
        if (out_.size() < kMaxListedProblems) {
            out_.push_back({line, std::move(key), std::move(message)});
        } else {
            ++dropped_;
        }
    }

  private:
    std::vector<ConfigProblem>& out_;
    std::size_t dropped_ = 0;
};

AppRulesRead FromTable(const detail::TomlRead& toml) {
    AppRulesRead read;
    read.problems = toml.problems;
    // A file that could not be parsed keeps its parse problems and yields no rules.
    read.unusable = !toml.table;
    if (!toml.table) return read;
    const toml::table& table = *toml.table;
    {
        ProblemList problems(read.problems);
        for (const auto& [key, node] : table) {
            const std::string k(key.str());
            const std::string path = detail::KeyPath("", k);
            if (k == kNoMatch) {
                // "keep" leaves noMatch as it was; any other string falls to ProfileOf and is
                // reported.
                if (const auto* s = node.as_string(); s && s->get() == "keep") continue;
                std::string why;
                if (const std::optional<int> p = ProfileOf(node, why)) {
                    read.rules.noMatch = *p;
                } else {
                    problems.Add(detail::LineOf(node), path,
                                 "must be \"keep\" or a profile number " + ProfileWords() +
                                     "; the profile is kept");
                }
            } else if (k == kApplications) {
                // A non-table is only reported here; get_as below yields null for it, so no rule
                // is read.
                if (!node.is_table())
                    problems.Add(detail::LineOf(node), path,
                                 "must be a table of applications; no rule is used");
            } else {
                problems.Add(detail::LineOf(node), path,
                             "is not a setting of this program; it is ignored");
            }
        }

        const toml::table* apps = table.get_as<toml::table>(kApplications);
        if (apps) {
            // The entries in the order of the file (the table keeps them sorted by key).
            std::vector<std::pair<const toml::key*, const toml::node*>> entries;
            for (const auto& [key, node] : *apps) entries.emplace_back(&key, &node);
            // The table iterates in key order, so sorting by source line restores file order. That
            // makes the earlier of two duplicates the one kept. stable_sort keeps entries on the
            // same line in key order.
            std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                return a.first->source().begin.line < b.first->source().begin.line;
            });
            for (const auto& [key, node] : entries) {
                const std::string app(key->str());
                const std::string path = detail::KeyPath(kApplications, app);
                const long line = detail::LineOf(*node);
                std::string why = CheckAppId(app);
                if (!why.empty()) {
                    problems.Add(line, path, why + "; the rule is left out");
                    continue;
                }
                const std::optional<int> profile = ProfileOf(*node, why);
                if (!profile) {
                    problems.Add(line, path, why + "; the rule is left out");
                    continue;
                }
                // TOML treats "Firefox" and "firefox" as distinct keys, but Find compares without
                // case, so the later one is reported with the first one's line.
                if (const AppRule* first = read.rules.Find(app)) {
                    problems.Add(line, path,
                                 "the same application as \"" + first->app + "\" on line " +
                                     std::to_string(first->line) + "; the rule is left out");
                    continue;
                }
                // Checked after the duplicate test, so a duplicate is reported as such even past
                // the limit.
                if (read.rules.rules.size() >= kMaxRules) {
                    problems.Add(line, path,
                                 "more than " + std::to_string(kMaxRules) +
                                     " rules; the rule is left out");
                    continue;
                }
                read.rules.rules.push_back({app, *profile, line});
            }
        }
    }
    return read;
}

// The applications table of a file being edited, made when absent; null (with `why`) when the
// file has something else under that name.
toml::table* ApplicationsOf(toml::table& table, std::string& why) {
    toml::node* node = table.get(kApplications);
    if (!node) {
        // Inserted empty, then looked up again to get a pointer to the node the table stores.
        table.insert(kApplications, toml::table{});
        node = table.get(kApplications);
    }
    toml::table* apps = node->as_table();
    if (!apps)
        why = "\"applications\" in the rules file is not a table; mend the file first (line " +
              std::to_string(detail::LineOf(*node)) + ")";
    return apps;
}

// The keys of `apps` that name `app` in any case.
std::vector<std::string> KeysOf(const toml::table& apps, std::string_view app) {
    std::vector<std::string> keys;
    for (const auto& [key, node] : apps)
        if (SameApp(key.str(), app)) keys.emplace_back(key.str());
    return keys;
}

}  // namespace

bool SameApplication(std::string_view a, std::string_view b) { return SameApp(a, b); }

const AppRule* AppRules::Find(std::string_view app) const {
    for (const AppRule& rule : rules)
        if (SameApp(rule.app, app)) return &rule;
    return nullptr;
}

std::filesystem::path AppRulesPath() { return UserConfigFolder() / "applications.toml"; }

AppRulesRead ParseAppRules(std::string_view text) { return FromTable(detail::ParseToml(text)); }

AppRulesRead ReadAppRules(const std::filesystem::path& path) {
    return FromTable(detail::ReadToml(path, kMaxRulesFileSize));
}

std::string CheckAppId(std::string_view app) {
    if (app.empty()) return "an empty application id";
    if (app.size() > kMaxAppIdLength)
        return "an application id longer than " + std::to_string(kMaxAppIdLength) + " bytes";
    // Read as unsigned char so bytes of 0x80 and above pass; control bytes below 0x20 and 0x7F are
    // refused.
    for (unsigned char c : app)
        if (c < 0x20 || c == 0x7F) return "an application id with a control character";
    return {};
}

ConfigEdit AddAppRule(const std::filesystem::path& path, std::string_view app, int profile,
                      BrokenFile broken) {
    // Bad input is refused before the file is read or written.
    if (std::string why = CheckAppId(app); !why.empty()) return ConfigEdit{"Cannot add " + why, {}};
    if (profile < 1 || profile > kProfileCount)
        return ConfigEdit{"Profile " + std::to_string(profile) + " is not one of " + ProfileWords(),
                          {}};
    return detail::ChangeToml(path, kMaxRulesFileSize, kHeader, [&](toml::table& table) {
        std::string why;
        toml::table* apps = ApplicationsOf(table, why);
        if (!apps) return why;
        const std::vector<std::string> old = KeysOf(*apps, app);
        // The limit applies only to a new application; replacing an existing rule is allowed at
        // the limit. Every case variant is erased before the given spelling is inserted, so
        // "Firefox" replacing "firefox" leaves one key.
        if (old.empty() && apps->size() >= kMaxRules)
            return "The rules file already holds " + std::to_string(kMaxRules) + " rules";
        for (const std::string& key : old) apps->erase(key);
        apps->insert(app, profile);
        return std::string();
    }, broken);
}

ConfigEdit RemoveAppRule(const std::filesystem::path& path, std::string_view app,
                         BrokenFile broken) {
    return detail::ChangeToml(path, kMaxRulesFileSize, kHeader, [&](toml::table& table) {
        toml::table* apps = table.get_as<toml::table>(kApplications);
        // A missing or non-table applications entry means there is no rule to remove.
        const std::vector<std::string> old = apps ? KeysOf(*apps, app) : std::vector<std::string>{};
        if (old.empty()) return "There is no rule for \"" + std::string(app) + "\"";
        for (const std::string& key : old) apps->erase(key);
        return std::string();
    }, broken);
}

ConfigEdit SetNoMatch(const std::filesystem::path& path, std::optional<int> profile,
                      BrokenFile broken) {
    if (profile && (*profile < 1 || *profile > kProfileCount))
        return ConfigEdit{"Profile " + std::to_string(*profile) + " is not one of " + ProfileWords(),
                          {}};
    return detail::ChangeToml(path, kMaxRulesFileSize, kHeader, [&](toml::table& table) {
        if (profile) {
            // insert_or_assign replaces whatever no_match held, of any type.
            table.insert_or_assign(kNoMatch, *profile);
        } else {
            table.insert_or_assign(kNoMatch, "keep");
        }
        return std::string();
    }, broken);
}

// Returns the profile to switch to, or nothing when no switch is needed.
std::optional<int> ProfileToFollow(const AppRules& rules, const std::vector<std::string>& appIds,
                                   int currentProfile) {
    bool anyWindow = false;
    std::optional<int> target;
    // Ids are tried in order and the first with a rule wins; empty ids are skipped as no window.
    for (const std::string& id : appIds) {
        if (id.empty()) continue;
        anyWindow = true;
        if (const AppRule* rule = rules.Find(id)) {
            target = rule->profile;
            break;
        }
    }
    // With no non-empty id there is no window to follow, so the profile is left alone even if
    // no_match is set.
    if (!anyWindow) return std::nullopt;
    if (!target) target = rules.noMatch;
    // Example: rules firefox=2, no noMatch, ids {"", "Firefox"}. With current profile 1 the result
    // is 2; with current profile 2 it is nothing.
    if (!target || *target == currentProfile) return std::nullopt;
    return target;
}

}  // namespace tkmv::desktop
