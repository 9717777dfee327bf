// tkmvctl's commands for CPI levels, report rate and sensor orientation. Each calls the CPI or
// rate editor as the advanced page's control does, so that it sends what the window sends.

#include <limits>
#include <memory>

#include "cli/verbs.h"
#include "settings/cpi_editor.h"
#include "settings/rate_editor.h"

namespace tkmv::cli {

namespace {

// Joins every CPI of the table, index 0 to kCpiValueCount-1, with ", ", for the usage and range
// messages.
std::string ValueList() {
    std::string list;
    for (int i = 0; i < kCpiValueCount; ++i) {
        if (i > 0) list += ", ";
        list += std::to_string(CpiValueOfIndex(static_cast<std::uint8_t>(i)));
    }
    return list;
}

// Goes through CpiEditorOf, so every command uses the one editor that the session prepared and
// hooked to image refreshes.
CpiEditor& Cpi(Session& s) {
    return CpiEditorOf(s);
}

RateEditor& Rate(Session& s) {
    return s.pages().Rate();
}

// The outcome of a CPI edit: a refusal or an unused level is a refused rule, a failed write an
// I/O error.
int CheckCpi(Session& s, const CpiResult& r, std::uint64_t failuresBefore,
             const std::string& what) {
    if (r.outcome == CpiResult::Outcome::Refused) {
        s.Error(r.message + "; nothing was sent");
        return kExitRuleRefused;
    }
    if (r.outcome == CpiResult::Outcome::Ignored) {
        s.Error(what + ": nothing was sent");
        return kExitRuleRefused;
    }
    // MarkSent runs once the editor got past its own rules, whether or not the write then failed.
    s.MarkSent();
    // Either sign of failure counts: the result not marked sent, or the session's health counter
    // rising during the edit. Both end as kExitDeviceIo.
    if (!r.sent || s.health().Failures() != failuresBefore) {
        s.Error("the mouse did not take " + what + " (device I/O failure)");
        return kExitDeviceIo;
    }
    return kExitOk;
}

// cpi's document: the levels as its lines show them.
Json CpiDocument(Session& s) {
    // Lists all kCpiLevelCount levels, not only those in use. in_use compares the level with the
    // count, and current compares it with v.current + 1 because the view counts from zero; a
    // negative current marks none. An index outside the table gives a null cpi.
    const ConfigImage& img = s.image();
    const CpiState& v = Cpi(s).View();
    Json levels = Json::array();
    for (int n = 1; n <= kCpiLevelCount; ++n) {
        const std::uint8_t index = img.CpiLevelIndex(n);
        levels.push_back({{"level", n},
                          {"cpi", index < kCpiValueCount ? Json(CpiValueOfIndex(index))
                                                         : Json(nullptr)},
                          {"colour", JsonColour(img.CpiColour(n))},
                          {"in_use", n <= v.count},
                          {"current", n == v.current + 1}});
    }
    // The caption becomes a number only when it is all digits and shorter than nine characters, so
    // std::stol cannot overflow. For example, "1600" gives 1600; any other caption leaves aim_cpi
    // null, and the raw text stays in aim_text.
    long aim = 0;
    const bool aimNumber = !v.aimCaption.empty() &&
                           v.aimCaption.find_first_not_of("0123456789") == std::string::npos &&
                           v.aimCaption.size() < 9;
    if (aimNumber) aim = std::stol(v.aimCaption);
    return {{"level_count", v.count},
            {"current", v.current >= 0 ? Json(v.current + 1) : Json(nullptr)},
            {"levels", levels},
            {"aim_cpi", aimNumber ? Json(aim) : Json(nullptr)},
            {"aim_text", v.aimCaption}};
}

void PrintCpi(Session& s) {
    const ConfigImage& img = s.image();
    const CpiState& v = Cpi(s).View();
    s.Out() << "levels " << v.count << ", current "
            << (v.current >= 0 ? std::to_string(v.current + 1) : std::string("none")) << "\n";
    for (int n = 1; n <= kCpiLevelCount; ++n) {
        const std::uint8_t index = img.CpiLevelIndex(n);
        const std::string value =
            index < kCpiValueCount ? std::to_string(CpiValueOfIndex(index)) : std::string("-");
        // Pads the value to a six-character column before the colour: "800" gets three spaces and
        // "-" gets five.
        s.Out() << "level " << n << "  " << value << std::string(6 - value.size(), ' ')
                << ColourText(img.CpiColour(n));
        if (n > v.count) s.Out() << "  (not in use)";
        if (n == v.current + 1) s.Out() << "  current";
        s.Out() << "\n";
    }
    s.Out() << "aim     " << v.aimCaption << "\n";
    s.Out().flush();
}

// Only an accepted connection goes on; otherwise the exit code that Connect chose is returned
// unchanged.
int RunCpi(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    CpiEditor& cpi = Cpi(s);
    // With no arguments the command only reads: the levels come from the editor's view and the
    // session's image, and nothing is sent to the mouse.
    if (c.args.empty()) {
        if (c.AsJson()) {
            c.Emit(CpiDocument(s));
        } else {
            PrintCpi(s);
        }
        return kExitOk;
    }
    const std::string& what = c.args[0];
    // CheckCpiArgs puts the level first in values for count, set, current and colour. For aim,
    // values[0] is the table index of the CPI instead, and only the aim branch reads it that way.
    const int level = c.values.empty() ? 0 : static_cast<int>(c.values[0]);
    // Refuses a level beyond the count in use before any edit. For example, with 4 levels in use,
    // "cpi set 6 800" ends here with kExitRuleRefused.
    const auto unused = [&](int n) {
        s.Error("level " + std::to_string(n) + " is not in use (" +
                std::to_string(cpi.View().count) +
                " levels; 'cpi count' adds levels); nothing was sent");
        return kExitRuleRefused;
    };
    // The failure count is taken before the edit, so CheckCpi can see a device failure that
    // happened during the editor's call even when the result claims it was sent.
    const std::uint64_t before = s.health().Failures();
    if (what == "count") {
        // The count needs no in-use check, because it is the value that decides which levels are
        // in use.
        code = CheckCpi(s, cpi.SetLevelCount(level), before, "the level count");
        if (code == kExitOk) s.Out() << "levels " << cpi.View().count << std::endl;
    } else if (what == "set") {
        if (level > cpi.View().count) return unused(level);
        const int index = static_cast<int>(c.values[1]);
        code = CheckCpi(s, cpi.SetLevelValue(level, index), before, "the level's value");
        if (code == kExitOk) {
            s.Out() << "level " << level << " = "
                    << CpiValueOfIndex(static_cast<std::uint8_t>(index)) << std::endl;
        }
    } else if (what == "current") {
        if (level > cpi.View().count) return unused(level);
        code = CheckCpi(s, cpi.SetCurrentLevel(level), before, "the current level");
        if (code == kExitOk) s.Out() << "current level " << level << std::endl;
    } else if (what == "colour") {
        if (level > cpi.View().count) return unused(level);
        // Unpacks the 0xRRGGBB value that CheckCpiArgs packed. For example, 0x12AB34 gives r 0x12,
        // g 0xAB and b 0x34, because the uint8_t casts keep only the low byte of each shift.
        const Colour colour{static_cast<std::uint8_t>(c.values[1] >> 16),
                            static_cast<std::uint8_t>(c.values[1] >> 8),
                            static_cast<std::uint8_t>(c.values[1])};
        code = CheckCpi(s, cpi.SetColour(level, colour), before, "the level's colour");
        if (code == kExitOk) {
            s.Out() << "level " << level << " colour " << ColourText(colour) << std::endl;
        }
    } else if (what == "aim") {
        const CpiResult r = cpi.SetAimValue(static_cast<int>(c.values[0]), false);
        code = CheckCpi(s, r, before, "the aiming value");
        if (code == kExitOk) {
            // The help text says the aim value goes into every aiming-key button, so the session
            // is told that the image changed beneath the key assignments.
            s.ImageChangedBeneathKeys();
            s.Out() << "aim " << cpi.View().aimCaption << std::endl;
        }
    }
    // CheckCpiArgs lets only the five known words through, so no branch falls past without being
    // chosen.
    return code;
}

// Normalises the arguments in place and turns them into c.values, which RunCpi reads without
// checking them again. The word is lowercased and "color" becomes "colour", so RunCpi compares
// against fixed spellings.
int CheckCpiArgs(Command& c, Messages& m) {
    if (c.args.empty()) return kExitOk;
    c.args[0] = Lower(c.args[0]);
    if (c.args[0] == "color") c.args[0] = "colour";
    const std::string& what = c.args[0];
    // Reads c.args[1] as a number in 1..kCpiLevelCount. Each caller checks the argument count
    // first, so args[1] exists when this runs.
    const auto level = [&](long& n) {
        return NumberArgument(m, what == "count" ? "count" : "level", c.args[1], 1,
                              kCpiLevelCount, n);
    };
    // A CPI value: a number of the table.
    const auto cpiValue = [&](const std::string& text, long& index) {
        // A text that is not a number is a usage error, while a number missing from the table is
        // out of range, so the two give different exit codes. What is stored is the table index,
        // not the CPI itself.
        const std::string values = "CPI is one of " + ValueList();
        const std::optional<long> v = ParseWholeNumber(text);
        if (!v) return m.Usage("CPI \"" + text + "\" is not a number (" + values + ")");
        const std::optional<int> i = CpiIndexOfValue(*v);
        if (!i) return m.OutOfRange("CPI " + text + " is not in the table (" + values + ")");
        index = *i;
        return int{kExitOk};
    };
    long n = 0, index = 0;
    if (what == "count" || what == "current") {
        if (c.args.size() != 2) {
            return m.Usage(what == "count" ? "cpi count needs N (1..8)"
                                           : "cpi current needs a LEVEL (1..8)");
        }
        if (const int code = level(n)) return code;
        c.values = {n};
    } else if (what == "set") {
        if (c.args.size() != 3) return m.Usage("cpi set needs LEVEL (1..8) and CPI");
        if (const int code = level(n)) return code;
        if (const int code = cpiValue(c.args[2], index)) return code;
        c.values = {n, index};
    } else if (what == "colour") {
        if (c.args.size() != 3) return m.Usage("cpi colour needs LEVEL (1..8) and RRGGBB");
        if (const int code = level(n)) return code;
        const std::optional<Colour> colour = ParseColour(c.args[2]);
        if (!colour) {
            return m.Usage("colour \"" + c.args[2] +
                           "\" is not a colour (six hexadecimal digits RRGGBB or #RRGGBB)");
        }
        // Packs the parsed colour as r<<16 | g<<8 | b into one long, so that it fits beside the
        // level in c.values.
        c.values = {n, (long{colour->r} << 16) | (long{colour->g} << 8) | colour->b};
    } else if (what == "aim") {
        if (c.args.size() != 2) return m.Usage("cpi aim needs a CPI: one of " + ValueList());
        if (const int code = cpiValue(c.args[1], index)) return code;
        c.values = {index};
    } else {
        const std::vector<std::string> known{"count", "set", "current", "colour", "aim"};
        return m.Usage("cpi: unknown \"" + c.args[0] + "\" (count, set, current, colour, aim)" +
                       DidYouMean(c.args[0], known));
    }
    return kExitOk;
}

// rate [125|250|500|1000], rotation [0|90|180|270]: without a value, print it. Another number
// is out of range.
int CheckChoice(Command& c, Messages& m, std::optional<int> (*item)(long), const char* values) {
    // With no argument the command prints the value. Otherwise the number is mapped through item
    // to an index, and that index, not the number, is stored; RunRate uses it to index
    // kReportRates.
    if (c.args.empty()) return kExitOk;
    if (c.args.size() != 1) return m.Usage(c.name + " takes one of " + values);
    const std::optional<long> v = ParseWholeNumber(c.args[0]);
    if (!v) {
        return m.Usage(c.name + " \"" + c.args[0] + "\" is not a number (one of " + values + ")");
    }
    const std::optional<int> i = item(*v);
    if (!i) return m.OutOfRange(c.name + " " + c.args[0] + " is not one of " + values);
    c.values = {*i};
    return kExitOk;
}

int RunRate(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    RateEditor& rate = Rate(s);
    // With --json the document is emitted, and the plain line below is written too.
    if (c.values.empty()) {
        if (c.AsJson()) c.Emit({{"report_rate_hz", rate.View().rateHz}});
        s.Out() << rate.View().rateHz << " Hz" << std::endl;
        return kExitOk;
    }
    // A changed rate restarts the mouse; the read that follows is a new one.
    s.session().ForgetLastRead();
    // The health counter is read after ForgetLastRead and before SetRate, so only failures of the
    // write and its restart are counted.
    const std::uint64_t before = s.health().Failures();
    const RateResult r = rate.SetRate(static_cast<int>(c.values[0]));
    s.MarkSent();
    if (!r.sent || s.health().Failures() != before) {
        s.Error("the mouse did not take the report rate (device I/O failure)");
        return kExitDeviceIo;
    }
    // A write that succeeded still fails the command when the mouse restarted and was not found
    // again.
    if (r.restarted && !r.foundAgain) {
        s.Error("the mouse was not found again after its restart");
        return kExitDeviceIo;
    }
    // The rate printed comes from kReportRates at the stored index, not from the editor's view,
    // which the restart may have reset.
    s.Out() << "report rate " << kReportRates[static_cast<std::size_t>(c.values[0])] << " Hz"
            << (r.restarted ? "; the mouse restarted and was read again" : "") << std::endl;
    return kExitOk;
}

int RunRotation(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    RateEditor& rate = Rate(s);
    if (c.values.empty()) {
        if (c.AsJson()) c.Emit({{"rotation_degrees", rate.View().rotationDegrees}});
        s.Out() << rate.View().rotationDegrees << " degrees" << std::endl;
        return kExitOk;
    }
    const std::uint64_t before = s.health().Failures();
    const RateResult r = rate.SetRotation(static_cast<int>(c.values[0]));
    s.MarkSent();
    if (!r.sent || s.health().Failures() != before) {
        s.Error("the mouse did not take the sensor orientation (device I/O failure)");
        return kExitDeviceIo;
    }
    // The degrees printed come from the editor's view after the write, so they show what the
    // editor now holds.
    s.Out() << "sensor rotation " << rate.View().rotationDegrees << " degrees" << std::endl;
    return kExitOk;
}

}  // namespace

// The advanced page's CPI editor of this run, shown again after every read.
CpiEditor& CpiEditorOf(Session& s) {
    // The preparing callback hooks Refresh onto each image shown and also calls it once, so View
    // already matches the image at hand.
    return s.Prepared<CpiEditor>(s.pages().Cpi(), [&s](CpiEditor& e) {
        s.OnImageShown([&e] { e.Refresh(); });
        e.Refresh();
    });
}

std::vector<Verb> CpiVerbs() {
    return {
        {"cpi", CheckCpiArgs, RunCpi,
         "  cpi                  print the CPI levels: count, each level's value and colour, the\n"
         "                       current level and the aiming key's value\n"
         "  cpi count N          use levels 1..N (1..8)\n"
         "  cpi set LEVEL CPI    set a level's value (200, 400, 600, 800, 1000, 1200, 1600, 2000,\n"
         "                       2400, 3200, 4800, 6400); the mouse re-applies its current level\n"
         "  cpi current LEVEL    make a level in use the current one\n"
         "  cpi colour LEVEL RRGGBB\n"
         "                       set a level's colour, RRGGBB or #RRGGBB (as the colour dialog\n"
         "                       does)\n"
         "  cpi aim CPI          set the aiming key's value in every aiming-key button\n"},
        {"rate",
         [](Command& c, Messages& m) {
             // The lambda binds the table lookup and the value list, fitting CheckChoice to the
             // checker's two-argument form.
             return CheckChoice(c, m, ReportRateItem, "125, 250, 500, 1000");
         },
         RunRate,
         "  rate [125|250|500|1000]\n"
         "                       print or set the USB report rate; a new rate restarts the mouse,\n"
         "                       which is then found and read again\n"},
        {"rotation",
         [](Command& c, Messages& m) {
             return CheckChoice(c, m, SensorRotationItem, "0, 90, 180, 270");
         },
         RunRotation,
         "  rotation [0|90|180|270]\n"
         "                       print or set the sensor orientation in degrees\n"},
    };
}

}  // namespace tkmv::cli
