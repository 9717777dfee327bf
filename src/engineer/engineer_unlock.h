// The engineer-mode lock: one flag and one double-click counter for the program run. Every fifth
// double-click (the counter is shared by every place that asks for the access code) asks for the
// code; the short code only sets the flag, the full code also shows the engineer controls. A
// double-click while the flag is set locks again without asking.
#pragma once

#include <string_view>

namespace tkmv {

class EngineerUnlock {
  public:
    enum class Click {
        Ignored,  // not yet a fifth double-click: nothing happens
        AskCode,  // show the access-code dialog and pass its text to Enter
        Locked,   // the flag was set: it is cleared and the engineer controls are hidden
    };
    enum class Code {
        Wrong,  // nothing changes
        Flag,   // the short code: the flag is set, nothing is shown
        Full,   // the full code: the flag is set and the engineer controls are shown
    };

    // A double-click on one of the places that unlock.
    Click DoubleClick();
    // The text of a confirmed access-code dialog. `fullAccepted` is false where only the short
    // code counts (the full code then does nothing).
    Code Enter(std::string_view text, bool fullAccepted = true);

    bool FlagOn() const { return flag_; }
    // The engineer controls are shown (the full code was entered and not locked since).
    bool Shown() const { return shown_; }

  private:
    bool flag_ = false;
    bool shown_ = false;
    int count_ = 0;
};

}  // namespace tkmv
