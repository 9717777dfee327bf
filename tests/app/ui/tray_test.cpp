// The tray icon's menu: it shows the mouse's profile and CPI level and switches them with the
// window's own writes, and keeps the desktop settings.
#include <QAction>
#include <QMenu>
#include <fstream>

#include "app/desktop_host.h"
#include "app/tray.h"
#include "app/ui/window_fixture.h"
#include "desktop/desktop_settings.h"
#include "image/image.h"

namespace tkmv::testing {
namespace {

// Drives the tray through a DesktopHost built on the fixture's window and virtual mouse; Start
// must run first, because Action and TearDown both go through host_.
class TrayTest : public WindowTest {
  protected:
    // Builds the window and ticks the poll so the mouse is found and read, then starts the tray
    // with a settings file in the test's own temporary folder; every desktop request gets a
    // default Answer.
    Tray& Start() {
        settings_ = dir_.filePath("desktop.toml").toStdString();
        MakeForm();
        Arrive();
        host_ = std::make_unique<DesktopHost>(
            *form_, [](const desktop::Request&) { return desktop::Answer{}; });
        host_->StartTray(true, settings_);  // no tray on the offscreen platform: the menu alone
        return *host_->TrayIcon();
    }
    // The host goes before the fixture resets form_, so the host, which was given *form_, never
    // outlives the window.
    void TearDown() override {
        host_.reset();
        WindowTest::TearDown();
    }
    // Emits aboutToShow first, as a user opening the menu would, which is when the entries take up
    // changed state; returns nullptr when no entry carries that object name.
    QAction* Action(const char* name) {
        QMenu* menu = host_->TrayIcon()->Menu();
        menu->aboutToShow();
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->objectName() == QLatin1String(name)) return a;
        return nullptr;
    }
    // Reads the virtual firmware's working image directly, so a check sees what reached the mouse
    // rather than what the window shows.
    std::uint8_t MouseByte(std::size_t offset) const { return firmware_->Working()[offset]; }

    std::string settings_;
    std::unique_ptr<DesktopHost> host_;
};

TEST_F(TrayTest, TheMenuSwitchesProfileAndLevelAsTheWindowDoes) {
    Tray& tray = Start();
    const ConfigImage& image = form_->Image();
    // At least three levels are needed for TrayLevel3 to exist.
    ASSERT_GE(CpiLevelCountOf(image.CPISteps()), 3);
    ASSERT_NE(Action("TrayProfile1"), nullptr);
    EXPECT_TRUE(Action("TrayProfile1")->isChecked());

    // Only the writes recorded after this trace length count toward the profile switch.
    const std::size_t before = Trace().size();
    Action("TrayProfile2")->trigger();
    EXPECT_EQ(form_->CurrentProfile(), 2);
    // The low four bits hold the profile counted from zero, so profile 2 reads 1.
    EXPECT_EQ(MouseByte(164) & 0x0F, 1) << "the mouse is in profile 2";
    EXPECT_EQ(SetFeatures(Trace(), before).size(), 5u) << "the profile switch's five writes";
    EXPECT_TRUE(Action("TrayProfile2")->isChecked());

    ASSERT_NE(Action("TrayLevel3"), nullptr);
    Action("TrayLevel3")->trigger();
    // Counted from zero as well: level 3 reads 2.
    EXPECT_EQ(MouseByte(166), 2) << "level 3 is the mouse's current level";
    EXPECT_TRUE(Action("TrayLevel3")->isChecked());
    const QString state = tray.StateText();
    EXPECT_TRUE(state.startsWith(QString::fromStdString(
        form_->Langs().LanguageText(form_->LangIndex(), "Str252"))))
        << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral(", level 3 of "))) << state.toStdString();
}

TEST_F(TrayTest, TheMenuKeepsTheNoticesAndTheBackgroundStartInTheSettings) {
    Start();
    EXPECT_TRUE(Action("TrayNotices")->isChecked()) << "on in the background by default";
    EXPECT_FALSE(Action("TrayBackground")->isChecked());
    Action("TrayNotices")->trigger();
    Action("TrayBackground")->trigger();
    // Reading the file back right after the triggers shows each toggle is written at once; notices
    // is optional and now holds false.
    const desktop::DesktopSettings s = desktop::ReadDesktopSettings(settings_).settings;
    EXPECT_EQ(s.notices, std::optional<bool>(false));
    EXPECT_TRUE(s.backgroundStart);
    // What tkmvctl changed shows the next time the menu opens.
    std::ofstream(settings_) << "notices = true\nbackground_start = false\n";
    // Action's aboutToShow picks up the file written above, so both checks flip back.
    EXPECT_TRUE(Action("TrayNotices")->isChecked());
    EXPECT_FALSE(Action("TrayBackground")->isChecked());
}

// The menu speaks the window's language and takes another one at once, while it exists and
// without being opened again; no entry is left in English in the second language.
TEST_F(TrayTest, TheMenuSpeaksTheWindowsLanguageAndFollowsASwitch) {
    Tray& tray = Start();
    QMenu* menu = tray.Menu();
    menu->aboutToShow();
    // Tries actions first, then a submenu of that name by its title; "(missing)" makes an absent
    // entry fail with a readable value.
    const auto entry = [&](const char* name) -> QString {
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->objectName() == QLatin1String(name)) return a->text();
        if (auto* levels = menu->findChild<QMenu*>(name)) return levels->title();
        return QStringLiteral("(missing)");
    };
    // Pairs each entry's object name with its language key; the three profiles use Str251 to
    // Str253.
    const struct {
        const char* entry;
        const char* key;
    } entries[] = {{"TrayOpen", "TrayOpen"},       {"TrayProfile1", "Str251"},
                   {"TrayProfile2", "Str252"},     {"TrayProfile3", "Str253"},
                   {"TrayLevels", "TrayLevels"},   {"TrayNotices", "DeskNotices"},
                   {"TrayBackground", "DeskBackground"}, {"TrayQuit", "TrayQuit"}};
    const Languages& langs = form_->Langs();
    // Going 2, 3, 1 and back to 2 means a menu that kept its first texts, or followed only one
    // switch, fails.
    for (int lang : {2, 3, 1, 2}) {
        form_->Btn_Lang_0Click(lang);
        for (const auto& e : entries) {
            const QString shown = entry(e.entry);
            EXPECT_EQ(shown.toStdString(), langs.LanguageText(lang, e.key)) << lang << " " << e.entry;
            // In language 2 each entry must differ from its language 1 text, so an entry that
            // ignored the switch is caught.
            if (lang == 2) {
                EXPECT_NE(shown.toStdString(), langs.LanguageText(1, e.key)) << e.entry;
            }
        }
        // The level entry fills the TrayLevel pattern with the level number and that level's CPI
        // value.
        const int cpi = CpiValueOfIndex(form_->Image().CpiLevelIndex(1));
        EXPECT_EQ(entry("TrayLevel1"),
                  QString::fromStdString(langs.LanguageText(lang, "TrayLevel"))
                      .arg(QString::number(1), QString::number(cpi)))
            << lang;
        // Str251 is profile 1's text: this test never switches profile, so the state keeps naming
        // profile 1 in each language.
        EXPECT_TRUE(tray.StateText().startsWith(
            QString::fromStdString(langs.LanguageText(lang, "Str251"))))
            << lang << " " << tray.StateText().toStdString();
    }
}

}  // namespace
}  // namespace tkmv::testing
