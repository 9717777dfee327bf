// The fixture of the tkmvctl tests: runs the tool in-process on a virtual mouse of the test's
// own, with its output and error streams captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tkmvctl.h"
#include "device/device_fixture.h"
#include "device/virtual_mouse.h"
#include "image/profile_file.h"

namespace tkmv::cli {

// Reports from the open to the end of the first whole read: the open's two path tests, the
// device information, the identity block, the whole image.
constexpr std::size_t kConnectReports = 2 + 2 + 3 + 1 + 293;

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class TkmvctlTest : public ::testing::Test {
  protected:
    TkmvctlTest() {
        env.out = &out;
        env.err = &err;
        env.clock = &clock;
        env.virtualMouse = &mouse;
        env.stop = &stop;
        env.systemBackend = [] { return std::unique_ptr<HidBackend>(); };
        dir = std::filesystem::temp_directory_path() /
              ("tkmvctl-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // The history of the mouse goes into the test's folder, never the user's.
        if (const char* old = std::getenv("XDG_STATE_HOME")) oldState_ = old;
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    ~TkmvctlTest() override {
        oldState_ ? ::setenv("XDG_STATE_HOME", oldState_->c_str(), 1)
                  : ::unsetenv("XDG_STATE_HOME");
        std::filesystem::remove_all(dir);
    }

    // Runs tkmvctl --virtual ARGS.
    int Ctl(std::vector<std::string> args) {
        out.str("");
        err.str("");
        mouse.ClearReports();
        args.insert(args.begin(), "--virtual");
        return cli::Run(args, env);
    }
    // Reports after the connection's read.
    std::vector<std::string> WireAfterConnect() const {
        const auto reports = mouse.Reports();
        std::vector<std::string> out;
        for (std::size_t i = kConnectReports; i < reports.size(); ++i) {
            out.push_back(testing::Describe(reports[i]));
        }
        return out;
    }
    // The set-feature reports after the connection's read, without their "S ".
    std::vector<std::string> SetReportsAfterConnect() const {
        std::vector<std::string> sets;
        for (const std::string& r : WireAfterConnect()) {
            if (r.rfind("S ", 0) == 0) sets.push_back(r.substr(2));
        }
        return sets;
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }

    FakeClock clock;
    VirtualMouseFirmware mouse{clock, DefaultImageBytes()};
    std::atomic<bool> stop{false};
    std::ostringstream out, err;
    Environment env;
    std::filesystem::path dir;

  private:
    std::optional<std::string> oldState_;
};

// The same with the user's data and configuration folders in the test's folder (the macro
// library, the gun-key list) and no desktop for the pointer settings.
class TkmvctlHostTest : public TkmvctlTest {
  protected:
    ScopedEnv data_{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv desktop_{"TKMV_POINTER_DESKTOP", "none"};
};

}  // namespace tkmv::cli
