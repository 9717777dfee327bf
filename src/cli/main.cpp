// tkmvctl: process entry. Everything else is in tkmvctl.cpp.

#include <signal.h>

#include <atomic>
#include <iostream>

#include "cli/tkmvctl.h"
#include "device/hidraw_backend.h"

namespace {

std::atomic<bool> gStop{false};

extern "C" void OnSignal(int) {
    gStop.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic<bool>::is_always_lock_free);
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
    return tkmv::cli::Run(std::vector<std::string>(argv + 1, argv + argc), env);
}
