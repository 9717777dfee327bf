// A desktop in memory for the pointer settings: it holds a reading, says which settings it has,
// and records every write in the order asked.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/host/pointer_settings.h"

namespace tkmv::testing {

class FakePointerBackend : public host::PointerBackend {
  public:
    struct State {
        host::Reading held;
        std::map<host::PointerSetting, bool> has{{host::PointerSetting::Speed, true},
                                                 {host::PointerSetting::Acceleration, true},
                                                 {host::PointerSetting::DoubleClick, true},
                                                 {host::PointerSetting::WheelLines, true}};
        std::vector<std::string> writes;
    };

    // The state lives outside the backend so that a test can look at it after handing the
    // backend over.
    explicit FakePointerBackend(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::string Name() const override { return "fake"; }
    host::Support Supports(host::PointerSetting s) const override {
        const auto it = state_->has.find(s);
        if (it != state_->has.end() && it->second) return {true, {}};
        return {false, "no such setting"};
    }
    host::Reading Read() override { return state_->held; }
    bool WriteSpeed(double v) override {
        state_->held.speed = v;
        return Log("speed " + std::to_string(v));
    }
    bool WriteAcceleration(bool on) override {
        state_->held.acceleration = on;
        return Log(on ? "accel on" : "accel off");
    }
    bool WriteDoubleClick(int ms) override {
        state_->held.doubleClickMs = ms;
        return Log("double-click " + std::to_string(ms));
    }
    bool WriteWheelLines(int n) override {
        state_->held.wheelLines = n;
        return Log("lines " + std::to_string(n));
    }

  private:
    bool Log(std::string w) {
        state_->writes.push_back(std::move(w));
        return true;
    }
    std::shared_ptr<State> state_;
};

}  // namespace tkmv::testing
