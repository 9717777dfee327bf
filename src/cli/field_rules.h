#pragma once

// `set` on a field that a page edits: the value goes through that page's editor, so that set
// keeps the page's limits and refusals (a level not in use, a disabled effect, the last Left
// Key) and sends the writes that follow the field's (the current level re-applied, the shown
// effect moved off a disabled one, the buttons of a rapid-fire key rewritten, the profile
// switch's bytes).

#include <optional>
#include <string>

#include "cli/cli_session.h"

namespace tkmv::cli {

// Sets `field` to `text` (already checked against the field's limits) through the page that
// owns it and returns the exit code, the refusals told; nothing when no page has rules for the
// field (set then writes it with the field's own write sequence).
std::optional<int> SetThroughPage(Session& s, const Field& field, const std::string& text);

// The page whose rules `set` keeps for the field ("the light page"), or nullptr.
const char* PageOfField(const Field& field);

}  // namespace tkmv::cli
