// Notices of the mouse's own CPI and profile changes, shown through a stand-in for the desktop's
// notification service.
#include <fstream>

#include "app/desktop_host.h"
#include "app/notices.h"
#include "app/ui/window_fixture.h"
#include "desktop/channel_message.h"
#include "image/image.h"

namespace tkmv::testing {
namespace {

// Checks the notices the desktop host shows when the simulated mouse changes its CPI level or
// profile with its own buttons. The fixture writes the settings file, builds the form and a
// DesktopHost whose requests get empty answers, and gives the host a FakeNoticeSink that records
// each notice with the id it replaces. The fake reports each id on a later event-loop pass, so the
// tests spin the loop until a notice lands.
class FakeNoticeSink : public NoticeSink {
  public:
    struct Shown {
        desktop::NoticeText text;
        // The id the host passes in; the first test expects 0 for its first notice.
        std::uint32_t replaces = 0;
    };
    void Show(const desktop::NoticeText& notice, std::uint32_t replaces,
              std::function<void(std::uint32_t)> shown) override {
        notices.push_back({notice, replaces});
        // The service answers later, as over the bus.
        const std::uint32_t id = 40 + static_cast<std::uint32_t>(notices.size());
        QTimer::singleShot(0, [shown, id] { shown(id); });
    }
    std::vector<Shown> notices;
};

class NoticesTest : public WindowTest {
  protected:
    void Start(const std::string& settings) {
        settings_ = dir_.filePath("desktop.toml").toStdString();
        // An empty argument writes no file at all, which is the absent-setting case of the second
        // test.
        if (!settings.empty()) std::ofstream(settings_) << settings;
        MakeForm();
        Arrive();
        host_ = std::make_unique<DesktopHost>(
            *form_, [](const desktop::Request&) { return desktop::Answer{}; });
        auto sink = std::make_unique<FakeNoticeSink>();
        sink_ = sink.get();
        host_->ShowNotices(std::move(sink), settings_);
    }
    void TearDown() override {
        // The host was built from *form_, so it is released before the base fixture tears the
        // window down.
        host_.reset();
        WindowTest::TearDown();
    }
    // What the mouse's CPI button does; the window hears it through the status listener.
    void PressCpi(std::uint8_t level) {
        const std::size_t before = sink_->notices.size();
        firmware_->PressCpiButton(0x01, level);
        // The wait's result is ignored: when the setting suppresses the notice, the wait runs out
        // after 1000 and the caller checks the count itself.
        SpinUntil([&] { return sink_->notices.size() > before; }, 1000);
    }

    std::string settings_;
    std::unique_ptr<DesktopHost> host_;
    FakeNoticeSink* sink_ = nullptr;
};

TEST_F(NoticesTest, TheMousesOwnButtonsShowTheNewStateEachNoticeReplacingTheLast) {
    Start("notices = true\n");
    const ConfigImage& image = form_->Image();
    const int count = CpiLevelCountOf(image.CPISteps());
    ASSERT_GE(count, 2);
    PressCpi(1);
    ASSERT_EQ(sink_->notices.size(), 1u);
    const std::string cpi = std::to_string(CpiValueOfIndex(image.CpiLevelIndex(2)));
    EXPECT_EQ(sink_->notices[0].text.summary,
              "CPI " + cpi + ", level 2 of " + std::to_string(count));
    EXPECT_EQ(sink_->notices[0].text.body,
              form_->Langs().LanguageText(form_->LangIndex(), "Str25" + std::to_string(image.Profile() + 1)));
    EXPECT_EQ(sink_->notices[0].text.colour, image.CpiColour(2));
    EXPECT_EQ(sink_->notices[0].replaces, 0u);

    firmware_->PressProfileButton(1);
    ASSERT_TRUE(SpinUntil([&] { return sink_->notices.size() == 2; }));
    EXPECT_EQ(sink_->notices[1].text.summary, form_->Langs().LanguageText(form_->LangIndex(), "Str252"));
    EXPECT_EQ(sink_->notices[1].text.body, "CPI " + cpi + ", level 2 of " + std::to_string(count));
    // 41 is the id the fake returned for the first notice (40 + 1), so the host must keep the id
    // from that earlier callback to pass it here.
    EXPECT_EQ(sink_->notices[1].replaces, 41u) << "in place of the first notice";
}

TEST_F(NoticesTest, TheSettingDecidesAndIsReadAtEachChange) {
    // Absent: on in the background only; the window is on the screen here.
    Start("");
    PressCpi(1);
    EXPECT_TRUE(sink_->notices.empty());
    // The file is rewritten between presses, so a notice appears only if the host reads the
    // setting again at each change.
    std::ofstream(settings_) << "notices = true\n";
    PressCpi(2);
    EXPECT_EQ(sink_->notices.size(), 1u);
    std::ofstream(settings_) << "notices = false\n";
    // Hidden, the window is in the background, yet an explicit false still suppresses the notice.
    form_->hide();
    PressCpi(1);
    EXPECT_EQ(sink_->notices.size(), 1u);
    std::ofstream(settings_) << "notices = 7\n";  // broken: the default, on in the background
    PressCpi(2);
    EXPECT_EQ(sink_->notices.size(), 2u);
}

}  // namespace
}  // namespace tkmv::testing
