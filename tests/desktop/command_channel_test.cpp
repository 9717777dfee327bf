/*
 * Tests the command channel in two layers: the binary frames for requests and answers, then a
 * CommandServer and its client talking over Unix sockets. The message tests encode, decode and
 * spoil frames byte by byte to check each refusal reason. ServeOne and ServeConnection block while
 * the client waits for its answer, so the socket tests run one side in a thread or in std::async.
 * ChannelTest gives each test its own folder, named from the process id and the test name, and
 * removes it afterwards. Its Echo handler records in `seen` each request that actually runs, so
 * tests can show that nothing ran.
 */
#include "desktop/command_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <thread>

namespace tkmv::desktop {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Fields in order: arguments, no script, json off, working folder. The folder "/home/user/games"
// is 16 bytes long, and the offsets in MalformedFramesAreRefusedWithAReason depend on that length.
Request SampleRequest() {
    return Request{{"assign", "left", "Forward"}, std::nullopt, false, "/home/user/games"};
}

// ---- the messages ---------------------------------------------------------------------------

TEST(ChannelMessage, RequestsAndAnswersComeBackAsTheyWent) {
    // The cases cover no arguments, a multi-line script, an empty script (which must stay distinct
    // from no script), non-ASCII UTF-8 text and an empty argument.
    const std::vector<Request> requests = {
        SampleRequest(),
        {{}, std::nullopt, false, "/"},
        {{"batch", "-"}, std::string("cpi set 1 800\n# a comment\n"), true, "/tmp"},
        {{"batch", "-"}, std::string(), false, "/tmp"},  // an empty script is still a script
        {{"macro", "add", "Zünden ✓", ""}, std::nullopt, true, "/home/ü"},
    };
    for (const Request& r : requests) {
        std::string why;
        const std::vector<std::uint8_t> frame = EncodeRequest(r, &why);
        ASSERT_FALSE(frame.empty()) << why;
        const std::optional<Request> back = DecodeRequestFrame(frame, &why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(*back, r);
    }
    // Exit codes 0, 8 and -1 check that signed values survive, and the 1000-byte output checks a
    // longer field.
    for (const Answer& a : {Answer{"out\n", "", 0}, Answer{"", "error: no\n", 8},
                            Answer{std::string(1000, 'x'), "e", -1}}) {
        std::string why;
        const std::optional<Answer> back = DecodeAnswerFrame(EncodeAnswer(a), &why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(*back, a);
    }
}

// Each request breaks exactly one rule. On a refusal EncodeRequest returns an empty frame and puts
// the reason in `why`.
TEST(ChannelMessage, RequestsThatBreakARuleAreNotSent) {
    std::string why;
    Request relative = SampleRequest();
    relative.workingDir = "games";
    EXPECT_TRUE(EncodeRequest(relative, &why).empty());
    EXPECT_NE(why.find("absolute"), std::string::npos);
    Request nul = SampleRequest();
    nul.args.push_back(std::string("a\0b", 3));
    EXPECT_TRUE(EncodeRequest(nul, &why).empty());
    EXPECT_NE(why.find("NUL"), std::string::npos);
    Request huge = SampleRequest();
    // The script alone is kMaxRequestPayload bytes, so the arguments and folder push the payload
    // past the limit.
    huge.script = std::string(kMaxRequestPayload, 'x');
    EXPECT_TRUE(EncodeRequest(huge, &why).empty());
    EXPECT_NE(why.find("more than"), std::string::npos);
}

// The output is already as large as the limit allows, so the answer together with its error text
// cannot fit. The decoded answer has shorter output, and its error text starts with the original
// text and goes on with a note that output was cut.
TEST(ChannelMessage, AnswerTooLongIsCutAndSaysSo) {
    const Answer a{std::string(kMaxAnswerPayload, 'o'), "warning\n", 0};
    std::string why;
    const std::optional<Answer> back = DecodeAnswerFrame(EncodeAnswer(a), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_LT(back->out.size(), a.out.size());
    // rfind with position 0 only matches at the start, so comparing its result to 0 tests for a
    // prefix.
    EXPECT_EQ(back->err.rfind("warning\n", 0), 0u);
    EXPECT_NE(back->err.find("was cut"), std::string::npos);
}

// Each int is truncated to its low byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Overwrites four bytes in place, least significant first. For example, 18 becomes 0x12, 0, 0, 0
// at positions at to at+3, which must already exist.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The cases show the header layout: magic in bytes 0 to 3, version at 4, kind at 6, a reserved
// byte at 7 and the payload length at 8, with the payload following.
TEST(ChannelMessage, MalformedFramesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = EncodeRequest(SampleRequest());
    // The payload starts at 12: flags at 12, the folder's length at 16.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    // Each case names itself, spoils a copy of the good frame, and gives text that the reason must
    // contain.
    const std::vector<Case> cases = {
        {"short", [](auto& f) { f.resize(5); }, "shorter than"},
        {"magic", [](auto& f) { f[0] = 'X'; }, "not a message"},
        {"version", [](auto& f) { f[4] = 9; }, "version 9"},
        {"kind", [](auto& f) { f[6] = 2; }, "not a request"},
        {"reserved", [](auto& f) { f[7] = 1; }, "not a request"},
        {"oversize", [](auto& f) { PutU32(f, 8, 0x7FFFFFFF); }, "more than"},
        {"length mismatch", [](auto& f) { f.push_back(0); }, "length says"},
        {"trailing bytes",
         [](auto& f) {
             f.push_back(0);
             // The length is raised to match the extra byte, so the header checks pass and the
             // refusal comes from field parsing.
             PutU32(f, 8, static_cast<std::uint32_t>(f.size() - 12));
         },
         "follow the last field"},
        {"unknown flag", [](auto& f) { f[12] = 0x80; }, "unknown flags"},
        {"string past the end", [](auto& f) { PutU32(f, 16, 0xFFFFFF); }, "longer than the rest"},
        {"argument count lie",
         [](auto& f) {
             // The folder "/home/user/games" is 16 bytes: the count follows at 36.
             PutU32(f, 36, 100000);
         },
         "claims"},
        {"truncated",
         [](auto& f) {
             f.resize(30);
             // 30 bytes minus the 12-byte header leaves 18, so the length agrees with the frame.
             // The folder's length at 16 asks for 16 bytes from 20, but only 10 remain.
             PutU32(f, 8, 18);
         },
         "longer than the rest"},
    };
    // Each case spoils its own copy, so the cases do not affect one another.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> frame = good;
        c.spoil(frame);
        std::string why;
        EXPECT_FALSE(DecodeRequestFrame(frame, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    std::string why;
    // A valid request frame is refused by the answer decoder on its kind byte alone.
    EXPECT_FALSE(DecodeAnswerFrame(good, &why));
    EXPECT_NE(why.find("not an answer"), std::string::npos);
    // This header is well formed (answer kind, payload length 3 written least significant byte
    // first), but three bytes are too few for the answer's fields.
    EXPECT_FALSE(DecodeAnswerFrame(Bytes({'T', 'K', 'M', 'C', 1, 0, 2, 0, 3, 0, 0, 0, 1, 2, 3}),
                                   &why));
    EXPECT_NE(why.find("ends inside"), std::string::npos);
}

// ---- over sockets -----------------------------------------------------------------------------

// A private runtime folder, as $XDG_RUNTIME_DIR would be, with the channel's socket path in it.
class ChannelTest : public ::testing::Test {
  protected:
    // Removing first clears what a crashed earlier run left behind. owner_all gives mode 0700,
    // like a real runtime folder. The channel folder above the socket is not created here; Listen
    // or CheckSocketFolder creates it.
    ChannelTest() {
        runtime = fs::temp_directory_path() /
                  ("tkmv-run-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        socket = runtime / "tkmv745x" / "command.socket";
    }
    ~ChannelTest() override { fs::remove_all(runtime); }

    // A server that answers with the command line joined, and remembers what it ran.
    CommandServer::Handler Echo() {
        // The output is each argument followed by a space, then "in <folder>". SampleRequest gives
        // "assign left Forward in /home/user/games\n". The error is "json\n" only when json is
        // set, and the exit code is always 7. The handler captures the fixture, so the server must
        // not outlive it.
        return [this](const Request& r) {
            seen.push_back(r);
            std::string line;
            for (const std::string& a : r.args) line += a + " ";
            return Answer{line + "in " + r.workingDir + "\n", r.json ? "json\n" : "", 7};
        };
    }

    // A socket file left by a program that ended (bound, never unlinked).
    void LeaveStaleSocket() {
        // The channel folder is created with mode 0700, as the server would make it, so the stale
        // file passes the folder checks.
        fs::create_directories(socket.parent_path());
        fs::permissions(socket.parent_path(), fs::perms::owner_all);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, socket.c_str());
        // bind creates the socket file. With no listen and the descriptor closed, connecting to it
        // is refused, just as after a program that exited without removing its socket.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }

    fs::path runtime;
    fs::path socket;
    // Every request the Echo handler ran, in order. It is written on whichever thread serves.
    std::vector<Request> seen;
};

// Uses a connected pair, so there is no path or folder involved. The serving thread is joined
// before `seen` is read, because the handler writes it on that thread.
TEST_F(ChannelTest, RoundTripOverASocketPair) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    CommandServer server(Echo());
    std::thread serve([&] { EXPECT_TRUE(server.ServeConnection(fds[0])); });
    Request r = SampleRequest();
    r.json = true;
    const ClientResult result = SendCommandOver(fds[1], r);
    serve.join();
    ASSERT_EQ(result.outcome, ClientOutcome::Answered) << result.error;
    EXPECT_EQ(result.answer, (Answer{"assign left Forward in /home/user/games\n", "json\n", 7}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], r);
}

TEST_F(ChannelTest, RoundTripOverTheSocketPathInAPrivateFolder) {
    {
        CommandServer server(Echo());
        std::vector<bool> serving;
        // Collects the serving-state reports. One served command yields true, then false.
        server.SetServingChanged([&](bool on) { serving.push_back(on); });
        ASSERT_EQ(server.Listen(socket), "");
        EXPECT_GE(server.ListeningFd(), 0);
        struct stat st {};
        ASSERT_EQ(::stat(socket.parent_path().c_str(), &st), 0);
        // Listen creates the channel folder with mode 0700 and the socket with mode 0600.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(socket.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // The client runs asynchronously because ServeOne blocks for up to 5000 ms waiting for a
        // connection.
        auto client = std::async(std::launch::async, [&] { return SendCommand(socket, SampleRequest()); });
        EXPECT_TRUE(server.ServeOne(milliseconds(5000)));
        const ClientResult result = client.get();
        ASSERT_EQ(result.outcome, ClientOutcome::Answered) << result.error;
        EXPECT_EQ(result.answer.out, "assign left Forward in /home/user/games\n");
        EXPECT_EQ(result.answer.exitCode, 7);
        EXPECT_EQ(serving, (std::vector<bool>{true, false}));
    }
    // The socket goes with the server; then there is no program.
    EXPECT_FALSE(fs::exists(socket));
    // With no socket file left, the client reports NoProgram rather than Failed.
    EXPECT_EQ(SendCommand(socket, SampleRequest()).outcome, ClientOutcome::NoProgram);
    // And the next program may listen.
    CommandServer next(Echo());
    EXPECT_EQ(next.Listen(socket), "");
}

// The handler refers to `server` from inside its own initializer. That works because the handler
// only runs after construction is complete.
TEST_F(ChannelTest, CommandsThatComeWhileOneRunsWaitTheirTurn) {
    CommandServer server([&](const Request& r) {
        // A command that runs an event loop: the server does not take the waiting one meanwhile.
        EXPECT_TRUE(server.Serving());
        // While a command runs, HandleReadable serves nothing and returns 0, so the other clients
        // stay queued until the handler returns.
        EXPECT_EQ(server.HandleReadable(), 0);
        seen.push_back(r);
        return Answer{r.args.at(0), "", 0};
    });
    ASSERT_EQ(server.Listen(socket), "");
    std::vector<std::future<ClientResult>> clients;
    for (const char* word : {"one", "two", "three"}) {
        Request r = SampleRequest();
        r.args = {word};
        // r is captured by copy, so each client thread keeps its own word.
        clients.push_back(std::async(std::launch::async, [&, r] { return SendCommand(socket, r); }));
    }
    int served = 0;
    // Up to 50 rounds of at most 100 ms each. HandleReadable returns how many waiting connections
    // it served, which also counts commands that were queued behind one being served.
    for (int i = 0; i < 50 && served < 3; ++i) {
        if (server.ServeOne(milliseconds(100))) ++served;
        served += server.HandleReadable();
    }
    EXPECT_EQ(served, 3);
    std::set<std::string> answers;
    for (auto& c : clients) {
        const ClientResult result = c.get();
        ASSERT_EQ(result.outcome, ClientOutcome::Answered) << result.error;
        answers.insert(result.answer.out);
    }
    EXPECT_EQ(answers, (std::set<std::string>{"one", "two", "three"}));
}

TEST(ChannelPeer, OnlyTheSameUserIsServed) {
    // The second field of the credentials is compared with the given user id; only an equal id
    // gives an empty reason.
    EXPECT_EQ(CheckPeer({123, 1000, 1000}, 1000), "");
    for (uid_t other : {0u, 1001u, 65534u}) {
        const std::string why = CheckPeer({123, other, 1000}, 1000);
        EXPECT_NE(why.find("refused"), std::string::npos);
        EXPECT_NE(why.find("user " + std::to_string(other)), std::string::npos) << why;
    }
}

TEST_F(ChannelTest, APeerOfAnotherUserIsRefusedAndNothingRuns) {
    CommandServer server(Echo());
    // Replaces the real credential lookup with one that reports a different user, so refusal can
    // be tested without a second account.
    server.SetPeerCheck([](int) { return PeerCredentials{4242, ::getuid() + 1, 0}; });
    ASSERT_EQ(server.Listen(socket), "");
    auto client = std::async(std::launch::async, [&] { return SendCommand(socket, SampleRequest()); });
    EXPECT_TRUE(server.ServeOne(milliseconds(5000)));
    const ClientResult result = client.get();
    ASSERT_EQ(result.outcome, ClientOutcome::Answered) << result.error;
    // A refused peer still gets a complete answer with kExitPeerRefused, not a closed connection.
    EXPECT_EQ(result.answer.exitCode, kExitPeerRefused);
    EXPECT_NE(result.answer.err.find("refused"), std::string::npos);
    EXPECT_NE(result.answer.err.find("nothing was run"), std::string::npos);
    EXPECT_TRUE(seen.empty());
}

// The stale file gives NoProgram to a client, but the first Listen takes its place. The second
// Listen finds a live server, sets `running`, and leaves the first one's socket in place.
TEST_F(ChannelTest, AStaleSocketIsReplacedALiveOneIsNotTaken) {
    LeaveStaleSocket();
    EXPECT_EQ(SendCommand(socket, SampleRequest()).outcome, ClientOutcome::NoProgram);

    CommandServer first(Echo());
    ASSERT_EQ(first.Listen(socket), "");
    CommandServer second(Echo());
    bool running = false;
    const std::string why = second.Listen(socket, &running);
    EXPECT_TRUE(running);
    EXPECT_NE(why.find("Another tkmv745x program"), std::string::npos) << why;
    EXPECT_FALSE(second.Listening());

    // The first still serves.
    auto client = std::async(std::launch::async, [&] { return SendCommand(socket, SampleRequest()); });
    EXPECT_TRUE(first.ServeOne(milliseconds(5000)));
    EXPECT_EQ(client.get().outcome, ClientOutcome::Answered);
}

// Listen refuses a regular file at the socket path and does not delete it.
TEST_F(ChannelTest, UnsafeFoldersAndForeignFilesAreNotUsed) {
    CommandServer server(Echo());
    // Something that is not a socket at the path is left alone.
    fs::create_directories(socket.parent_path());
    fs::permissions(socket.parent_path(), fs::perms::owner_all);
    { std::ofstream(socket) << "mine"; }
    EXPECT_NE(server.Listen(socket).find("not a socket"), std::string::npos);
    EXPECT_TRUE(fs::exists(socket));
    fs::remove(socket);

    // A channel folder of this user with a wider mode is narrowed by the server...
    fs::permissions(socket.parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::others_read);
    // CheckSocketFolder with false only reports a channel folder that others can read. With true
    // it narrows the mode, after which the check with false passes as well.
    EXPECT_NE(CheckSocketFolder(socket, false).find("other users"), std::string::npos);
    EXPECT_EQ(CheckSocketFolder(socket, true), "");
    EXPECT_EQ(CheckSocketFolder(socket, false), "");

    // ...but a runtime folder others may write to is refused by both sides.
    fs::permissions(runtime, fs::perms::all);
    EXPECT_NE(server.Listen(socket).find("written by other users"), std::string::npos);
    LeaveStaleSocket();
    const ClientResult result = SendCommand(socket, SampleRequest());
    EXPECT_EQ(result.outcome, ClientOutcome::NoProgram);
    EXPECT_NE(result.error.find("written by other users"), std::string::npos);
}

TEST(ChannelPath, NoRuntimeFolderMeansNoProgram) {
    // The environment is shared by the whole process, so the old value is copied before setenv may
    // overwrite it, and restored at the end.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    for (const char* value : {"", "relative/run"}) {
        ::setenv("XDG_RUNTIME_DIR", value, 1);
        std::string why;
        // An empty or relative XDG_RUNTIME_DIR gives no path, and SendCommand without a path then
        // reports NoProgram.
        EXPECT_FALSE(DefaultSocketPath(&why));
        EXPECT_NE(why.find("XDG_RUNTIME_DIR"), std::string::npos);
        const ClientResult result = SendCommand(SampleRequest());
        EXPECT_EQ(result.outcome, ClientOutcome::NoProgram);
    }
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    // The default path is the runtime folder plus "tkmv745x/command.socket".
    EXPECT_EQ(DefaultSocketPath(nullptr), fs::path("/run/user/1000/tkmv745x/command.socket"));
    if (old) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

// Sends raw bytes to the server and returns its answer (or nothing when it closed silently).
std::optional<Answer> RawExchange(CommandServer& server, const std::vector<std::uint8_t>& bytes,
                                  bool closeEarly = false) {
    int fds[2];
    // A failed socketpair also returns nothing, the same result as a server that closed silently.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return std::nullopt;
    std::thread serve([&] { server.ServeConnection(fds[0]); });
    EXPECT_EQ(::send(fds[1], bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    // Shutting down the write side lets the server see end of stream in the middle of a frame.
    if (closeEarly) ::shutdown(fds[1], SHUT_WR);
    // Reads until end of stream, which comes once the server side has closed.
    std::vector<std::uint8_t> in;
    std::uint8_t buffer[4096];
    ssize_t n;
    while ((n = ::recv(fds[1], buffer, sizeof buffer, 0)) > 0) in.insert(in.end(), buffer, buffer + n);
    serve.join();
    ::close(fds[1]);
    if (in.empty()) return std::nullopt;
    return DecodeAnswerFrame(in, nullptr);
}

TEST_F(ChannelTest, GarbageAndOversizeRequestsAreAnsweredAndNothingRuns) {
    CommandServer server(Echo());
    std::vector<std::uint8_t> oversize = EncodeRequest(SampleRequest());
    // The header claims one byte more than the limit, so the server refuses the request from the
    // header alone.
    PutU32(oversize, 8, static_cast<std::uint32_t>(kMaxRequestPayload + 1));
    std::vector<std::uint8_t> badPayload = EncodeRequest(SampleRequest());
    // 0x80 is an unknown flag bit in the payload's first byte.
    badPayload[12] = 0x80;
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {std::vector<std::uint8_t>(64, 'G'), "not a message"},
        {oversize, "more than the 4 MiB"},
        {badPayload, "malformed request"},
    };
    // Every case must get a decodable answer with kExitBadRequest and a reason.
    for (const Case& c : cases) {
        const std::optional<Answer> answer = RawExchange(server, c.bytes);
        ASSERT_TRUE(answer) << c.reason;
        EXPECT_EQ(answer->exitCode, kExitBadRequest);
        EXPECT_NE(answer->err.find(c.reason), std::string::npos) << answer->err;
        EXPECT_NE(answer->err.find("nothing was run"), std::string::npos);
    }
    // A request cut short by its sender gets no answer.
    std::vector<std::uint8_t> half = EncodeRequest(SampleRequest());
    // Half a frame followed by end of stream gets no answer at all. After all cases, an empty
    // `seen` shows the handler never ran.
    half.resize(half.size() / 2);
    EXPECT_FALSE(RawExchange(server, half, true));
    EXPECT_TRUE(seen.empty());
}

// A program that listens but never serves.
class DeafProgram {
  public:
    // Binds and listens but never accepts. The kernel queues connections up to the backlog, and
    // the socket file stays after the destructor; the fixture removes it with the folder.
    explicit DeafProgram(const fs::path& path, int backlog) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, path.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, backlog), 0);
    }
    ~DeafProgram() { ::close(fd_); }

  private:
    int fd_;
};

TEST_F(ChannelTest, TheClientGivesUpOnAProgramThatDoesNotAnswer) {
    // Prepares the channel folder, so the bind below has a parent to create the socket in.
    ASSERT_EQ(CheckSocketFolder(socket, true), "");
    DeafProgram deaf(socket, 0);
    ClientOptions options;
    options.connectTimeout = milliseconds(200);
    options.answerTimeout = milliseconds(200);
    // The first connection is queued by the kernel, so connecting succeeds, and the failure comes
    // from the 200 ms answer timeout.
    const ClientResult first = SendCommand(socket, SampleRequest(), options);
    EXPECT_EQ(first.outcome, ClientOutcome::Failed);
    EXPECT_NE(first.error.find("did not answer within 200 ms"), std::string::npos) << first.error;

    // Once the queue is full, connecting fails after its timeout.
    ClientResult full;
    // The number of connections the kernel queues for backlog 0 is not fixed, so the loop tries up
    // to 64 times until connecting reports the program busy.
    for (int i = 0; i < 64; ++i) {
        full = SendCommand(socket, SampleRequest(), options);
        if (full.error.find("busy") != std::string::npos) break;
    }
    EXPECT_EQ(full.outcome, ClientOutcome::Failed);
    EXPECT_NE(full.error.find("busy with other commands"), std::string::npos) << full.error;
}

}  // namespace
}  // namespace tkmv::desktop
