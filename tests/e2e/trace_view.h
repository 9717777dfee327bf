#pragma once
// Reads a report trace file written by tkmvctl --trace and condenses it into steps that are easy
// to compare with the report sequences of the command set:
//   "cmd 09 00 00 08 00 00 00"   a command report 0x40 (bytes 1..7)
//   "data*293"                   set reports 0x41 in a row
//   "fetch*2"                    get reports 0x41 in a row
//   "input 42 00 00 01"          an input report
// A report that was not "ok" adds its result ("cmd 0D ... refused", "fetch failed").

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tkmv::e2e {

struct TraceLine {
    std::string direction;  // "out" or "in"
    std::string kind;       // "set-feature", "get-feature", "input"
    std::vector<std::uint8_t> bytes;
    std::string result;
    double timeMs = 0;
};

inline std::vector<TraceLine> LoadTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.size() < 5) continue;
        TraceLine l;
        l.timeMs = std::stod(w[0]);
        l.direction = w[1];
        l.kind = w[2];
        l.result = w.back();
        for (std::size_t i = 3; i + 1 < w.size(); ++i) {
            if (w[i] != "-")
                l.bytes.push_back(static_cast<std::uint8_t>(std::stoul(w[i], nullptr, 16)));
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

inline std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
    std::string s;
    char b[4];
    for (std::size_t i = from; i < to && i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", bytes[i]);
        s += b;
    }
    return s;
}

inline std::string StepOf(const TraceLine& l) {
    std::string s;
    if (l.kind == "set-feature" && !l.bytes.empty() && l.bytes[0] == 0x40) {
        s = "cmd " + Hex(l.bytes, 1, 8);
    } else if (l.kind == "set-feature") {
        s = "data";
    } else if (l.kind == "get-feature") {
        s = "fetch";
    } else {
        s = "input " + Hex(l.bytes, 0, l.bytes.size());
    }
    if (l.result != "ok") s += " " + l.result;
    return s;
}

// The steps of a trace, runs of "data" and "fetch" counted ("fetch*293").
inline std::vector<std::string> Steps(const std::vector<TraceLine>& lines) {
    std::vector<std::string> steps;
    std::string run;
    int count = 0;
    auto flush = [&] {
        if (count > 0) steps.push_back(run + "*" + std::to_string(count));
        count = 0;
    };
    for (const auto& l : lines) {
        std::string s = StepOf(l);
        if (s == "data" || s == "fetch") {
            if (count > 0 && s != run) flush();
            run = s;
            ++count;
            continue;
        }
        flush();
        steps.push_back(s);
    }
    flush();
    return steps;
}

// Index of the first place at or after `from` where `needle` occurs as consecutive steps, or -1.
inline long FindSteps(const std::vector<std::string>& steps, const std::vector<std::string>& needle,
                      std::size_t from = 0) {
    if (needle.empty()) return static_cast<long>(from);
    for (std::size_t i = from; i + needle.size() <= steps.size(); ++i) {
        bool match = true;
        for (std::size_t j = 0; j < needle.size() && match; ++j) match = steps[i + j] == needle[j];
        if (match) return static_cast<long>(i);
    }
    return -1;
}

inline std::string Join(const std::vector<std::string>& steps, std::size_t max = 40) {
    std::string s;
    for (std::size_t i = 0; i < steps.size() && i < max; ++i) s += (i ? " | " : "") + steps[i];
    if (steps.size() > max) s += " | ...";
    return s;
}

}  // namespace tkmv::e2e
