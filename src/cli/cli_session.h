#pragma once

// The pieces every tkmvctl command is made of: the parsed options, the error stream, the
// terminal's stand-in for the window, the connection a run (or a whole batch) works on, and a
// command with its checked arguments. The commands live in tables per subsystem, each in its
// own file (see verbs.h); this header is shared by them and tkmvctl.cpp only.

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

#include "cli/json_reply.h"
#include "cli/tkmvctl.h"
#include "device/device_link.h"
#include "device/message_text.h"
#include "device/report_trace.h"
#include "device/timeout_backend.h"
#include "engineer/engineer_editor.h"
#include "fire/gun_key_list.h"
#include "history/history_store.h"
#include "image/fields.h"
#include "image/profile_file.h"
#include "image/transfer/device_session.h"
#include "image/transfer/factory_image.h"
#include "image/transfer/image_transfer.h"
#include "image/transfer/report_health.h"
#include "keys/image_code_text.h"
#include "keys/key_editor.h"
#include "macros/device_macro_editor.h"
#include "pages/page_editors.h"
#include "skin/language.h"
#include "skin/org_options.h"

namespace tkmv::cli {

inline constexpr const char* kName = "tkmvctl";

struct Options {
    bool useVirtual = false;
    std::string virtualFile;
    std::optional<std::string> trace;
    std::string library;  // --library FILE
    bool help = false;
    bool version = false;
    bool json = false;  // --json: one JSON document instead of lines
    std::string command;
    std::vector<std::string> args;
};

inline std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

inline std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// A window text without its line breaks, for one line of the terminal.
inline std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char d = (c == '\r' || c == '\n') ? ' ' : c;
        if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += d;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The error stream: every message is one line "tkmvctl: TEXT"; while a batch runs a line of its
// script, "tkmvctl: line N: TEXT". Under --json the messages are kept and written at the end of
// the run as one JSON object (WriteJson).
class Messages {
  public:
    explicit Messages(std::ostream& err, bool json = false) : err_(err), json_(json) {}

    void SetLine(int line) { where_ = line > 0 ? "line " + std::to_string(line) + ": " : ""; }
    void Error(const std::string& text) {
        if (json_) {
            errors_.push_back(where_ + text);
        } else {
            err_ << kName << ": " << where_ << text << std::endl;
        }
        ++count_;
    }
    int Usage(const std::string& text) {
        Error(text);
        if (!json_) err_ << "Try '" << kName << " --help'." << std::endl;
        return kExitUsage;
    }
    // A value the command does not take (a number outside its range, a choice not offered).
    int OutOfRange(const std::string& text) {
        Error(text);
        return kExitOutOfRange;
    }
    // A rule of a page refused the command; nothing was sent.
    int RuleRefused(const std::string& text) {
        Error(text);
        return kExitRuleRefused;
    }
    // A line that tells what goes on, not what went wrong.
    void Note(const std::string& text) {
        if (json_) {
            notes_.push_back(where_ + text);
        } else {
            err_ << kName << ": " << where_ << text << std::endl;
        }
    }
    // Errors written so far.
    long Count() const { return count_; }
    bool json() const { return json_; }
    // Under --json: the run's messages as one JSON object on the error stream, {"version",
    // "exit_code", "message" (the first error; failures only), "messages", "notes"}. Nothing
    // for a run that succeeded without a word.
    void WriteJson(int code) const;

  private:
    std::ostream& err_;
    bool json_;
    std::string where_;
    long count_ = 0;
    std::vector<std::string> errors_;
    std::vector<std::string> notes_;
};

// The window's part, as a terminal tool does it: the session's messages go to the error stream
// as one line each, and in `watch` what the mouse does becomes lines.
class CliHost : public SessionObserver {
  public:
    CliHost(Environment& env, Messages& messages)
        : env_(env), messages_(messages), languages_(Languages::LoadBuiltIn()) {}

    bool refused = false;
    std::optional<std::array<std::uint8_t, 2>> identity;
    bool watching = false;
    long events = 0;

    // A text of the current language; a key the language lacks shows as itself, one it holds
    // empty (Str101) stays empty.
    std::string LanguageText(std::string_view key) const {
        return languages_.FindText(languages_.LangIndex(), key).value_or(std::string(key));
    }
    // A message's text: its keys' texts joined by a blank line, or its ready text.
    std::string MessageText(const UserMessage& message) const {
        return tkmv::MessageText(message,
                                 [this](std::string_view key) { return LanguageText(key); });
    }
    // A result's message, as the window's message box shows it; nothing when it has none.
    void Show(const UserMessage& message) {
        const std::string line = OneLine(MessageText(message));
        if (!line.empty()) messages_.Error(line);
    }

    // A text of the first language, the one the key page shows; empty when it lacks the key.
    std::string FirstLanguageText(std::string_view key) const {
        return languages_.LanguageText(1, key);
    }

    // ---- SessionObserver ----
    void Message(const UserMessage& message) override { Show(message); }
    void MouseRefused(const UserMessage& message) override {
        refused = true;
        Show(message);
    }
    void IdentityRead(std::uint8_t manufacturer, std::uint8_t product) override {
        identity = {manufacturer, product};
    }
    void MouseRead(const ReadResult&) override {
        if (watching) Line("connected");
    }
    void CpiLevelChanged(std::uint8_t level) override {
        if (!watching) return;
        Line(level < 8 ? "cpi " + std::to_string(level + 1) : std::string("cpi unknown"));
        ++events;
    }
    void ProfileChanged(int profile) override {
        if (!watching) return;
        Line("profile " + std::to_string(profile));
        ++events;
    }

  private:
    void Line(const std::string& text) { *env_.out << text << std::endl; }

    Environment& env_;
    Messages& messages_;
    Languages languages_;
};

// One run's connection: the backend (virtual or system, traced when asked, failures counted),
// the link, the image and its transfer, and the key page's editor on them. A batch runs all its
// commands on one session, as the window works on one read.
class Session {
  public:
    Session(Environment& env, Messages& messages)
        : env_(env), messages_(messages), host_(env, messages) {}
    ~Session() {
        // Another run may use the EEPROM file now (a mouse of the caller's outlives the run).
        if (mouse_ && !virtualFile_.empty()) mouse_->ReleaseBackingFile();
        // Editors go before the session they write through.
        editors_.clear();
        keys_ = nullptr;
        macros_ = nullptr;
        engineer_ = nullptr;
        ownedPages_.reset();
        viewRegistration_.Cancel();
        hostRegistration_.Cancel();
        ownedSession_.reset();
    }

    // Ends the run: the EEPROM file of the virtual mouse gets the last changes, and the trace is
    // checked. A file that could not be written is an error: the run's exit code when it had
    // none.
    int Finish(int code) {
        auto fail = [&](const std::string& text) {
            Error(text);
            if (code == kExitOk) code = kExitBadFile;
        };
        if (mouse_ && !virtualFile_.empty()) {
            if (const std::string why = mouse_->FlushBackingFile(); !why.empty()) {
                fail("the EEPROM file \"" + virtualFile_ + "\" does not hold the changes: " + why);
            }
        }
        if (trace_) {
            if (const std::string why = trace_->Error(); !why.empty()) {
                fail("the report trace is incomplete: " + why);
            }
        }
        return code;
    }

    // Builds the backend chain; false (with the exit code) when a file is unusable. A command
    // handed to the running program takes the program's session instead.
    bool Open(const Options& o, int& code) {
        if (env_.shared) return OpenShared(o, code);
        std::unique_ptr<HidBackend> base;
        if (o.useVirtual) {
            mouse_ = env_.virtualMouse;
            if (!mouse_) {
                ownedMouse_ =
                    std::make_unique<VirtualMouseFirmware>(*env_.clock, DefaultImageBytes());
                mouse_ = ownedMouse_.get();
            }
            if (!o.virtualFile.empty()) {
                // The file is this run's until it ends: a second run on it waits, and then
                // starts from what this one saved.
                std::string error;
                if (!mouse_->SetBackingFile(o.virtualFile, &error,
                                            VirtualMouseFirmware::FileSharing::Held)) {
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
        // A mouse that stops answering ends the call with a failure, not a hung tkmvctl.
        base = std::make_unique<TimeoutBackend>(std::move(base), env_.featureTimeout);
        std::string error;
        backend_ = MaybeWrapWithTrace(std::move(base), o.trace, &error);
        if (!error.empty()) {
            Error("cannot write the report trace: " + error);
            code = kExitBadFile;
            return false;
        }
        if (auto* traced = dynamic_cast<TracingBackend*>(backend_.get()))
            trace_ = &traced->Writer();
        ownedHealth_ = std::make_unique<ReportHealthBackend>(*backend_);
        health_ = ownedHealth_.get();
        ownedSession_ = std::make_unique<DeviceSession>(*health_, *env_.clock);
        session_ = ownedSession_.get();
        ownedPages_ = std::make_unique<PageEditors>(
            *session_, [this](std::string_view key) { return host_.FirstLanguageText(key); },
            LoadOrgOptions().options);
        pages_ = ownedPages_.get();
        session_->Transfer().Sources().reportFailures = [this] { return health_->Failures(); };
        hostRegistration_ = session_->Observe(host_);
        views_ = std::make_unique<SessionView>(*this);
        viewRegistration_ = session_->Observe(*views_);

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

    // The first call opens and checks the mouse as the window's poll does, and an accepted mouse
    // is read; later calls give that outcome (and `code`) again without talking to the mouse.
    Connection Connect(int& code) {
        if (!connection_) connection_ = env_.shared ? ConnectShared(connectCode_)
                                                    : ConnectNow(connectCode_);
        if (*connection_ != Connection::Accepted) code = connectCode_;
        return *connection_;
    }
    // A store made the mouse valid again and it was found and read again.
    void MarkAccepted() {
        connection_ = Connection::Accepted;
        connectCode_ = kExitOk;
    }

    // An operation's outcome, its message (if any) told on the error stream as the window's
    // message box tells it.
    ImageStoreResult Shown(ImageStoreResult r) {
        host_.Show(r.Message());
        return r;
    }

    // The pages' editors, as the window composes them (made with the session).
    PageEditors& pages() { return *pages_; }
    // The key page's editor, taken on first use (after the read).
    KeyEditor& Keys() {
        if (!keys_) {
            // Gun keys read as the entries of the gun-key list when the user has one.
            GunKeyList gunKeys;
            if (gunKeys.Load(GunKeyListPath()).empty() && gunKeys.Present()) {
                pages_->SetGunKeys(gunKeys.Entries());
            }
            keys_ = &pages_->Keys();
        }
        return *keys_;
    }
    // The macro page's editor of the mouse's macro memory.
    DeviceMacroEditor& DeviceMacros() {
        if (!macros_) macros_ = &pages_->DeviceMacros();
        return *macros_;
    }
    // The engineer page's editor.
    EngineerEditor& Engineer() {
        if (!engineer_) engineer_ = &pages_->Engineer();
        return *engineer_;
    }
    // A page's editor from pages(), with `prepare` run on it the first time it is asked for (a
    // redraw on every image shown, as the page view's ImageShown does in the window).
    template <class Editor>
    Editor& Prepared(Editor& editor, const std::function<void(Editor&)>& prepare) {
        if (prepared_.insert(std::type_index(typeid(Editor))).second && prepare) prepare(editor);
        return editor;
    }
    // A page's editor, made by `make` on first use and kept for the rest of the run (a batch
    // works on one editor per page, as the window does). One editor per type.
    template <class Editor>
    Editor& EditorOf(const std::function<std::unique_ptr<Editor>(Session&)>& make) {
        const std::type_index key(typeid(Editor));
        auto it = editors_.find(key);
        if (it == editors_.end()) {
            std::shared_ptr<Editor> made = make(*this);
            it = editors_.emplace(key, std::shared_ptr<void>(made, made.get())).first;
        }
        return *static_cast<Editor*>(it->second.get());
    }
    // `shown` runs after every read and every image taken from a file or a default, as a page
    // view's ImageShown does in the window.
    void OnImageShown(std::function<void()> shown) { imageShown_.push_back(std::move(shown)); }

    // The context the key page's texts are made with.
    CodeTextContext KeyTextContext() {
        return CodeTextContextOfImage(
            image(), [this](std::string_view key) { return host_.FirstLanguageText(key); },
            pages_->Memory() == MemoryKind::I2c);
    }
    // The image was changed outside the key page's editor (a code field was set).
    void ImageChangedBeneathKeys() {
        if (keys_) keys_->Refresh();
    }

    // The mouse's USB IDs and the identity numbers it reported (zeros before it answered).
    MouseIdentity Identity() const {
        MouseIdentity id;
        id.vendorId = session_->Link().ConnectedVendorId();
        id.productId = session_->Link().ConnectedProductId();
        if (const auto& reported = session_->ReportedIdentity()) {
            id.manufacturer = (*reported)[0];
            id.product = (*reported)[1];
        }
        return id;
    }
    // Keeps `before` in the history of the mouse. A snapshot that cannot be written (a full
    // disk, a folder the user may not write) does not stop the operation: a restore of a mouse
    // in trouble must not depend on the host's disk. The user is told there is no way back.
    void KeepSnapshot(const std::string& operation, const ImageBytes& before) {
        Snapshot snapshot;
        snapshot.image = before;
        snapshot.timeMicros = NowMicros();
        snapshot.operation = operation;
        snapshot.identity = Identity();
        lastSnapshot_ = HistoryStore().Take(snapshot);
        if (!lastSnapshot_->ok()) {
            messages_.Note("warning: no snapshot of the mouse was kept before \"" + operation +
                           "\" (" + lastSnapshot_->error +
                           "); it goes ahead, but cannot be undone");
        }
    }
    // The outcome of the last snapshot taken in this run, if any.
    const std::optional<TakeResult>& LastSnapshot() const { return lastSnapshot_; }

    // Whether something was sent since the image was last read: the transfer buffer then no
    // longer holds what the mouse holds.
    bool SentSinceRead() const { return sentSinceRead_; }
    void MarkSent() { sentSinceRead_ = true; }

  private:
    // What the window's pages and history do with the session's events: every read (and every
    // image taken from a file or a default) is shown as the window shows it, the key page
    // rebuilding its combination state from the new image; and before an operation replaces
    // more than one field of the mouse's memory, the image goes into the history of the mouse,
    // so that `undo` can bring it back.
    class SessionView : public SessionObserver {
      public:
        explicit SessionView(Session& s) : s_(s) {}
        void ImageChanged(const ImageChange& change) override {
            if (change.area != ImageChange::Area::Whole) return;
            if (s_.keys_) s_.keys_->Refresh();
            for (const auto& shown : s_.imageShown_) shown();
            s_.sentSinceRead_ = false;
        }
        void BeforeOverwrite(const std::string& operation, const ImageBytes& before,
                             bool) override {
            // The running program keeps the history of the mouse it lends (its window does).
            if (!s_.env_.shared) s_.KeepSnapshot(operation, before);
        }

      private:
        Session& s_;
    };

    Connection ConnectNow(int& code) {
        if (!session_->Link().OpenDevice(config_.vendorId, config_.productId)) {
            Error("no mouse found (no HID interface " + Hex4(config_.vendorId) + ":" +
                  Hex4(config_.productId) + " with 8-byte feature reports)");
            code = kExitNoMouse;
            return Connection::Failed;
        }
        const std::uint64_t failuresBefore = health_->Failures();
        session_->Link().ReadDevInfo();
        session_->Link().SetDevicePresentCount(session_->Link().CountPresentDevices());
        // An exchange that failed (the mouse vanished, a report was refused) says nothing about
        // what the mouse is.
        const bool exchangeFailed = health_->Failures() != failuresBefore;
        if (!session_->Link().HandlesOpen()) {
            Error("the mouse's interface does not take commands");
            code = kExitDeviceIo;
            return Connection::Failed;
        }
        if (session_->Link().Accepted()) return AcceptedIfRead(code);
        if (exchangeFailed) {
            Error("the mouse did not finish the device information exchange (device I/O failure)");
            code = kExitDeviceIo;
            return Connection::Failed;
        }
        return Refused(code);
    }

    // A command handed to the running program works on the program's session, the pages'
    // editors its window shows, and the mouse as the program found it: the program's poll opens
    // and reads the mouse, the command does not.
    bool OpenShared(const Options& o, int& code) {
        SharedSession& shared = *env_.shared;
        if (!shared.Holds(o.useVirtual, o.virtualFile)) {
            code = kExitNotHeld;
            return false;
        }
        if (o.trace) {
            Error("--trace cannot be used while the program holds the mouse: its reports are "
                  "traced only when the program itself is started with --trace");
            code = kExitUsage;
            return false;
        }
        health_ = &shared.health;
        session_ = &shared.session;
        pages_ = &shared.editors;
        config_ = session_->Link().Config();
        hostRegistration_ = session_->Observe(host_);
        views_ = std::make_unique<SessionView>(*this);
        viewRegistration_ = session_->Observe(*views_);
        return true;
    }

    Connection ConnectShared(int& code) {
        DeviceLink& link = session_->Link();
        if (!link.HandlesOpen()) {
            Error("the running program has found no mouse (no HID interface " +
                  Hex4(config_.vendorId) + ":" + Hex4(config_.productId) +
                  " with 8-byte feature reports)");
            code = kExitNoMouse;
            return Connection::Failed;
        }
        if (link.Accepted()) return AcceptedIfRead(code);
        return Refused(code);
    }

    // An accepted mouse counts only once its image was read whole.
    Connection AcceptedIfRead(int& code) {
        const std::optional<ReadResult>& read = session_->LastRead();
        if (!read || !read->complete) {
            Error("the mouse's image could not be read completely (device I/O failure)");
            code = kExitDeviceIo;
            return Connection::Failed;
        }
        return Connection::Accepted;
    }
    // A mouse that answered but was not accepted: still open for the factory commands when its
    // memory is the I2C EEPROM they are made for.
    Connection Refused(int& code) {
        code = kExitRefused;
        if (MemoryKindOf(session_->Link()) != MemoryKind::I2c) {
            Error("the mouse did not answer as a TKMV745x mouse with I2C EEPROM");
            return Connection::Failed;
        }
        return Connection::RefusedButOpen;
    }

  public:
    // The path of the interface the link opened: the last one with the IDs and 8-byte features.
    std::string InterfacePath() {
        std::string path;
        for (const HidInterfaceInfo& i : backend().Enumerate()) {
            if (i.vendorId == config_.vendorId && i.productId == config_.productId &&
                i.featureReportLength == kFeatureReportLength) {
                path = i.path;
            }
        }
        return path;
    }

    void Error(const std::string& text) { messages_.Error(text); }
    std::ostream& Out() { return *env_.out; }

    Environment& env() { return env_; }
    Messages& messages() { return messages_; }
    HidBackend& backend() { return backend_ ? *backend_ : *health_; }
    ReportHealthBackend& health() { return *health_; }
    CliHost& host() { return host_; }
    DeviceSession& session() { return *session_; }
    DeviceLink& link() { return session_->Link(); }
    ConfigImage& image() { return session_->Image(); }
    ImageTransfer& transfer() { return session_->Transfer(); }
    const DeviceLinkConfig& config() const { return config_; }

  private:
    Environment& env_;
    Messages& messages_;
    std::unique_ptr<VirtualMouseFirmware> ownedMouse_;
    VirtualMouseFirmware* mouse_ = nullptr;
    std::string virtualFile_;
    std::unique_ptr<HidBackend> backend_;
    TraceWriter* trace_ = nullptr;  // owned by backend_
    std::unique_ptr<ReportHealthBackend> ownedHealth_;
    ReportHealthBackend* health_ = nullptr;  // ownedHealth_, or the running program's
    CliHost host_;
    std::unique_ptr<DeviceSession> ownedSession_;
    DeviceSession* session_ = nullptr;  // ownedSession_, or the running program's
    ObserverRegistration hostRegistration_;
    std::unique_ptr<SessionView> views_;
    ObserverRegistration viewRegistration_;
    DeviceLinkConfig config_;
    std::optional<Connection> connection_;
    int connectCode_ = kExitOk;
    std::unique_ptr<PageEditors> ownedPages_;
    PageEditors* pages_ = nullptr;  // ownedPages_, or the running program's
    KeyEditor* keys_ = nullptr;
    DeviceMacroEditor* macros_ = nullptr;
    EngineerEditor* engineer_ = nullptr;
    std::set<std::type_index> prepared_;
    std::map<std::type_index, std::shared_ptr<void>> editors_;
    std::vector<std::function<void()>> imageShown_;
    bool sentSinceRead_ = false;
    std::optional<TakeResult> lastSnapshot_;
};

// A command and its arguments, checked as far as that is possible without the mouse.
struct Command {
    std::string name;
    std::vector<std::string> args;
    const Field* field = nullptr;  // get, set
    int number = 0;                // pointer: a level 1..11
    bool on = false;               // pointer acceleration
    std::string library;           // --library FILE
    std::vector<long> values;      // numbers the command parsed in its check
    Reply* reply = nullptr;        // the run's output under --json

    // Whether the command prints one JSON document instead of its lines (--json).
    bool AsJson() const { return reply && reply->json(); }
    // Under --json: the command's document.
    void Emit(Json document) const {
        if (reply) reply->Document(std::move(document));
    }
};

// A number 1..max written in decimal digits.
inline std::optional<int> ParseIndex(const std::string& text, int max) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

// A whole decimal number with an optional sign; a number too long for a long comes back as the
// largest (or smallest) long, which no range holds. Nothing for a text that is no number.
inline std::optional<long> ParseWholeNumber(const std::string& text) {
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    long v = 0;
    bool huge = false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        if (v > 99'999'999'999L) huge = true;
        if (!huge) v = v * 10 + (text[i] - '0');
    }
    if (huge) v = std::numeric_limits<long>::max();
    return text[0] == '-' ? -v : v;
}

// Whether an edit of the key page reached the mouse; an I/O failure is reported.
inline int CheckSent(Session& s, const EditResult& r, std::uint64_t failuresBefore,
                     const std::string& what) {
    s.MarkSent();
    if (!r.sent || s.health().Failures() != failuresBefore) {
        s.Error("the mouse did not take " + what + " (device I/O failure)");
        return kExitDeviceIo;
    }
    return kExitOk;
}

}  // namespace tkmv::cli
