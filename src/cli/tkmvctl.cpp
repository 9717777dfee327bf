#include "cli/tkmvctl.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <sstream>

#include "device/device_link.h"
#include "device/prime_thread.h"
#include "device/report_trace.h"
#include "image/field_change.h"
#include "image/profile_file.h"
#include "image/transfer/device_session.h"
#include "image/transfer/image_transfer.h"
#include "image/transfer/report_health.h"
#include "skin/language.h"
#include "skin/org_options.h"

namespace tkmv::cli {

namespace {

constexpr const char* kName = "tkmvctl";

struct Options {
    bool useVirtual = false;
    std::string virtualFile;
    std::optional<std::string> trace;
    bool help = false;
    std::string command;
    std::vector<std::string> args;
};

std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// A window text without its line breaks, for one line of the terminal.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char d = (c == '\r' || c == '\n') ? ' ' : c;
        if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += d;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The window's part, as a terminal tool does it: messages go to the error stream, and in
// `watch` the session's views become lines.
class CliHost : public NullBusyUi {
  public:
    explicit CliHost(Environment& env) : env_(env), languages_(Languages::LoadBuiltIn()) {}

    bool refused = false;
    std::optional<std::array<std::uint8_t, 2>> identity;
    bool watching = false;
    long events = 0;

    std::string LanguageText(std::string_view key) override {
        // A key the language lacks shows as itself; one it holds empty (Str101) stays empty.
        return languages_.FindText(languages_.LangIndex(), key).value_or(std::string(key));
    }
    void ShowMessage(const std::string& text) override {
        const std::string line = OneLine(text);
        if (!line.empty()) *env_.err << kName << ": " << line << std::endl;
    }
    void ShowIdentityRefusedBox(const std::string& text) override {
        refused = true;
        ShowMessage(text);
    }

    // The session's views.
    void Attach(SessionViews& views) {
        views.identity = [this](std::uint8_t m, std::uint8_t p) { identity = {m, p}; };
        views.mouseRead = [this](const ReadResult&) {
            if (watching) Line("connected");
        };
        views.cpiLevel = [this](std::uint8_t level) {
            if (!watching) return;
            Line(level < 8 ? "cpi " + std::to_string(level + 1) : std::string("cpi unknown"));
            ++events;
        };
        views.profile = [this](int profile) {
            if (!watching) return;
            Line("profile " + std::to_string(profile));
            ++events;
        };
    }

  private:
    void Line(const std::string& text) { *env_.out << text << std::endl; }

    Environment& env_;
    Languages languages_;
};

// One run's connection: the backend (virtual or system, traced when asked, failures counted),
// the link, the image and its transfer.
class Session {
  public:
    explicit Session(Environment& env) : env_(env), host_(env) {}
    ~Session() {
        session_.reset();
        if (mouse_ && !virtualFile_.empty()) mouse_->SaveEepromFile(virtualFile_);
    }

    // Builds the backend chain; false (with the exit code) when a file is unusable.
    bool Open(const Options& o, int& code) {
        std::unique_ptr<HidBackend> base;
        if (o.useVirtual) {
            mouse_ = env_.virtualMouse;
            if (!mouse_) {
                ownedMouse_ =
                    std::make_unique<VirtualMouseFirmware>(*env_.clock, DefaultImageBytes());
                mouse_ = ownedMouse_.get();
            }
            if (!o.virtualFile.empty()) {
                std::string error;
                if (!mouse_->SetBackingFile(o.virtualFile, &error)) {
                    Error("cannot use the EEPROM file \"" + o.virtualFile + "\": " + error);
                    code = kExitBadFile;
                    return false;
                }
                virtualFile_ = o.virtualFile;
            }
            base = std::make_unique<VirtualMouseBackend>(*mouse_);
        } else {
            base = env_.systemBackend ? env_.systemBackend() : nullptr;
            if (!base) {
                Error("no HID backend is available");
                code = kExitNoMouse;
                return false;
            }
        }
        std::string error;
        backend_ = MaybeWrapWithTrace(std::move(base), o.trace, &error);
        if (!error.empty()) {
            Error("cannot write the report trace: " + error);
            code = kExitBadFile;
            return false;
        }
        health_ = std::make_unique<ReportHealthBackend>(*backend_);
        session_ = std::make_unique<DeviceSession>(*health_, host_, *env_.clock);
        session_->Transfer().Hooks().reportFailures = [this] { return health_->Failures(); };
        host_.Attach(session_->Views());

        std::array<std::uint8_t, kDefaultHeaderSize> header{};
        const ImageFileStatus status = LoadDefaultHeader(header);
        if (!status.ok()) {
            Error(status.message);
            code = kExitBadFile;
            return false;
        }
        config_.FromDefaultImage(header);
        const OrgOptionsRead org = LoadOrgOptions();
        config_.revManuId = org.options.RevManuID;
        config_.revProdId = org.options.RevProID;
        session_->Link().Configure(config_);
        return true;
    }

    enum class Connection { Accepted, RefusedButOpen, Failed };

    // Opens and checks the mouse as the window's poll does; an accepted mouse is read.
    Connection Connect(int& code) {
        if (!session_->Link().OpenDevice(config_.vendorId, config_.productId)) {
            Error("no mouse found (no HID interface " + Hex4(config_.vendorId) + ":" +
                  Hex4(config_.productId) + " with 8-byte feature reports)");
            code = kExitNoMouse;
            return Connection::Failed;
        }
        session_->Link().ReadDevInfo();
        session_->Link().SetDevicePresentCount(session_->Link().CountPresentDevices());
        if (!session_->Link().HandlesOpen()) {
            Error("the mouse's interface does not take commands");
            code = kExitDeviceIo;
            return Connection::Failed;
        }
        if (session_->Link().Accepted()) {
            const std::optional<ReadResult>& read = session_->LastRead();
            if (!read || !read->complete) {
                Error("the mouse's image could not be read completely (device I/O failure)");
                code = kExitDeviceIo;
                return Connection::Failed;
            }
            return Connection::Accepted;
        }
        code = kExitRefused;
        if (session_->Link().DevMemType() != "I2C") {
            Error("the mouse did not answer as a TKMV745x mouse with I2C EEPROM");
            return Connection::Failed;
        }
        return Connection::RefusedButOpen;
    }

    // The path of the interface the link opened: the last one with the IDs and 8-byte features.
    std::string InterfacePath() {
        std::string path;
        for (const HidInterfaceInfo& i : backend_->Enumerate()) {
            if (i.vendorId == config_.vendorId && i.productId == config_.productId &&
                i.featureReportLength == kFeatureReportLength) {
                path = i.path;
            }
        }
        return path;
    }

    void Error(const std::string& text) { *env_.err << kName << ": " << text << std::endl; }
    std::ostream& Out() { return *env_.out; }

    Environment& env() { return env_; }
    HidBackend& backend() { return *backend_; }
    ReportHealthBackend& health() { return *health_; }
    CliHost& host() { return host_; }
    DeviceSession& session() { return *session_; }
    DeviceLink& link() { return session_->Link(); }
    ConfigImage& image() { return session_->Image(); }
    ImageTransfer& transfer() { return session_->Transfer(); }
    const DeviceLinkConfig& config() const { return config_; }

  private:
    Environment& env_;
    std::unique_ptr<VirtualMouseFirmware> ownedMouse_;
    VirtualMouseFirmware* mouse_ = nullptr;
    std::string virtualFile_;
    std::unique_ptr<HidBackend> backend_;
    std::unique_ptr<ReportHealthBackend> health_;
    CliHost host_;
    std::unique_ptr<DeviceSession> session_;
    DeviceLinkConfig config_;
};

int Usage(Environment& env, const std::string& text) {
    *env.err << kName << ": " << text << "\n"
             << "Try '" << kName << " --help'." << std::endl;
    return kExitUsage;
}

// ---------------------------------------------------------------------------------------------
// Commands

int CmdList(Session& s) {
    int found = 0;
    for (const HidInterfaceInfo& i : s.backend().Enumerate()) {
        if (i.vendorId != s.config().vendorId || i.productId != s.config().productId) continue;
        ++found;
        s.Out() << i.path << "  " << Hex4(i.vendorId) << ":" << Hex4(i.productId) << "  feature "
                << i.featureReportLength << "  input " << i.inputReportLength
                << (i.featureReportLength == kFeatureReportLength ? "  (command interface)" : "")
                << "\n";
    }
    s.Out().flush();
    if (found == 0) {
        s.Error("no mouse found (no HID interface " + Hex4(s.config().vendorId) + ":" +
                Hex4(s.config().productId) + ")");
        return kExitNoMouse;
    }
    return kExitOk;
}

int CmdInfo(Session& s) {
    int code = kExitOk;
    const Session::Connection c = s.Connect(code);
    if (c == Session::Connection::Failed && code != kExitRefused) return code;
    DeviceLink& link = s.link();
    std::string answer = "no answer";
    if (link.SendCommand(kCmdDeviceInfo)) {
        link.FetchAnswer();
        answer.clear();
        for (std::uint8_t b : link.Answer()) answer += (answer.empty() ? "" : " ") + Hex2(b);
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
    const bool accepted = c == Session::Connection::Accepted;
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
    return accepted ? kExitOk : code;
}

int CmdRead(Session& s, const std::string& file) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const ImageFileStatus status = WriteProfileFile(file, s.image().TransferBuffer());
    if (!status.ok()) {
        s.Error(status.message);
        return kExitBadFile;
    }
    s.Out() << "saved the mouse's image to " << file << " (2048 bytes)" << std::endl;
    return kExitOk;
}

// After a whole-image store: did it go through, did the mouse come back, and does it hold
// `expected` (outside `skip`)?
int CheckStored(Session& s, const ImageStoreResult& r, const ImageBytes& expected, Area skip) {
    if (!r.written) {
        s.Error("the mouse refused the image write");
        return kExitDeviceIo;
    }
    if (!r.writeComplete) {
        s.Error("reports were lost during the image write (was the mouse unplugged?)");
        return kExitDeviceIo;
    }
    if (!r.foundAgain) {
        if (s.host().refused) return kExitRefused;
        s.Error("the mouse was not found again after its restart");
        return kExitDeviceIo;
    }
    if (!s.session().LastRead() || !s.session().LastRead()->complete) {
        s.Error("the mouse's image could not be read back completely");
        return kExitDeviceIo;
    }
    const ImageBytes& got = s.image().TransferBuffer();
    for (std::size_t i = 0; i < kImageSize; ++i) {
        if (i >= skip.offset && i < skip.end()) continue;
        if (got[i] != expected[i]) {
            s.Error("the image read back differs from the one written (first at offset " +
                    std::to_string(i) + ")");
            return kExitDeviceIo;
        }
    }
    return kExitOk;
}

// Connection for the operations that may also repair a refused mouse.
bool ConnectForStore(Session& s, int& code) {
    const Session::Connection c = s.Connect(code);
    if (c == Session::Connection::Failed) return false;
    if (c == Session::Connection::RefusedButOpen) {
        s.Error("going on: the whole image gives the mouse a valid identity block again");
    }
    s.host().refused = false;
    s.session().ForgetLastRead();
    return true;
}

int CmdLoad(Session& s, const std::string& file) {
    ImageBytes bytes{};
    const ImageFileStatus status = ReadProfileFile(file, bytes);
    if (!status.ok()) {
        s.Error(status.message);
        return kExitBadFile;
    }
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    const ImageStoreResult r = s.transfer().LoadProfileFile(file);
    if (r.outcome == ImageStoreResult::Outcome::BadFile) return kExitBadFile;
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    code = CheckStored(s, r, bytes, {0, 0});
    if (code == kExitOk) {
        s.Out() << "loaded " << file << " into the mouse; it restarted and was read back"
                << std::endl;
    }
    return code;
}

int CmdReset(Session& s, int n) {
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    const ImageStoreResult r = s.transfer().ResetToDefault(n);
    if (r.outcome == ImageStoreResult::Outcome::NoDefault) return kExitBadFile;
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    ImageBytes expected{};
    LoadDefaultImage(n, expected);
    // The mouse keeps its own patch code.
    code = CheckStored(s, r, expected, {kPatchHeader.offset, kPatchHeader.size + kPatchArea.size});
    if (code == kExitOk) {
        s.Out() << "wrote default image " << n << " into the mouse; it restarted and was read back"
                << std::endl;
    }
    return code;
}

const Field* LookUpField(Environment& env, const std::string& name) {
    const Field* f = FindField(name);
    if (!f) {
        *env.err << kName << ": unknown field \"" << name << "\" ('" << kName
                 << " fields' lists them)" << std::endl;
    }
    return f;
}

int CmdGet(Session& s, const Field& f) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    s.Out() << FormatField(s.image(), f) << std::endl;
    return kExitOk;
}

int CmdSet(Session& s, const Field& f, const std::string& value) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    // A report-rate change restarts the mouse; the read that follows is a new one.
    s.session().ForgetLastRead();
    const std::uint64_t before = s.health().Failures();
    const FieldChange change = ApplyFieldChange(s.image(), s.transfer(), f, value);
    switch (change.outcome) {
        case FieldChange::Outcome::Refused:
            s.Error(change.message);
            return kExitOutOfRange;
        case FieldChange::Outcome::NotFoundAgain:
            s.Error(change.message);
            return kExitDeviceIo;
        case FieldChange::Outcome::WriteFailed:
        case FieldChange::Outcome::Done:
            break;
    }
    if (!change.ok() || s.health().Failures() != before) {
        s.Error("the mouse did not take the change of " + f.name + " (device I/O failure)");
        return kExitDeviceIo;
    }
    s.Out() << f.name << " = " << FormatField(s.image(), f) << std::endl;
    return kExitOk;
}

int CmdFields(Environment& env) {
    for (const Field& f : AllFields()) {
        *env.out << f.name << "  " << FieldRange(f) << "  [" << FieldWriteText(f.write) << "]\n";
    }
    env.out->flush();
    return kExitOk;
}

int CmdWatch(Session& s, long count, std::optional<double> timeoutSeconds) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    Environment& env = s.env();
    Clock& clock = *env.clock;
    DeviceLink& link = s.link();

    std::mutex mutex;
    std::condition_variable wake;
    bool notified = false;
    TPrimeThread listener(link, clock, [&] {
        std::lock_guard lock(mutex);
        notified = true;
        wake.notify_one();
    });
    s.host().watching = true;
    *env.err << kName << ": watching " << s.InterfacePath() << " (Ctrl-C ends)" << std::endl;
    listener.Start();

    const auto pollInterval = Clock::Duration{3500};
    auto nextPoll = clock.Now() + pollInterval;
    std::optional<Clock::TimePoint> deadline;
    if (timeoutSeconds) {
        deadline = clock.Now() + Clock::Duration{static_cast<long>(*timeoutSeconds * 1000)};
    }
    const auto stopped = [&] { return env.stop && env.stop->load(); };
    while (!stopped()) {
        listener.DrainRefreshes();
        if (count > 0 && s.host().events >= count) break;
        if (deadline && clock.Now() >= *deadline) break;
        if (link.DevTimerEnabled() && clock.Now() >= nextPoll) {
            link.DevTimerTimer();
            nextPoll = clock.Now() + pollInterval;
        }
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return notified; });
        notified = false;
    }
    listener.Stop();
    listener.DrainRefreshes();
    s.host().watching = false;
    return kExitOk;
}

std::optional<long> ParseCount(const std::string& text) {
    try {
        std::size_t used = 0;
        const long v = std::stol(text, &used);
        if (used != text.size() || v < 0) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> ParseSeconds(const std::string& text) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used != text.size() || !(v >= 0) || v > 1e9) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, Environment& env, int& code) {
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--virtual") {
            o.useVirtual = true;
        } else if (a.rfind("--virtual=", 0) == 0) {
            o.useVirtual = true;
            o.virtualFile = a.substr(10);
            if (o.virtualFile.empty()) {
                code = Usage(env, "--virtual= needs a file name");
                return false;
            }
        } else if (a == "--trace") {
            if (i + 1 >= args.size()) {
                code = Usage(env, "--trace needs a file name");
                return false;
            }
            o.trace = args[++i];
        } else if (a.rfind("--trace=", 0) == 0) {
            o.trace = a.substr(8);
        } else if (!a.empty() && a[0] == '-') {
            code = Usage(env, "unknown option " + a);
            return false;
        } else {
            break;
        }
    }
    if (i < args.size()) {
        o.command = args[i];
        o.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    }
    return true;
}

}  // namespace

std::string HelpText() {
    return R"(Usage: tkmvctl [--virtual[=EEPROM-FILE]] [--trace FILE] COMMAND [ARGUMENTS]

Configures a USB gaming mouse with the TKMV745x controller over its HID feature reports.

Options:
  --virtual            talk to the built-in virtual mouse instead of /dev/hidraw*
  --virtual=FILE       the same, with its 2048-byte EEPROM loaded from FILE (when it exists)
                       and saved to FILE, so that its state lasts between runs
  --trace FILE         write every report sent and received to FILE (the environment
                       variable TKMV_TRACE names a trace file too; --trace wins)
  -h, --help           show this text

Commands:
  list                 list the HID interfaces with the mouse's vendor and product IDs, with
                       their paths and report lengths
  info                 open and check the mouse: interface, USB IDs, device information
                       answer, memory kind, manufacturer and product numbers, accepted or
                       refused; for an accepted mouse also a short summary of its settings
  read FILE            read the mouse's whole image and save it as a profile file (2048 bytes)
  load FILE            check a profile file (2048 bytes or more, byte 495 = E0), write its
                       first 2048 bytes into the mouse, restart the mouse, find it again and
                       read it back; a refused file sends nothing
  reset 1|2|3          write built-in default image 1, 2 or 3 into the mouse (keeping the
                       mouse's own patch code), restart it, find it again and read it back
  get FIELD            print one field of the mouse's image
  set FIELD VALUE      change one field and send it the way the configuration program does
                       (a working-copy write, or the section store that field's editor uses)
  fields               list the field names with their values and how they are written
  watch [--count N] [--timeout S]
                       print the status events the mouse sends, one line each, until
                       interrupted (Ctrl-C or SIGTERM), N events were printed, or S seconds
                       passed: "cpi L" (current CPI level L = 1..8), "profile P" (P = 1..3),
                       "connected" when the mouse was found and read again

Values: decimal numbers (or 0x-prefixed hexadecimal); registers, VID, PID in hexadecimal;
key codes as 8 hexadecimal digits ("01010000" = left button); USBDesc as text.

Exit codes:
  0  success
  1  device I/O failure: a transfer failed, the mouse vanished or did not come back
  2  bad command line
  3  no mouse found
  4  identity refused (manufacturer or product number), or not a TKMV745x I2C-EEPROM mouse
  5  bad file: a profile file that is missing, too short or without the storage mark, or an
     EEPROM or trace file that cannot be used
  6  unknown or read-only field
  7  value out of range for the field
)";
}

int Run(const std::vector<std::string>& args, Environment& env) {
    Options o;
    int code = kExitOk;
    if (!ParseOptions(args, o, env, code)) return code;
    if (o.help || o.command == "help") {
        *env.out << HelpText();
        env.out->flush();
        return kExitOk;
    }
    if (o.command.empty()) return Usage(env, "no command given");

    const auto need = [&](std::size_t n) { return o.args.size() == n; };
    // Everything that can be refused without the mouse is refused before it is opened.
    const Field* field = nullptr;
    int resetImage = 0;
    long watchCount = 0;
    std::optional<double> watchTimeout;
    if (o.command == "list" || o.command == "info" || o.command == "fields") {
        if (!need(0)) return Usage(env, o.command + " takes no arguments");
    } else if (o.command == "read" || o.command == "load") {
        if (!need(1)) return Usage(env, o.command + " needs a FILE");
    } else if (o.command == "reset") {
        if (!need(1) || (o.args[0] != "1" && o.args[0] != "2" && o.args[0] != "3")) {
            return Usage(env, "reset needs 1, 2 or 3");
        }
        resetImage = o.args[0][0] - '0';
    } else if (o.command == "get" || o.command == "set") {
        if (!need(o.command == "get" ? 1 : 2)) {
            return Usage(env, o.command == "get" ? "get needs a FIELD" : "set needs FIELD VALUE");
        }
        field = LookUpField(env, o.args[0]);
        if (!field) return kExitUnknownField;
        if (o.command == "set") {
            if (field->write == FieldWrite::ReadOnly) {
                *env.err << kName << ": " << field->name << " is read-only" << std::endl;
                return kExitUnknownField;
            }
            ConfigImage scratch;
            if (auto why = ParseAndSetField(scratch, *field, o.args[1])) {
                *env.err << kName << ": " << *why << std::endl;
                return kExitOutOfRange;
            }
        }
    } else if (o.command == "watch") {
        for (std::size_t i = 0; i < o.args.size(); ++i) {
            const std::string& a = o.args[i];
            if ((a == "--count" || a == "--timeout") && i + 1 < o.args.size()) {
                const std::string& v = o.args[++i];
                if (a == "--count") {
                    const auto n = ParseCount(v);
                    if (!n) return Usage(env, "--count needs a whole number");
                    watchCount = *n;
                } else {
                    watchTimeout = ParseSeconds(v);
                    if (!watchTimeout) return Usage(env, "--timeout needs a number of seconds");
                }
            } else {
                return Usage(env, "watch takes --count N and --timeout S only");
            }
        }
    } else {
        return Usage(env, "unknown command \"" + o.command + "\"");
    }
    if (o.command == "fields") return CmdFields(env);

    Session s(env);
    if (!s.Open(o, code)) return code;
    if (o.command == "list") return CmdList(s);
    if (o.command == "info") return CmdInfo(s);
    if (o.command == "read") return CmdRead(s, o.args[0]);
    if (o.command == "load") return CmdLoad(s, o.args[0]);
    if (o.command == "reset") return CmdReset(s, resetImage);
    if (o.command == "get") return CmdGet(s, *field);
    if (o.command == "set") return CmdSet(s, *field, o.args[1]);
    return CmdWatch(s, watchCount, watchTimeout);
}

}  // namespace tkmv::cli
