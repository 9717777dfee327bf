// tkmvctl desktop's "following" line: what this desktop allows, or what the running program says
// of it (whether KWin took its script), kept beside the command channel's socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "desktop/following_status.h"
#include "tkmvctl_fixture.h"

namespace tkmv::cli {
namespace {

// Gives the command a config directory and a runtime directory under the test directory. A test
// can act as the running program by binding its command socket and writing a status.
class DesktopFollowingTest : public TkmvctlTest {
  protected:
    // Records the four variables first, with nullopt for any that is unset, so the destructor
    // restores each one exactly. The session type and desktop are left for each test to set.
    DesktopFollowingTest() {
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"}) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        runtime_ = dir / "run";
        // The socket and the following status both live in this subdirectory, which must exist
        // before bind.
        std::filesystem::create_directories(runtime_ / "tkmv745x");
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    ~DesktopFollowingTest() override {
        // Closing the descriptor does not remove the socket file; it stays in the test directory.
        if (fd_ >= 0) ::close(fd_);
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    // The running program: its command channel's socket, and what it says of following.
    void RunningProgram(const std::string& status) {
        const std::filesystem::path socket = runtime_ / "tkmv745x" / "command.socket";
        // The socket is bound but never listened on; only its presence beside the status file
        // matters here.
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most sun_path's size minus one; the zeroed address keeps the last byte as the
        // terminator.
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        // An ASSERT in a void helper leaves only the helper, but the failure is still recorded
        // against the test.
        ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // An empty result means the write succeeded. The second test writes later statuses
        // straight to runtime_/tkmv745x/following and expects them read, so it relies on this
        // being the same file.
        ASSERT_EQ(desktop::WriteFollowingStatus(desktop::FollowingStatusPath(socket), status), "");
    }
    std::string Following() {
        out.str("");
        EXPECT_EQ(cli::Run({"desktop"}, env), kExitOk);
        const std::string text = out.str();
        // The label is "following" padded to 15 characters, like the other summary rows, hence the
        // 15 below.
        const std::size_t at = text.find("following      ");
        // Returns the whole output when the row is missing, so a failing comparison shows what was
        // printed.
        if (at == std::string::npos) return text;
        // Takes the rest of the row after the label, up to but not including its newline.
        return text.substr(at + 15, text.find('\n', at) - at - 15);
    }
    std::string ListNote() {
        // Returns only stderr, where the note about following appears. The rule list itself goes
        // to stdout.
        err.str("");
        EXPECT_EQ(cli::Run({"desktop", "app", "list"}, env), kExitOk);
        return err.str();
    }

    std::filesystem::path runtime_;
    // Stays -1 until RunningProgram binds a socket.
    int fd_ = -1;

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DesktopFollowingTest, WhatTheDesktopAllowsWithoutARunningProgram) {
    struct Case {
        const char* session;
        const char* desktop;
        const char* start;  // of the following line
        bool noted;         // `app list` adds a note
    };
    // With no running program, the row describes what the session allows. "ubuntu:GNOME" and
    // "KDEish" are both refused, so "KDEish" is not taken as KDE. Only the refused desktops add a
    // note to `app list`.
    for (const Case& c : std::vector<Case>{
             {"x11", "KDE", "on X11, while the program runs", false},
             {"wayland", "KDE", "on KDE Plasma under Wayland, while the program runs (through its KWin script", false},
             {"wayland", "ubuntu:GNOME", "not on this desktop: under Wayland only KDE Plasma", true},
             {"wayland", "KDEish", "not on this desktop", true},
         }) {
        SCOPED_TRACE(std::string(c.session) + " " + c.desktop);
        ::setenv("XDG_SESSION_TYPE", c.session, 1);
        ::setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
        // rfind from position 0 can only match at the start, so this is a prefix check.
        EXPECT_EQ(Following().rfind(c.start, 0), 0u) << Following();
        EXPECT_EQ(ListNote().find("not on this desktop") != std::string::npos, c.noted) << err.str();
    }
}

TEST_F(DesktopFollowingTest, TheRunningProgramSaysWhetherKWinTookItsScript) {
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    const std::filesystem::path status = runtime_ / "tkmv745x" / "following";
    // Left by a program that crashed: no socket, so not taken.
    ASSERT_EQ(desktop::WriteFollowingStatus(status, "not followed: stale"), "");
    EXPECT_EQ(Following().find("stale"), std::string::npos);

    // Once the socket exists, the status is shown with its newline turned into a space and " (the
    // running program)" added.
    RunningProgram("not followed: loading the KWin script failed: KWin is not on the\nsession bus");
    EXPECT_EQ(Following(), "not followed: loading the KWin script failed: KWin is not on the "
                           "session bus (the running program)");
    EXPECT_NE(ListNote().find("KWin is not on the session bus"), std::string::npos) << err.str();

    ASSERT_EQ(desktop::WriteFollowingStatus(
                  status, "on KDE Plasma under Wayland, through the program's KWin script"),
              "");
    EXPECT_EQ(Following(),
              "on KDE Plasma under Wayland, through the program's KWin script (the running program)");
    // A status saying that following works adds no note to the list.
    EXPECT_EQ(ListNote(), "");

    // A status too long for the file is cut; one that grew larger later is not read.
    ASSERT_EQ(desktop::WriteFollowingStatus(status, std::string(5000, 'a')), "");
    // The 5000-byte status is cut to kMaxFollowingStatus bytes when written.
    EXPECT_EQ(std::filesystem::file_size(status), desktop::kMaxFollowingStatus);
    // Appending makes the file longer than that limit. The command then ignores it and falls back
    // to what the desktop allows, even though the socket is still bound.
    std::ofstream(status, std::ios::app) << "more";
    EXPECT_EQ(Following().rfind("on KDE Plasma under Wayland, while the program runs", 0), 0u);
}

}  // namespace
}  // namespace tkmv::cli
