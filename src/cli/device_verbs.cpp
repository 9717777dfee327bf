// tkmvctl's commands for the mouse itself: the interfaces it offers, what it tells about itself
// when it is opened, and the status events it sends.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "cli/verbs.h"
#include "device/prime_thread.h"

namespace tkmv::cli {

namespace {

// Keeps only interfaces whose IDs match the configuration and counts them. The JSON list is built
// in every case, but lines are printed only without --json. An interface whose feature report
// length equals kFeatureReportLength is marked as the command interface.
int RunList(Session& s, const Command& c) {
    int found = 0;
    Json interfaces = Json::array();
    for (const HidInterfaceInfo& i : s.backend().Enumerate()) {
        if (i.vendorId != s.config().vendorId || i.productId != s.config().productId) continue;
        ++found;
        interfaces.push_back(
            {{"path", i.path},
             {"usb_id", Hex4(i.vendorId) + ":" + Hex4(i.productId)},
             {"vendor_id", i.vendorId},
             {"product_id", i.productId},
             {"feature_report_length", i.featureReportLength},
             {"input_report_length", i.inputReportLength},
             {"command_interface", i.featureReportLength == kFeatureReportLength}});
        if (c.AsJson()) continue;
        s.Out() << i.path << "  " << Hex4(i.vendorId) << ":" << Hex4(i.productId) << "  feature "
                << i.featureReportLength << "  input " << i.inputReportLength
                << (i.featureReportLength == kFeatureReportLength ? "  (command interface)" : "")
                << "\n";
    }
    s.Out().flush();
    if (c.AsJson()) c.Emit({{"interfaces", interfaces}});
    // Finding nothing returns kExitNoMouse even after an empty JSON list has been emitted.
    if (found == 0) {
        s.Error("no mouse found (no HID interface " + Hex4(s.config().vendorId) + ":" +
                Hex4(s.config().productId) + ")");
        return kExitNoMouse;
    }
    return kExitOk;
}

// info's document: what its lines say, by name.
Json InfoDocument(Session& s, bool accepted, bool answered) {
    // The answered flag decides between the answer's bytes and null. The settings appear only for
    // an accepted mouse, with profile and CPI level shifted by one to count from 1.
    DeviceLink& link = s.link();
    Json doc;
    doc["interface"] = s.InterfacePath();
    doc["usb_id"] = Hex4(link.ConnectedVendorId()) + ":" + Hex4(link.ConnectedProductId());
    doc["vendor_id"] = link.ConnectedVendorId();
    doc["product_id"] = link.ConnectedProductId();
    Json answer = nullptr;
    if (answered) {
        answer = Json::array();
        for (std::uint8_t b : link.Answer()) answer.push_back(b);
    }
    doc["device_info"] = answer;
    doc["memory"] = link.DevMemType().empty() ? Json(nullptr) : Json(link.DevMemType());
    doc["identity"] = s.host().identity ? Json{{"manufacturer", (*s.host().identity)[0]},
                                               {"product", (*s.host().identity)[1]}}
                                        : Json(nullptr);
    doc["accepted_ids"] = Json::array(
        {Json{{"manufacturer", s.config().defaultManuId}, {"product", s.config().defaultProdId}},
         Json{{"manufacturer", s.config().revManuId}, {"product", s.config().revProdId}}});
    doc["status"] = accepted ? "accepted" : "refused";
    Json settings = nullptr;
    if (accepted) {
        const ConfigImage& img = s.image();
        settings = {{"usb_string", img.USBDesc()},
                    {"profile", int(img.Profile()) + 1},
                    {"cpi_level", int(img.CurrentCPI()) + 1},
                    {"cpi_levels", CpiLevelCountOf(img.CPISteps())},
                    {"report_rate_hz", ReportRateHz(img.RepRate())}};
    }
    doc["settings"] = settings;
    return doc;
}

int RunInfo(Session& s, const Command& cmd) {
    int code = kExitOk;
    const Session::Connection c = s.Connect(code);
    // A refused mouse still goes on, so info can show what it answered and why it was refused; any
    // other failed connection stops here.
    if (c == Session::Connection::Failed && code != kExitRefused) return code;
    DeviceLink& link = s.link();
    std::string answer = "no answer";
    // The device-information command is sent whether or not the mouse was accepted. If the send
    // fails, the text stays "no answer", and that text decides answered for the JSON document.
    if (link.SendCommand(kCmdDeviceInfo)) {
        link.FetchAnswer();
        answer.clear();
        for (std::uint8_t b : link.Answer()) answer += (answer.empty() ? "" : " ") + Hex2(b);
    }
    const bool accepted = c == Session::Connection::Accepted;
    if (cmd.AsJson()) {
        cmd.Emit(InfoDocument(s, accepted, answer != "no answer"));
        return accepted ? kExitOk : code;
    }
    std::ostream& out = s.Out();
    out << "interface      " << s.InterfacePath() << "\n";
    out << "usb ids        " << Hex4(link.ConnectedVendorId()) << ":"
        << Hex4(link.ConnectedProductId()) << "\n";
    out << "device info    " << answer << "\n";
    out << "memory         " << (link.DevMemType().empty() ? "unknown" : link.DevMemType()) << "\n";
    if (s.host().identity) {
        out << "identity       manufacturer " << int((*s.host().identity)[0]) << ", product "
            << int((*s.host().identity)[1]) << "\n";
    }
    out << "accepted ids   manufacturer " << s.config().defaultManuId << ", product "
        << s.config().defaultProdId << "; manufacturer " << s.config().revManuId << ", product "
        << s.config().revProdId << "\n";
    out << "status         " << (accepted ? "accepted" : "refused") << "\n";
    if (accepted) {
        const ConfigImage& img = s.image();
        out << "usb string     \"" << img.USBDesc() << "\"\n";
        out << "profile        " << int(img.Profile()) + 1 << "\n";
        out << "cpi level      " << int(img.CurrentCPI()) + 1 << " of "
            << CpiLevelCountOf(img.CPISteps()) << "\n";
        out << "report rate    " << ReportRateHz(img.RepRate()) << " Hz\n";
    }
    out.flush();
    // A refused mouse ends with the code that Connect gave, after the report is printed.
    return accepted ? kExitOk : code;
}

// A number of seconds; nothing for a text that is no number.
std::optional<double> ParseSeconds(const std::string& text) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (const std::out_of_range&) {
        return std::numeric_limits<double>::infinity();
    } catch (...) {
        return std::nullopt;
    }
}

// watch [--count N] [--timeout S]: values = {N (0: no limit), S in milliseconds (-1: none)}.
int CheckWatch(Command& c, Messages& m) {
    long count = 0;
    long timeoutMs = -1;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        // An option given as the last argument, without its value, falls through to the usage
        // message. A repeated option keeps its last value.
        if ((a == "--count" || a == "--timeout") && i + 1 < c.args.size()) {
            const std::string& v = c.args[++i];
            if (a == "--count") {
                if (const int code =
                        NumberArgument(m, "--count", v, 0,
                                       std::numeric_limits<long>::max() - 1, count))
                    return code;
            } else {
                const std::optional<double> seconds = ParseSeconds(v);
                if (!seconds) return m.Usage("--timeout needs a number of seconds");
                // The negated test also refuses NaN, which std::stod accepts as "nan". For
                // example, 2.5 seconds becomes 2500 ms.
                if (!(*seconds >= 0) || *seconds > 1e9) {
                    return m.OutOfRange("--timeout is 0..1000000000 seconds");
                }
                timeoutMs = static_cast<long>(*seconds * 1000);
            }
        } else {
            return m.Usage("watch takes --count N and --timeout S only");
        }
    }
    c.values = {count, timeoutMs};
    return kExitOk;
}

// Takes status events until stopped, until count events were counted, or until the deadline
// passes. The device poll runs on each announced change or every pollInterval as a fallback.
int RunWatch(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const long count = c.values[0];
    Environment& env = s.env();
    Clock& clock = *env.clock;
    DeviceLink& link = s.link();

    // The listener and the device announcements wake the loop through an eventfd; in between it
    // sleeps until the next poll or the deadline (or the stop descriptor turns readable).
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Closes the eventfd on every return from RunWatch.
    struct CloseFd {
        int fd;
        ~CloseFd() {
            if (fd >= 0) close(fd);
        }
    } closeWake{wakeFd};
    // Each write adds one to the eventfd counter, which makes it readable for the poll below.
    const auto wake = [wakeFd] {
        const std::uint64_t one = 1;
        if (wakeFd < 0) return;
        [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
    };
    // Atomic because the listener's and the watch's callbacks set it apart from this loop.
    std::atomic<bool> deviceChanged{false};
    TPrimeThread listener(link, clock, wake);
    // Devices arriving and leaving (the system's announcements, or the listener finding the mouse
    // gone) run the poll at once, as in the window; the 3.5 s poll stays as the fallback.
    const auto onDeviceChange = [&] {
        deviceChanged = true;
        wake();
    };
    listener.SetGoneObserver(onDeviceChange);
    DeviceWatch* watch = link.Watch();
    if (watch) watch->SetObserver(onDeviceChange);
    // The flag stays set only while the loop runs and is cleared before returning.
    s.host().watching = true;
    s.messages().Note("watching " + s.InterfacePath() + " (Ctrl-C ends)");
    listener.Start();

    const auto pollInterval = Clock::Duration{3500};
    auto nextPoll = clock.Now() + pollInterval;
    std::optional<Clock::TimePoint> deadline;
    if (c.values[1] >= 0) deadline = clock.Now() + Clock::Duration{c.values[1]};
    const auto stopped = [&] { return env.stop && env.stop->load(); };
    while (!stopped()) {
        // Refreshes are drained before the count check, so events they produce are counted in this
        // same pass.
        listener.DrainRefreshes();
        if (count > 0 && s.host().events >= count) break;
        if (deadline && clock.Now() >= *deadline) break;
        // exchange clears the flag as it reads it, so a change that arrives after this line is
        // kept for the next pass.
        const bool changed = deviceChanged.exchange(false);
        if (changed && watch) watch->TakeChanges();
        if (link.DevTimerEnabled() && (changed || clock.Now() >= nextPoll)) {
            link.DevTimerTimer();
            nextPoll = clock.Now() + pollInterval;
        }
        std::optional<Clock::TimePoint> until;
        if (link.DevTimerEnabled()) until = nextPoll;
        // Waits until the earlier of the next poll and the deadline. For example, a poll due in
        // 1200 ms and a deadline in 800 ms give 800.
        if (deadline && (!until || *deadline < *until)) until = deadline;
        int waitMs = -1;
        if (until) {
            // An overdue time clamps to 0 and a distant one to INT_MAX, since poll takes an int of
            // milliseconds.
            waitMs = static_cast<int>(std::clamp<Clock::Duration::rep>(
                (*until - clock.Now()).count(), 0, std::numeric_limits<int>::max()));
        }
        // Without a descriptor that tells of a stop, or of the other wake-ups, look now and then.
        if (env.stopFd < 0 || wakeFd < 0) waitMs = waitMs < 0 ? 50 : std::min(waitMs, 50);
        // A stopFd of -1 is ignored by poll, so only the wake descriptor is then watched.
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {env.stopFd, POLLIN, 0}};
        if (poll(fds, 2, waitMs) > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t wakes = 0;
            // Reading resets the eventfd counter, so the next poll blocks again instead of
            // returning at once.
            [[maybe_unused]] ssize_t drained = read(wakeFd, &wakes, sizeof wakes);
        }
    }
    // The observer is removed before the listener stops, and refreshes still queued after Stop are
    // drained.
    if (watch) watch->SetObserver(nullptr);
    listener.Stop();
    listener.DrainRefreshes();
    s.host().watching = false;
    return kExitOk;
}

}  // namespace

// list and info take no arguments; watch is given by WatchVerbs.
std::vector<Verb> DeviceVerbs() {
    return {
        {"list", CheckNoArguments, RunList,
         R"(  list                 list the HID interfaces with the mouse's vendor and product IDs, with
                       their paths and report lengths
)"},
        {"info", CheckNoArguments, RunInfo,
         R"(  info                 open and check the mouse: interface, USB IDs, device information
                       answer, memory kind, manufacturer and product numbers, accepted or
                       refused; for an accepted mouse also a short summary of its settings
)"},
    };
}

std::vector<Verb> WatchVerbs() {
    return {{"watch", CheckWatch, RunWatch,
             R"(  watch [--count N] [--timeout S]
                       print the status events the mouse sends, one line each, until
                       interrupted (Ctrl-C or SIGTERM), N events were printed, or S seconds
                       passed: "cpi L" (current CPI level L = 1..8), "profile P" (P = 1..3),
                       "connected" when the mouse was found and read again
)"}};
}

}  // namespace tkmv::cli
