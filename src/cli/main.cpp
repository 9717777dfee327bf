// tkmvctl: process entry. Everything else is in tkmvctl.cpp.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>

#include "cli/tkmvctl.h"
#include "desktop/command_channel.h"
#include "device/hidraw_backend.h"

namespace {

std::atomic<bool> gStop{false};
int gStopPipe[2] = {-1, -1};  // written by the handler, so that a waiting `watch` wakes

extern "C" void OnSignal(int) {
    gStop.store(true);
    if (gStopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(gStopPipe[1], &byte, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic<bool>::is_always_lock_free);
    if (pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) gStopPipe[0] = gStopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed output pipe is an error on the write, not the end of the process.
    signal(SIGPIPE, SIG_IGN);

    tkmv::cli::Environment env;
    env.out = &std::cout;
    env.err = &std::cerr;
    env.in = &std::cin;
    env.clock = &tkmv::SystemClock::Instance();
    env.systemBackend = [] { return std::make_unique<tkmv::HidrawBackend>(); };
    env.stop = &gStop;
    env.stopFd = gStopPipe[0];
    // While the program runs and holds the mouse, commands go to it.
    std::string why;
    env.channel = tkmv::desktop::DefaultSocketPath(&why);
    return tkmv::cli::Run(std::vector<std::string>(argv + 1, argv + argc), env);
}
