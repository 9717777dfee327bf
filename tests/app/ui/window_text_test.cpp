// What the window says: the mouse looked for at once and the notice while there is none, the
// language buttons, texts a language lacks, the virtual-mouse badge.
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include "history/history_store.h"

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
            // Inside the window, clear of the key labels and the combination options (each
            // skin places them its own way).
            EXPECT_TRUE(f.rect().contains(f.Notice()->geometry()));
            QStringList covered;
            for (QWidget* w : f.findChildren<QWidget*>()) {
                const QString name = w->objectName();
                if (!w->isVisible() || !QRegularExpression("^(Key\\d+|IB_ComboKey\\d)$")
                                            .match(name)
                                            .hasMatch()) {
                    continue;
                }
                if (QRect(w->mapTo(&f, QPoint()), w->size()).intersects(f.Notice()->geometry()))
                    covered << name;
            }
            EXPECT_TRUE(covered.isEmpty()) << lang << ": " << covered.join(' ').toStdString();
        }
        f.Btn_Lang_0Click(1);
        EXPECT_EQ(f.Notice()->Body().contains("udev"), c.refuseOpen);
        EXPECT_TRUE(f.Notice()->testAttribute(Qt::WA_TransparentForMouseEvents));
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
        // Captions the program adds to the design speak the language too.
        EXPECT_EQ(W<QLabel>("Btn_History")->text(),
                  QString::fromStdString(f.Langs().LanguageText(lang, "HistButton")));
    }
    EXPECT_EQ(W<QLabel>("Btn_History")->text(), QString::fromUtf8("History"));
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

// What the save and load dialogs offer, where they start, and what a save says.
TEST_F(WindowTest, TheProfileDialogsStartInTheDocumentsAndOfferBothForms) {
    TForm1& f = MakeForm();
    Arrive();
    QStringList folders;
    std::vector<QStringList> filters;
    QObject::connect(&f, &TForm1::modalShown, &f, [&](QWidget* dialog) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        if (!fd) return;
        folders << fd->directory().absolutePath();
        filters.push_back(fd->nameFilters());
    });
    fileAnswers_ = {QString(), QString()};
    Click(W("Btn_Save_1"));
    Click(W("Btn_Load_1"));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir(documents).exists()) documents = QDir::homePath();
    EXPECT_EQ(folders, QStringList({QDir(documents).absolutePath(), QDir(documents).absolutePath()}));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], QStringList({"Mouse profile (*.bin)", "Mouse profile as text (*.toml)"}));
    EXPECT_EQ(filters[1], QStringList({"All mouse profiles (*.bin *.toml)", "Mouse profile (*.bin)",
                                       "Mouse profile as text (*.toml)"}));
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

// Save Profile and Load Profile in the text form: the form follows the name (or, for a bare
// name, the filter chosen); a saved file is confirmed with its path; a document is checked whole
// before anything is sent, and then loaded as a binary profile is.
TEST_F(WindowTest, TextProfilesGoThroughTheWindowsSaveAndLoad) {
    TForm1& f = MakeForm();
    Arrive();
    bool chooseText = false;
    QObject::connect(&f, &TForm1::modalShown, &f, [&](QWidget* dialog) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        if (fd && chooseText) fd->selectNameFilter("Mouse profile as text (*.toml)");
    });
    const struct {
        const char* chosen;
        bool textFilter;
        const char* saved;
        bool text;
    } saves[] = {
        {"a.toml", false, "a.toml", true},
        {"b", true, "b.toml", true},
        {"c", false, "c.bin", false},
        {"d.bin", true, "d.bin", false},
    };
    for (const auto& s : saves) {
        chooseText = s.textFilter;
        fileAnswers_ = {dir_.filePath(s.chosen)};
        const int before = f.MessagesShown().size();
        Click(W("Btn_Save_1"));
        const QString saved = dir_.filePath(s.saved);
        ASSERT_TRUE(QFile::exists(saved)) << s.chosen;
        ASSERT_EQ(f.MessagesShown().size(), before + 1) << s.chosen;
        EXPECT_EQ(f.MessagesShown().last(), "Profile saved to\n" + saved);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.startsWith("format = 1") || bytes.contains("\nformat = 1"), s.text)
            << s.chosen;
        if (!s.text) {
            EXPECT_EQ(bytes.size(), 2048);
        }
    }
    chooseText = false;

    // The document, edited: 500 Hz instead of 1000.
    QFile exported(dir_.filePath("a.toml"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray document = exported.readAll();
    exported.close();
    ASSERT_TRUE(document.contains("report_rate = 1000"));
    const auto write = [this](const char* name, QByteArray text) {
        QFile out(dir_.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return out.fileName();
    };
    // Refused, nothing sent: a value out of range, an unknown key, no TOML at all.
    const struct {
        const char* name;
        QByteArray text;
        const char* says;
    } bad[] = {
        {"range.toml", QByteArray(document).replace("report_rate = 1000", "report_rate = 1001"),
         "rate.report_rate"},
        {"unknown.toml", document + "\n[colour]\nhue = 3\n", "colour"},
        {"binary.toml", QByteArray(300, '\x01'), "line"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        fileAnswers_ = {write(b.name, b.text)};
        const std::size_t trace = Trace().size();
        const std::size_t snapshots = HistoryStore().List().entries.size();
        const int before = f.MessagesShown().size();
        Click(W("Btn_Load_1"));
        EXPECT_TRUE(SetFeatures(Trace(), trace).empty());
        EXPECT_EQ(HistoryStore().List().entries.size(), snapshots);
        ASSERT_EQ(f.MessagesShown().size(), before + 1);
        const QString message = f.MessagesShown().last();
        EXPECT_TRUE(message.startsWith(
            "The profile was not loaded; nothing was sent to the mouse:\n" + QString(b.name)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(b.says)) << message.toStdString();
        EXPECT_FALSE(f.BusyReading());
        EXPECT_TRUE(W<QRadioButton>("rb_Rep4")->isChecked());
    }
    const QStringList lines = f.MessagesShown().at(f.MessagesShown().size() - 3).split('\n');
    EXPECT_TRUE(lines.size() > 2 && lines[2].startsWith("line ")) << lines.join('|').toStdString();

    // A good document: a history snapshot first, then the image into the mouse, shown.
    fileAnswers_ = {write("good.toml",
                          QByteArray(document).replace("report_rate = 1000", "report_rate = 500"))};
    const int before = f.MessagesShown().size();
    Click(W("Btn_Load_2"));
    EXPECT_EQ(f.MessagesShown().size(), before) << f.MessagesShown().join('|').toStdString();
    EXPECT_TRUE(W<QRadioButton>("rb_Rep3")->isChecked());
    EXPECT_FALSE(f.NoDeviceMark());
    EXPECT_FALSE(f.BusyReading());
    const HistoryListing history = HistoryStore().List();
    ASSERT_FALSE(history.entries.empty());
    EXPECT_EQ(history.entries.front().snapshot.operation, "Load profile file good.toml");
    // The mouse now holds what the document says: saved again, it reads the same (the named
    // part; [unnamed] keeps a wrong checksum, which the mouse's restart may have made again).
    fileAnswers_ = {dir_.filePath("again.toml")};
    Click(W("Btn_Save_1"));
    QFile again(dir_.filePath("again.toml"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const auto named = [](QByteArray text) {
        return text.left(text.indexOf("\n[unnamed]")).split('\n');
    };
    const QList<QByteArray> got = named(again.readAll());
    const QList<QByteArray> want =
        named(QByteArray(document).replace("report_rate = 1000", "report_rate = 500"));
    ASSERT_GT(want.size(), 100);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    }
}

}  // namespace
}  // namespace tkmv::testing
