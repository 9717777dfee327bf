/*
 * Keeps the last read of the settings and rules files and sends every change through the free edit
 * functions of those files. Each change passes through Saved, which reads both files again, so the
 * getters then show the files as they now are, a change by another program included. The
 * constructor reads both files at once.
 */
#include "desktop/desktop_editor.h"

namespace tkmv::desktop {

namespace {

// Strips only spaces and tabs at both ends, e.g. "\tfirefox " gives "firefox"; other whitespace
// such as a newline stays.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

DesktopEditor::DesktopEditor() : DesktopEditor(DesktopSettingsPath(), AppRulesPath()) {}

DesktopEditor::DesktopEditor(std::filesystem::path settings, std::filesystem::path rules)
    : settingsFile_(std::move(settings)), rulesFile_(std::move(rules)) {
    Reload();
}

void DesktopEditor::Reload() {
    settings_ = ReadDesktopSettings(settingsFile_);
    rules_ = ReadAppRules(rulesFile_);
}

std::vector<std::string> DesktopEditor::Problems() const {
    std::vector<std::string> out;
    for (const ConfigProblem& p : settings_.problems) out.push_back(p.Text(settingsFile_));
    for (const ConfigProblem& p : rules_.problems) out.push_back(p.Text(rulesFile_));
    return out;
}

// Reloads whether or not the edit was saved, and hands the edit's error and note back as they
// came.
ConfigEdit DesktopEditor::Saved(ConfigEdit edit) {
    Reload();
    return edit;
}

ConfigEdit DesktopEditor::SetNotices(std::optional<bool> on, BrokenFile broken) {
    return Saved(desktop::SetNotices(settingsFile_, on, broken));
}

ConfigEdit DesktopEditor::SetBackgroundStart(bool on, BrokenFile broken) {
    return Saved(desktop::SetBackgroundStart(settingsFile_, on, broken));
}

ConfigEdit DesktopEditor::SetRule(std::string_view app, int profile, BrokenFile broken) {
    return Saved(AddAppRule(rulesFile_, Trimmed(app), profile, broken));
}

// Unlike SetRule, the name is passed on untrimmed.
ConfigEdit DesktopEditor::RemoveRule(std::string_view app, BrokenFile broken) {
    return Saved(RemoveAppRule(rulesFile_, app, broken));
}

ConfigEdit DesktopEditor::SetNoMatch(std::optional<int> profile, BrokenFile broken) {
    return Saved(desktop::SetNoMatch(rulesFile_, profile, broken));
}

// Each candidate is trimmed before CheckAppId, so the id returned is the trimmed spelling; a
// candidate CheckAppId reports a problem with is skipped for the next.
std::string DesktopEditor::RuleIdOf(const std::vector<std::string>& appIds) {
    for (const std::string& id : appIds) {
        const std::string_view trimmed = Trimmed(id);
        if (CheckAppId(trimmed).empty()) return std::string(trimmed);
    }
    return {};
}

}  // namespace tkmv::desktop
