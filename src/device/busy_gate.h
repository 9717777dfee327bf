#pragma once

#include <functional>
#include <utility>

namespace tkmv {

// The one busy gate of a connection (BusyReading): set while the image is being read or
// replaced and shown, so that settings edits change and send nothing meanwhile. Every part that
// sets or asks it (the link's restart, the transfers, the session, the window through the
// session) uses this one object; whoever shows it is told of each change.
class BusyGate {
  public:
    bool Busy() const { return busy_; }
    void Set(bool busy) {
        if (busy == busy_) return;
        busy_ = busy;
        if (onChange_) onChange_(busy_);
    }
    // The one listener of the gate (the session, which tells its observers).
    void OnChange(std::function<void(bool)> onChange) { onChange_ = std::move(onChange); }

    // Sets the gate for its lifetime and clears it at its end, whatever was set inside.
    class Hold {
      public:
        explicit Hold(BusyGate& gate) : gate_(gate) { gate_.Set(true); }
        ~Hold() { gate_.Set(false); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        BusyGate& gate_;
    };

  private:
    bool busy_ = false;
    std::function<void(bool)> onChange_;
};

}  // namespace tkmv
