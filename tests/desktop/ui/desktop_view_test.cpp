// The Desktop dialog of the support page: it opens from its button, its switches and rules are
// saved at once, "add the application in front" takes the follower's last application, and a
// broken rules file is replaced only when the user agrees.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/app_follower.h"
#include "app/desktop_host.h"
#include "app/notices.h"
#include "app/ui/window_fixture.h"
#include "desktop/app_rules.h"
#include "desktop/desktop_settings.h"
#include "desktop/ui/desktop_view.h"
#include "support/file_text.h"

namespace tkmv::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace fs = std::filesystem;


template <typename T = QWidget>
T* In(QWidget* dialog, const char* name) {
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

class DesktopViewTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        qputenv("XDG_CONFIG_HOME", QDir(dir_.path()).filePath("config").toLocal8Bit());
    }
    void TearDown() override {
        host_.reset();
        WindowTest::TearDown();
    }

    // The window with the program's desktop side (its follower gets no X11 offscreen: the test
    // tells it the application in front itself).
    TForm1& Start() {
        TForm1& f = MakeForm();
        QObject::connect(&f, &TForm1::modalShown, &f, [this](QWidget* dialog) {
            if (steps_.empty() || !dialog->objectName().startsWith(QLatin1String("dlgDesktop")))
                return;
            auto step = std::move(steps_.front());
            steps_.pop_front();
            QPointer<QWidget> d(dialog);
            QTimer::singleShot(0, dialog, [d, step] {
                if (d) step(d);
            });
        });
        Arrive();
        host_ = std::make_unique<DesktopHost>(
            f, [](const desktop::Request&) { return desktop::Answer{}; });
        why_ = host_->FollowApplications(desktop::AppRulesPath());
        return f;
    }

    // Opens the dialog from the support page; `steps` act on it and on the dialogs it opens, in
    // turn (the last one closes it).
    void Open(std::deque<std::function<void(QWidget*)>> steps) {
        steps_ = std::move(steps);
        form_->Btn_Update_0Click();
        ASSERT_TRUE(Visible("Btn_Desktop"));
        Click(W("Btn_Desktop"));
        EXPECT_TRUE(steps_.empty()) << "the dialog did not open as often as expected";
    }

    static void Close(QWidget* d) { In<QPushButton>(d, "Btn_DesktopClose")->click(); }

    // With TKMV_DIALOG_SHOTS set (run under Xvfb), a picture of the screen into that folder.
    static void Shot(const QString& file) {
        const QString folder = qEnvironmentVariable("TKMV_DIALOG_SHOTS");
        if (folder.isEmpty()) return;
        SpinUntil([] { return false; }, 300);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(file)));
    }

    std::unique_ptr<DesktopHost> host_;
    std::string why_;
    std::deque<std::function<void(QWidget*)>> steps_;
};

TEST_F(DesktopViewTest, TheSwitchesAndTheRulesAreSavedAtOnce) {
    Start();
    fs::create_directories(desktop::AppRulesPath().parent_path());
    std::ofstream(desktop::AppRulesPath()) << "[applications]\nfirefox = 2\ngimp = 3\n";
    const fs::path rules = desktop::AppRulesPath();
    const fs::path settings = desktop::DesktopSettingsPath();
    Open({[&](QWidget* d) {
        // Every control has a name for the screen reader.
        std::vector<std::string> nameless;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(d)) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (!a || a->text(QAccessible::Name).isEmpty())
                nameless.push_back(w->objectName().toStdString());
        }
        EXPECT_THAT(nameless, IsEmpty());
        // Offscreen there is no X11: the line says why, in the follower's words.
        EXPECT_THAT(In<QLabel>(d, "lbl_DesktopFollowing")->text().toStdString(), HasSubstr(why_));
        EXPECT_EQ(In<QTableWidget>(d, "tbl_DesktopRules")->rowCount(), 2);

        auto* notices = In<QCheckBox>(d, "chk_DesktopNotices");
        EXPECT_TRUE(notices->isChecked()) << "the default in the background";
        notices->click();
        EXPECT_EQ(desktop::ReadDesktopSettings(settings).settings.notices, false);
        In<QCheckBox>(d, "chk_DesktopBackground")->click();
        EXPECT_TRUE(desktop::ReadDesktopSettings(settings).settings.backgroundStart);

        // gimp's row: profile 1; then firefox's rule removed.
        In<QComboBox>(d, "cmb_DesktopRuleProfile_1")->setCurrentIndex(0);
        ASSERT_TRUE(SpinUntil([&] { return desktop::ReadAppRules(rules).rules.Find("gimp")->profile == 1; }));
        In<QPushButton>(d, "Btn_DesktopRuleRemove_0")->click();
        ASSERT_TRUE(SpinUntil([&] { return !desktop::ReadAppRules(rules).rules.Find("firefox"); }));
        In<QComboBox>(d, "cmb_DesktopNoMatch")->setCurrentIndex(3);
        EXPECT_EQ(desktop::ReadAppRules(rules).rules.noMatch, 3);

        // A typed application with the profile chosen beside it.
        In<QLineEdit>(d, "edt_DesktopAppId")->setText(QStringLiteral(" steam_app_570 "));
        In<QComboBox>(d, "cmb_DesktopAddProfile")->setCurrentIndex(1);
        In<QPushButton>(d, "Btn_DesktopAdd")->click();
        EXPECT_EQ(In<QLineEdit>(d, "edt_DesktopAppId")->text(), QString());
        EXPECT_THAT(In<QLabel>(d, "lbl_DesktopStatus")->text().toStdString(),
                    HasSubstr(rules.string()));
        Close(d);
    }});
    const desktop::AppRules saved = desktop::ReadAppRules(rules).rules;
    ASSERT_EQ(saved.rules.size(), 2u);
    EXPECT_EQ(saved.Find("gimp")->profile, 1);
    EXPECT_EQ(saved.Find("steam_app_570")->profile, 2);
}

TEST_F(DesktopViewTest, AddTheApplicationInFrontTakesTheLastOneThatWasNotThisProgram) {
    TForm1& f = Start();
    Open({[](QWidget* d) {
        EXPECT_FALSE(In<QPushButton>(d, "Btn_DesktopAddFront")->isEnabled())
            << "nothing was in front yet";
        Close(d);
    }});
    AppFollower& follower = *host_->Follower();
    follower.ActiveChanged({"Firefox", "Navigator"});
    follower.ActiveChanged({});  // no window in front
    follower.ActiveChanged({QCoreApplication::applicationName().toStdString()});  // this window
    EXPECT_EQ(follower.LastOtherApplication(), (std::vector<std::string>{"Firefox", "Navigator"}));
    Open({[&](QWidget* d) {
        auto* add = In<QPushButton>(d, "Btn_DesktopAddFront");
        EXPECT_THAT(add->text().toStdString(), HasSubstr("Firefox"));
        EXPECT_EQ(In<QComboBox>(d, "cmb_DesktopAddProfile")->currentIndex(),
                  f.CurrentProfile() - 1);
        In<QComboBox>(d, "cmb_DesktopAddProfile")->setCurrentIndex(2);
        add->click();
        Shot(QStringLiteral("desktop-dialog.png"));
        Close(d);
    }});
    const desktop::AppRules saved = desktop::ReadAppRules(desktop::AppRulesPath()).rules;
    ASSERT_EQ(saved.rules.size(), 1u);
    EXPECT_EQ(saved.rules[0].app, "Firefox");
    EXPECT_EQ(saved.rules[0].profile, 3);
}

TEST_F(DesktopViewTest, ABrokenRulesFileIsShownAndReplacedOnlyWhenTheUserAgrees) {
    Start();
    const fs::path rules = desktop::AppRulesPath();
    fs::create_directories(rules.parent_path());
    const std::string garbage = "[applications\nfirefox = 2\n";
    std::ofstream(rules) << garbage;
    fs::path aside = rules;
    aside += ".broken";
    const auto add = [](QWidget* d) {
        In<QLineEdit>(d, "edt_DesktopAppId")->setText(QStringLiteral("gimp"));
        In<QPushButton>(d, "Btn_DesktopAdd")->click();
    };
    Open({[&](QWidget* d) {
              EXPECT_THAT(In<QLabel>(d, "lbl_DesktopProblems")->text().toStdString(),
                          HasSubstr("not a TOML file"));
              add(d);  // asks first
              EXPECT_EQ(FileText(rules), garbage) << "refused: the file stays as it is";
              EXPECT_FALSE(fs::exists(aside));
              add(d);  // asks again
              EXPECT_THAT(In<QLabel>(d, "lbl_DesktopStatus")->text().toStdString(),
                          HasSubstr(aside.string()));
              EXPECT_TRUE(In<QLabel>(d, "lbl_DesktopProblems")->text().isEmpty());
              Close(d);
          },
          [](QWidget* ask) {
              EXPECT_THAT(In<QLabel>(ask, "lbl_DesktopReplace")->text().toStdString(),
                          HasSubstr(".broken"));
              In<QPushButton>(ask, "Btn_DesktopReplaceCancel")->click();
          },
          [](QWidget* ask) { In<QPushButton>(ask, "Btn_DesktopReplace")->click(); }});
    EXPECT_EQ(FileText(aside), garbage);
    EXPECT_EQ(desktop::ReadAppRules(rules).rules.Find("gimp")->profile, 1);
}

// Counts the notices; while pictures are taken (TKMV_DIALOG_SHOTS, under Xvfb with a
// notification daemon on a private session bus) they also go to the desktop's service.
class CountingSink : public NoticeSink {
  public:
    CountingSink() {
        if (!qEnvironmentVariableIsEmpty("TKMV_DIALOG_SHOTS")) desktop_ = MakeDesktopNoticeSink();
    }
    void Show(const desktop::NoticeText& notice, std::uint32_t replaces,
              std::function<void(std::uint32_t)> shown) override {
        ++count;
        if (desktop_) {
            desktop_->Show(notice, replaces, [this, shown](std::uint32_t id) {
                answered = true;
                shown(id);
            });
        }
    }
    int count = 0;
    bool answered = false;

  private:
    std::unique_ptr<NoticeSink> desktop_;
};

// The dialog's notices switch decides the next notice of the mouse's own CPI button.
TEST_F(DesktopViewTest, TheNoticesSwitchDecidesTheMousesNextNotice) {
    Start();
    auto owned = std::make_unique<CountingSink>();
    CountingSink& sink = *owned;
    host_->ShowNotices(std::move(owned), desktop::DesktopSettingsPath());
    const auto press = [&](std::uint8_t level) {
        const int before = sink.count;
        firmware_->PressCpiButton(0x01, level);
        SpinUntil([&] { return sink.count > before; }, 1000);
    };
    const auto flip = [](QWidget* d) {
        In<QCheckBox>(d, "chk_DesktopNotices")->click();
        Close(d);
    };
    press(1);
    EXPECT_EQ(sink.count, 0) << "no setting: off while the window shows";
    // The switch shows the background default (on): off, then on again.
    Open({flip});
    Open({flip});
    EXPECT_EQ(desktop::ReadDesktopSettings(desktop::DesktopSettingsPath()).settings.notices, true);
    press(2);
    EXPECT_EQ(sink.count, 1);
    if (!qEnvironmentVariableIsEmpty("TKMV_DIALOG_SHOTS")) {
        SpinUntil([&] { return sink.answered; }, 2000);
        Shot(QStringLiteral("notice.png"));
    }
    Open({flip});
    press(1);
    EXPECT_EQ(sink.count, 1);
}

// The button's caption and name come from the language table.
TEST_F(DesktopViewTest, TheButtonFollowsTheLanguage) {
    TForm1& f = MakeForm();
    auto* button = W<SkinLabel>("Btn_Desktop");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Desktop"));
    f.Btn_Lang_0Click(2);
    EXPECT_EQ(button->text(), QStringLiteral("桌面"));
    EXPECT_EQ(button->accessibleName().toStdString(), f.Text("DeskButtonName").toStdString());
}

}  // namespace
}  // namespace tkmv::testing
