// What the window says: the mouse looked for at once and the notice while there is none, the
// language buttons, texts a language lacks, the virtual-mouse badge.
#include <QAbstractButton>
#include <QLabel>

#include "app/no_mouse_notice.h"
#include "window_fixture.h"

namespace tkmv::testing {
namespace {

// The virtual mouse as a system shows a mouse this user may not open: listed, but every open
// is refused.
class RefusingBackend : public HidBackend {
  public:
    explicit RefusingBackend(HidBackend& inner) : inner_(inner) {}
    std::vector<HidInterfaceInfo> Enumerate() override { return inner_.Enumerate(); }
    int CountOpenable() override { return 0; }
    std::unique_ptr<HidHandle> Open(const std::string&, HidAccess) override { return nullptr; }

  private:
    HidBackend& inner_;
};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

bool NoticeShown(TForm1& f) {
    return f.Notice() && f.Notice()->isVisible();
}

TEST_F(WindowTest, TheWindowLooksForTheMouseAtOnceNotAtTheFirstPollTick) {
    struct Case {
        const char* name;
        bool plugged;
    };
    for (const Case& c : {Case{"plugged in", true}, Case{"not plugged in", false}}) {
        SCOPED_TRACE(c.name);
        c.plugged ? firmware_->Plug() : firmware_->Unplug();
        TForm1& f = MakeForm(/*pollTimer=*/true);
        // The poll's first tick is 3.5 s away; the first look comes right after the first paint.
        QElapsedTimer waited;
        waited.start();
        ASSERT_TRUE(SpinUntil([&] { return c.plugged ? !f.NoDeviceMark() : NoticeShown(f); },
                              3000));
        EXPECT_LT(waited.elapsed(), 3000);
        EXPECT_EQ(f.DevTimer().interval(), 3500);
        EXPECT_TRUE(f.DevTimer().isActive());
        EXPECT_EQ(NoticeShown(f), !c.plugged);
        form_.reset();
    }
}

TEST_F(WindowTest, WithoutAMouseANoticeSaysWhyOverTheDefaultsUntilItArrives) {
    RefusingBackend refusing(*backend_);
    struct Case {
        const char* name;
        bool refuseOpen;    // the mouse is listed but may not be opened
        const char* title;  // language 1 key of the notice's title ("" none)
        const char* body;
    };
    for (const Case& c : {Case{"not plugged in", false, "Str852", "Str853"},
                          Case{"no access", true, "Str854", "Str855"}}) {
        SCOPED_TRACE(c.name);
        formBackend_ = c.refuseOpen ? static_cast<HidBackend*>(&refusing) : nullptr;
        c.refuseOpen ? firmware_->Plug() : firmware_->Unplug();
        TForm1& f = MakeForm();
        EXPECT_FALSE(NoticeShown(f));  // not before the window has looked
        f.DevTimerTimer();
        ASSERT_TRUE(NoticeShown(f));
        for (int lang = 1; lang <= 3; ++lang) {
            f.Btn_Lang_0Click(lang);
            EXPECT_TRUE(NoticeShown(f)) << lang;
            EXPECT_EQ(f.Notice()->Title(), Q(f.Langs().LanguageText(lang, c.title))) << lang;
            EXPECT_EQ(f.Notice()->Body(), Q(f.Langs().LanguageText(lang, c.body))) << lang;
            EXPECT_FALSE(f.Notice()->Title().isEmpty());
        }
        f.Btn_Lang_0Click(1);
        EXPECT_EQ(f.Notice()->Body().contains("udev"), c.refuseOpen);
        // The notice sits inside the window, leaves the key labels and takes no clicks.
        EXPECT_TRUE(f.rect().contains(f.Notice()->geometry()));
        EXPECT_TRUE(f.Notice()->testAttribute(Qt::WA_TransparentForMouseEvents));
        for (int k = 1; k <= 12; ++k) {
            QWidget* key = W(QStringLiteral("Key%1").arg(k).toLatin1());
            ASSERT_NE(key, nullptr);
            EXPECT_FALSE(QRect(key->mapTo(&f, QPoint()), key->size())
                             .intersects(f.Notice()->geometry()))
                << k;
        }
        // The defaults stay shown beneath it.
        EXPECT_TRUE(f.NoDeviceMark());
        EXPECT_EQ(W<QLabel>("Key1")->text(), "Left Key");
        EXPECT_TRUE(f.MessagesShown().isEmpty());
        form_.reset();
    }
    // The notice goes when the mouse arrives, and comes back when it is unplugged.
    formBackend_ = nullptr;
    firmware_->Unplug();
    TForm1& f = MakeForm();
    f.DevTimerTimer();
    EXPECT_TRUE(NoticeShown(f));
    firmware_->Plug();
    f.DevTimerTimer();
    EXPECT_FALSE(f.NoDeviceMark());
    EXPECT_FALSE(NoticeShown(f));
    firmware_->Unplug();
    f.DevTimerTimer();
    EXPECT_TRUE(NoticeShown(f));
}

// Each language button names the language it selects, in that language, whatever the current
// language is; and its click selects it.
TEST_F(WindowTest, EachLanguageButtonNamesAndSelectsItsLanguage) {
    TForm1& f = MakeForm();
    Arrive();
    const QString names[] = {"English", QString::fromUtf8("繁體中文"), "English (brief)"};
    for (int current = 1; current <= 3; ++current) {
        for (int button = 1; button <= 3; ++button) {
            f.Btn_Lang_0Click(current);
            auto* label = W<QLabel>(QStringLiteral("Btn_Lang%1_1").arg(button).toLatin1());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), names[button - 1]) << current << " " << button;
            Click(label);
            EXPECT_EQ(f.LangIndex(), button) << current << " " << button;
            // The button now marked is the one clicked.
            EXPECT_EQ(f.Langs().LanguageText("Str011"), "English");
        }
    }
    // The fonts that say a language: the second language's own text is shown in its own script.
    EXPECT_EQ(f.Langs().LanguageText(1, "Str012"), names[1].toStdString());
}

// No caption of a button or option is blank in any language on any page: a key a language
// lacks shows the first language's text.
TEST_F(WindowTest, NoButtonOrOptionIsBlankInAnyLanguage) {
    TForm1& f = MakeForm();
    Arrive();
    // The page buttons' families: one copy of each on every page.
    const char* pages[] = {"Btn_Main_", "Btn_Adv_", "Btn_Breath_", "Btn_Macro_", "Btn_Update_"};
    for (int lang = 1; lang <= 3; ++lang) {
        f.Btn_Lang_0Click(lang);
        for (const char* page : pages) {
            for (int n = 1; n <= 5; ++n) {
                QWidget* copy = W((QString::fromLatin1(page) + QString::number(n)).toLatin1());
                if (copy && copy->isVisible()) {
                    Click(copy);
                    break;
                }
            }
            for (SkinLabel* label : f.findChildren<SkinLabel*>()) {
                const QString name = label->objectName();
                if (!label->isVisible()) continue;
                if (!name.startsWith("Btn_") && !name.startsWith("IB_")) continue;
                // Buttons that are pictures: the close cross and the web link.
                if (name.startsWith("Btn_Exit1_") || name.startsWith("Btn_Web")) continue;
                EXPECT_FALSE(label->text().trimmed().isEmpty())
                    << "language " << lang << ", " << page << ": " << name.toStdString();
            }
        }
    }
}

TEST_F(WindowTest, TheVirtualMouseBadgeTakesTheSkinsColoursAndTheLanguage) {
    TForm1& f = MakeForm();
    auto* badge = qobject_cast<QLabel*>(f.Badge());
    ASSERT_NE(badge, nullptr);
    const struct {
        int lang;
        const char* accent;  // the skin's accent ("Color_D_Selected")
    } cases[] = {{1, "#1ec8ff"}, {2, "#b26bff"}, {3, "#ff8a1e"}};
    for (const auto& c : cases) {
        f.Btn_Lang_0Click(c.lang);
        EXPECT_EQ(badge->text(), Q(f.Langs().LanguageText(c.lang, "Str850"))) << c.lang;
        EXPECT_EQ(badge->toolTip(), Q(f.Langs().LanguageText(c.lang, "Str851"))) << c.lang;
        EXPECT_TRUE(badge->styleSheet().contains(QStringLiteral("background: %1").arg(c.accent)))
            << c.lang << " " << badge->styleSheet().toStdString();
        EXPECT_TRUE(f.rect().contains(badge->geometry()));
    }
    EXPECT_EQ(badge->text(), QString::fromUtf8("VIRTUAL MOUSE"));
    f.Btn_Lang_0Click(2);
    EXPECT_EQ(badge->text(), QString::fromUtf8("虛擬滑鼠"));
}

}  // namespace
}  // namespace tkmv::testing
