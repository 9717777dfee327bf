#pragma once

// tkmvctl's output for scripts: under --json a command prints one JSON document on the output
// stream instead of its lines, and what it tells on the error stream becomes one JSON object
// there. docs/json.md describes every document; kJsonVersion changes when a shape changes in a
// way a script would notice (a member removed, renamed or of another type).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "image/image.h"

namespace tkmv::cli {

// Members keep the order they were added in, so that a document reads as the text output does.
using Json = nlohmann::ordered_json;

inline constexpr int kJsonVersion = 1;

// One run's output under --json: the document a reading command made, or, for a command that
// only tells what it changed, its line.
class Reply {
  public:
    explicit Reply(bool json) : json_(json) {}
    bool json() const { return json_; }

    // The command's document (without "version" and "command": Write adds them first).
    void Document(Json document) { document_ = std::move(document); }
    bool HasDocument() const { return document_.has_value(); }

    // Writes the run's document to `out`: the command's own, or, when it made none and
    // succeeded, {"result": what it printed}. Nothing when it made none and failed (the error
    // object on the error stream says why).
    void Write(std::ostream& out, const std::string& command,
               const std::vector<std::string>& arguments, int code,
               const std::string& printed) const;

  private:
    bool json_;
    std::optional<Json> document_;
};

// A document as text: indented, one member a line; bytes that are no UTF-8 become U+FFFD
// (a name read from the mouse may hold any byte).
std::string JsonText(const Json& document);

// "#RRGGBB".
std::string JsonColour(Colour c);

}  // namespace tkmv::cli
