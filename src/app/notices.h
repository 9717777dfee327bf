// Desktop notices of the mouse's own changes: when its buttons change the CPI level or the
// profile (the status listener hears it), a notice shows the new state in the current language,
// in place of the previous one instead of stacking under it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "desktop/notice_text.h"
#include "image/transfer/device_session.h"

namespace tkmv {

// Where notices go: the desktop's notification service, or a test's stand-in.
class NoticeSink {
  public:
    virtual ~NoticeSink() = default;
    // Shows `notice` in place of the notice `replaces` (0: a new one). `shown` is called with the
    // id the service gave it once it answers (not at all when it shows nothing).
    virtual void Show(const desktop::NoticeText& notice, std::uint32_t replaces,
                      std::function<void(std::uint32_t id)> shown) = 0;
};

// org.freedesktop.Notifications on the session bus; the level's colour is the notice's
// picture. The call does not wait: a desktop without the service shows nothing.
std::unique_ptr<NoticeSink> MakeDesktopNoticeSink();

class MouseNotices : public SessionObserver {
  public:
    struct Sources {
        // Whether the window is on the screen (notices are on in the background by default).
        std::function<bool()> windowShown;
        // The language texts of the current language.
        desktop::NoticeTexts texts;
        // desktop.toml; read at each change, so that `tkmvctl desktop notices` counts at once.
        std::filesystem::path settings;
    };
    MouseNotices(DeviceSession& session, NoticeSink& sink, Sources sources);

    void CpiLevelChanged(std::uint8_t level) override;
    void ProfileChanged(int profile) override;

    // Notices shown so far.
    int Shown() const { return shown_; }

  private:
    void Notify(desktop::NoticeCause cause);

    DeviceSession& session_;
    NoticeSink& sink_;
    Sources sources_;
    ObserverRegistration registration_;
    // The id of the last notice, replaced by the next one; shared with the pending answer.
    std::shared_ptr<std::uint32_t> lastId_ = std::make_shared<std::uint32_t>(0);
    int shown_ = 0;
};

}  // namespace tkmv
