/*
 * Builds the JSON that --json runs print. Reply::Write puts "version" and "command" ahead of a
 * command's own document, or wraps its printed lines into one "result" text. Messages::WriteJson
 * turns the run's errors and notes into one object on the error stream. Both go through JsonText,
 * so every document is laid out the same way.
 */
#include "cli/json_reply.h"

#include <cstdio>

#include "cli/cli_session.h"

namespace tkmv::cli {

namespace {

// The printed lines as one: lines joined by "; ", blanks at the ends dropped.
std::string OneResult(const std::string& printed) {
    std::string result;
    std::size_t start = 0;
    // Walks the text line by line and skips empty lines, so "a\n\nb\n" gives "a; b".
    while (start < printed.size()) {
        std::size_t end = printed.find('\n', start);
        if (end == std::string::npos) end = printed.size();
        const std::string line = printed.substr(start, end - start);
        if (!line.empty()) result += (result.empty() ? "" : "; ") + line;
        start = end + 1;
    }
    return result;
}

}  // namespace

std::string JsonText(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string JsonColour(Colour c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

void Reply::Write(std::ostream& out, const std::string& command,
                  const std::vector<std::string>& arguments, int code,
                  const std::string& printed) const {
    // A failed run without a document writes nothing here; a run with a document writes it
    // whatever the exit code.
    if (!document_ && code != kExitOk) return;
    Json document;
    document["version"] = kJsonVersion;
    document["command"] = command;
    if (document_) {
        for (const auto& [key, value] : document_->items()) document[key] = value;
    } else {
        document["arguments"] = arguments;
        document["result"] = OneResult(printed);
    }
    out << JsonText(document) << std::endl;
}

void Messages::WriteJson(int code) const {
    // A clean run with nothing to tell writes no error object.
    if (code == kExitOk && errors_.empty() && notes_.empty()) return;
    Json object;
    object["version"] = kJsonVersion;
    object["exit_code"] = code;
    if (code != kExitOk) {
        // With no error text recorded, exit code 3 gives "failed (exit code 3)".
        object["message"] = errors_.empty() ? std::string("failed (exit code ") +
                                                  std::to_string(code) + ")"
                                            : errors_.front();
    }
    object["messages"] = errors_;
    object["notes"] = notes_;
    err_ << JsonText(object) << std::endl;
}

}  // namespace tkmv::cli
