// One owner of the mouse: tkmvctl hands its commands to the running window over the command
// channel, and the window runs them on its own session, so that its next write does not send an
// older image over them.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <sstream>
#include <thread>

#include "app/desktop_host.h"
#include "app/ui/window_fixture.h"
#include "cli/handover.h"
#include "desktop/command_channel.h"
#include "image/image.h"
#include "image/transfer/report_health.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class HandOverTest : public WindowTest {
  protected:
    // The socket path lies under the temporary folder, so the channel of a test never meets
    // another one. The window's virtual mouse keeps its EEPROM in mouse.bin.
    void SetUp() override {
        WindowTest::SetUp();
        const QString run = QDir(dir_.path()).filePath("run");
        ASSERT_TRUE(QDir().mkpath(run));
        socket_ = std::filesystem::path(run.toStdString()) / "tkmv745x" / "command.socket";
        eeprom_ = dir_.filePath("mouse.bin").toStdString();
    }
    // The parts go in reverse order of use. host_ uses shared_ and the form, shared_ refers to the
    // form's session and to *health_, and the form was built on *health_. So health_ goes only
    // after the fixture's own teardown.
    void TearDown() override {
        host_.reset();
        shared_.reset();
        WindowTest::TearDown();
        health_.reset();
    }

    // The window as the program makes it: its reports counted for the commands handed over,
    // holding the virtual mouse of `eeprom_`, and listening on the channel; the mouse read.
    TForm1& Program() {
        // Every report of the window and of the commands handed to it passes through health_ on
        // its way to backend_.
        health_ = std::make_unique<ReportHealthBackend>(*backend_);
        TForm1Options o;
        o.layered = true;
        o.startPollTimer = false;
        o.trayIcon = false;
        o.virtualMouse = true;
        // No pointer settings are available to the window in these tests.
        o.pointerSettings = [] { return host::MakeUnsupportedBackend("Not in the window tests"); };
        form_ = std::make_unique<TForm1>(*health_, clock_, o);
        // Each modal dialog the window opens is answered at once, so none stops the test.
        QObject::connect(form_.get(), &TForm1::modalShown, form_.get(),
                         [this](QWidget* dialog) { AnswerDialog(dialog); });
        form_->show();
        QCoreApplication::processEvents();
        // A handed-over command works on the window's own session and editors and through the same
        // backend. The window's next write then starts from what the command changed.
        shared_ = std::make_unique<cli::SharedSession>(cli::SharedSession{
            form_->Session(), form_->Editors(), *health_, true, eeprom_});
        host_ = std::make_unique<DesktopHost>(*form_, [this](const desktop::Request& r) {
            return cli::RunHandedCommand(r, *shared_, clock_);
        });
        // An empty string means the channel is listening. It is opened before Arrive, so commands
        // can come as soon as the mouse is read.
        EXPECT_EQ(host_->Listen(socket_), "");
        Arrive();
        return *form_;
    }

    // Runs `work` on a thread of its own (a client waits for the program's answer) while the
    // window's event loop runs.
    template <typename F>
    void WhileWindowRuns(F work) {
        // Atomic, because it is set on the worker thread and read on the main one.
        std::atomic<bool> done{false};
        std::thread t([&] {
            work();
            done = true;
        });
        // The main thread spins the window's event loop, which the program's answer needs, for up
        // to 20 s while the worker waits.
        EXPECT_TRUE(SpinUntil([&] { return done.load(); }, 20000));
        t.join();
    }

    // tkmvctl ARGS as the user runs it while the window runs.
    int Ctl(const std::vector<std::string>& args, const std::string& input = {}) {
        std::ostringstream out;
        std::ostringstream err;
        std::istringstream in(input);
        cli::Environment env;
        env.out = &out;
        env.err = &err;
        env.in = &in;
        env.clock = &SystemClock::Instance();
        // tkmvctl gets no real backend, so it reaches a mouse only through the channel or its own
        // virtual mouse.
        env.systemBackend = [] { return std::unique_ptr<HidBackend>(); };
        env.channel = socket_;
        // A start value only; Run assigns the real code before the thread is joined.
        int code = -99;
        WhileWindowRuns([&] { code = cli::Run(args, env); });
        out_ = out.str();
        err_ = err.str();
        return code;
    }

    // Sends raw bytes to the channel and returns the program's answer.
    std::optional<desktop::Answer> Raw(const std::vector<std::uint8_t>& bytes) {
        std::optional<desktop::Answer> answer;
        WhileWindowRuns([&] {
            // If the connection fails, answer stays empty and the test's ASSERT catches it.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(fd);
                return;
            }
            // Shutting the write side tells the program that the request has ended. Only then is
            // the answer read, until the program closes the socket.
            [[maybe_unused]] const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
            ::shutdown(fd, SHUT_WR);
            std::vector<std::uint8_t> got;
            std::uint8_t buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                got.insert(got.end(), buffer, buffer + n);
            ::close(fd);
            std::string why;
            // Undecodable bytes leave the optional empty; why then holds the reason.
            answer = desktop::DecodeAnswerFrame(got, &why);
        });
        return answer;
    }

    // The four key-code bytes at SlotOffset(p, s) in the virtual mouse's EEPROM. ImageSlot reads
    // the same place in the window's image, so the two can be compared.
    KeyCode MouseSlot(int p, int s) const {
        const auto e = firmware_->Eeprom();
        const std::size_t o = SlotOffset(p, s);
        return {e[o], e[o + 1], e[o + 2], e[o + 3]};
    }
    KeyCode ImageSlot(int p, int s) {
        const std::size_t o = SlotOffset(p, s);
        const auto& bytes = form_->Image().Bytes();
        return {bytes[o], bytes[o + 1], bytes[o + 2], bytes[o + 3]};
    }
    // The window's own EEPROM file. Naming it is what makes tkmvctl hand the command over; another
    // file runs in tkmvctl itself, as the test below shows.
    std::string Virtual() const { return "--virtual=" + eeprom_; }

    std::filesystem::path socket_;
    std::string eeprom_;
    std::unique_ptr<ReportHealthBackend> health_;
    std::unique_ptr<cli::SharedSession> shared_;
    std::unique_ptr<DesktopHost> host_;
    std::string out_, err_;
};

TEST_F(HandOverTest, AnAssignmentHandedOverStaysInTheMouseAfterAComboOptionClick) {
    Program();
    // The slot must not already hold the expected code, or the checks below would pass without any
    // write.
    ASSERT_NE(MouseSlot(1, 5), (KeyCode{0x02, 0x03, 0x04, 0x00}));
    ASSERT_EQ(Ctl({Virtual(), "assign", "1", "5", "Ctrl+Shift+A"}), 0) << err_;
    EXPECT_EQ(out_, "profile 1 button 5 = Ctrl+Shift+A (02030400)\n");
    // One command served shows the assignment went over the channel, not through a mouse of
    // tkmvctl's own.
    EXPECT_EQ(host_->CommandsServed(), 1);
    EXPECT_EQ(MouseSlot(1, 5), (KeyCode{0x02, 0x03, 0x04, 0x00}));
    EXPECT_EQ(ImageSlot(1, 5), MouseSlot(1, 5)) << "the window's image holds what was sent";

    // The combination option writes the vendor section and all profiles from the window's
    // image: the handed-over assignment goes with them.
    Click(W(QStringLiteral("IB_ComboKey3").toLatin1()));
    // The click wrote slot 8 of profile 1, so the profile was really sent again from the image.
    EXPECT_EQ(MouseSlot(1, 8), (KeyCode{0x09, 0x00, 0x00, 0x08})) << "the option was sent";
    EXPECT_EQ(MouseSlot(1, 5), (KeyCode{0x02, 0x03, 0x04, 0x00}));
    EXPECT_TRUE(form_->MessagesShown().isEmpty()) << form_->MessagesShown().join("|").toStdString();
}

TEST_F(HandOverTest, ABatchFromStandardInputAndItsErrorsComeBackAsTkmvctlPrintsThem) {
    Program();
    EXPECT_EQ(Ctl({Virtual(), "batch", "-"}, "assign 2 4 Ctrl+Shift+A\nassign 2 5\n"),
              cli::kExitUsage);
    EXPECT_THAT(err_, HasSubstr("tkmvctl: line 2: "));
    EXPECT_NE(MouseSlot(2, 4), (KeyCode{0x02, 0x03, 0x04, 0x00})) << "checked before any runs";

    EXPECT_EQ(Ctl({Virtual(), "batch", "-"}, "assign 2 4 Ctrl+Shift+A\nkeys 2\n"), 0) << err_;
    EXPECT_EQ(MouseSlot(2, 4), (KeyCode{0x02, 0x03, 0x04, 0x00}));
    EXPECT_THAT(out_, HasSubstr(" 4  Ctrl+Shift+A"));
    // A failure of the command is its exit code, its message on tkmvctl's error stream, never
    // a message box of the window.
    EXPECT_EQ(Ctl({Virtual(), "cpi", "current", "8"}), cli::kExitRuleRefused);
    EXPECT_THAT(err_, HasSubstr("tkmvctl: "));
    EXPECT_TRUE(form_->MessagesShown().isEmpty());
}

TEST_F(HandOverTest, ACommandForAnotherMouseRunsInTkmvctlAndTheWindowsMouseKeepsItsImage) {
    Program();
    const auto before = firmware_->Eeprom();
    const std::string other = dir_.filePath("other.bin").toStdString();
    ASSERT_EQ(Ctl({"--virtual=" + other, "assign", "1", "5", "Ctrl+Shift+A"}), 0) << err_;
    // Nothing was served, and the window's mouse is byte for byte as before.
    EXPECT_EQ(host_->CommandsServed(), 0);
    EXPECT_EQ(firmware_->Eeprom(), before);
    EXPECT_TRUE(std::filesystem::exists(other)) << "tkmvctl's own virtual mouse saved its file";
}

TEST_F(HandOverTest, MalformedAndForeignMessagesAreAnsweredAndRunNothing) {
    Program();
    const auto before = firmware_->Eeprom();
    const std::size_t reports = Trace().size();
    desktop::Request request;
    request.args = {Virtual(), "assign", "1", "5", "Ctrl+Shift+A"};
    request.workingDir = "/";
    std::vector<std::uint8_t> foreign = desktop::EncodeRequest(request);
    // Byte 4 of the frame is set to 9.
    foreign[4] = 9;  // another version
    // The folder "/" made "x": flags, then the folder's length and its byte.
    std::vector<std::uint8_t> relative = desktop::EncodeRequest(request);
    // This checks the patched byte really is the folder's "/", so the change makes the folder
    // relative and touches nothing else.
    ASSERT_EQ(relative[desktop::kFrameHeaderSize + 8], '/');
    relative[desktop::kFrameHeaderSize + 8] = 'x';
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    // Each message must get a usage exit code with the reason on the error stream and no output.
    const std::vector<Case> cases{
        {"not a frame", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a message"},
        {"another version", foreign, "version"},
        {"a relative working folder", relative, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<desktop::Answer> answer = Raw(c.bytes);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->exitCode, cli::kExitUsage);
        EXPECT_THAT(answer->err, HasSubstr(c.reason));
        EXPECT_TRUE(answer->out.empty());
    }
    // Nothing reached the mouse: its EEPROM is unchanged, no set-feature report followed, and no
    // command counts as served.
    EXPECT_EQ(firmware_->Eeprom(), before);
    EXPECT_THAT(SetFeatures(Trace(), reports), IsEmpty());
    EXPECT_EQ(host_->CommandsServed(), 0);
}

TEST_F(HandOverTest, ACommandThatComesDuringTheWindowsOwnOperationWaitsForItsEnd) {
    TForm1& f = Program();
    std::atomic<bool> answered{false};
    int code = -99;
    std::thread client;
    // The client is started inside the window's operation, so its command arrives while that
    // operation runs.
    f.RunDeviceOperation([&] {
        client = std::thread([&] {
            std::ostringstream out, err;
            cli::Environment env;
            env.out = &out;
            env.err = &err;
            env.clock = &SystemClock::Instance();
            env.channel = socket_;
            code = cli::Run({Virtual(), "assign", "1", "5", "Ctrl+Shift+A"}, env);
            answered = true;
        });
        // The window's operation runs the event loop (as a transfer's wait does).
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The operation spins the event loop, yet the handed command must not run inside it.
        EXPECT_EQ(host_->CommandsServed(), 0) << "nothing runs inside the window's operation";
    });
    // Once the operation returns, the waiting command runs and the client gets its answer.
    EXPECT_TRUE(SpinUntil([&] { return answered.load(); }, 10000));
    client.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MouseSlot(1, 5), (KeyCode{0x02, 0x03, 0x04, 0x00}));
}

}  // namespace
}  // namespace tkmv::testing
