// The history of the mouse in the window: the notice with Undo after a whole-image overwrite,
// and the History list of the support page.

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QFrame>
#include <QListWidget>

#include "app/app_options.h"
#include "app/ui/window_fixture.h"
#include "history/history_store.h"
#include "history/ui/operation_text.h"
#include "skin/language.h"

namespace tkmv::testing {
namespace {

using ::testing::HasSubstr;

class HistoryViewTest : public WindowTest {
  protected:
    // With TKMV_DIALOG_SHOTS set (run under Xvfb), a picture of the screen into that folder.
    static void Shot(const QString& file) {
        const QString folder = qEnvironmentVariable("TKMV_DIALOG_SHOTS");
        if (folder.isEmpty()) return;
        SpinUntil([] { return false; }, 200);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(file)));
    }

    // The window's answer to the History list: choose `row` and restore it.
    void RestoreFromList(TForm1& f, int row) {
        QObject::connect(&f, &TForm1::modalShown, &f, [row](QWidget* dialog) {
            if (dialog->objectName() != QLatin1String("dlgHistory")) return;
            QPointer<QWidget> d(dialog);
            QTimer::singleShot(0, dialog, [d, row] {
                if (!d) return;
                Shot(QStringLiteral("history_list.png"));
                d->findChild<QListWidget*>("lst_History")->setCurrentRow(row);
                d->findChild<QPushButton*>("Btn_HistoryRestore")->click();
            });
        });
    }
};

// Reset in the window on --virtual=FILE, Undo in its notice, and a fresh program on that file
// finds the image from before the reset.
TEST_F(HistoryViewTest, UndoAfterAResetIsWhatTheNextStartFinds) {
    const std::string file = dir_.filePath("mouse.bin").toStdString();
    ImageBytes original = firmware_->Eeprom();
    original[SlotOffset(1, 2)] = 0x02;  // a mouse that is not in a default state
    original[SlotOffset(1, 2) + 2] = 0x3E;
    StoreSectionChecksum(std::span(original).subspan(kProfile1Section.offset,
                                                     kProfile1Section.size));
    firmware_->SetEeprom(original);
    ASSERT_TRUE(firmware_->SetBackingFile(file));
    TForm1& f = MakeForm();
    Arrive();

    Click(W("Btn_Confirm2_1"));
    ImageBytes two{};
    ASSERT_TRUE(LoadDefaultImage(2, two).ok());
    ASSERT_NE(firmware_->Eeprom(), original);
    auto* notice = W<QFrame>("Pnl_HistoryNotice");
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return notice->isVisible(); }));
    EXPECT_THAT(W<QLabel>("lbl_HistoryNotice")->text().toStdString(),
                HasSubstr("Restore defaults (image 2): done"));
    auto* undo = W<QPushButton>("Btn_HistoryUndo");
    ASSERT_TRUE(undo && undo->isVisible());
    Shot(QStringLiteral("history_notice.png"));
    // It sits inside the window, over the pages.
    EXPECT_TRUE(f.rect().contains(notice->geometry()));

    undo->click();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(firmware_->Eeprom(), original);
    EXPECT_EQ(f.Image().HeldImage(), original);
    ASSERT_EQ(firmware_->FlushBackingFile(), "");  // as the program does when it ends
    form_.reset();

    // A fresh program on the file.
    FakeClock clock;
    std::unique_ptr<VirtualMouseFirmware> firmware;
    std::string error;
    auto backend = MakeBackend(ParseAppOptions({QString::fromStdString("--virtual=" + file)}),
                               clock, firmware, &error);
    ASSERT_NE(backend, nullptr) << error;
    TForm1Options o;
    o.layered = true;
    o.startPollTimer = false;
    o.startListener = false;
    o.trayIcon = false;
    o.virtualMouse = true;
    o.pointerSettings = [] { return host::MakeUnsupportedBackend("Not in the window tests"); };
    TForm1 again(*backend, clock, o);
    again.DevTimerTimer();
    ASSERT_FALSE(again.NoDeviceMark());
    EXPECT_EQ(firmware->Eeprom(), original);
    EXPECT_EQ(again.Image().HeldImage(), original);
}

TEST_F(HistoryViewTest, TheHistoryListOfTheSupportPageRestoresTheChosenSnapshot) {
    TForm1& f = MakeForm();
    Arrive();
    const ImageBytes original = firmware_->Eeprom();
    Click(W("Btn_Confirm3_1"));
    ImageBytes three = firmware_->Eeprom();
    Click(W("Btn_Confirm1_1"));
    ASSERT_NE(firmware_->Eeprom(), three);
    const HistoryListing listing = HistoryStore().List();
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].snapshot.operation, "Restore defaults (image 1)");
    EXPECT_EQ(listing.entries[1].snapshot.operation, "Restore defaults (image 3)");

    // Row 1 of the list (newest first): the image before the reset to image 3.
    RestoreFromList(f, 1);
    f.Btn_Update_0Click();
    ASSERT_TRUE(Visible("Btn_History"));
    Shot(QStringLiteral("history_support.png"));
    Click(W("Btn_History"));
    EXPECT_EQ(firmware_->Eeprom(), original);
    // The restore kept a snapshot of its own first.
    EXPECT_THAT(HistoryStore().List().entries.front().snapshot.operation,
                HasSubstr("Restore snapshot of "));
}

// The notice and the History list speak the window's language, and take another one while they
// are shown: every text is the language's own, none is left in English in the second language.
TEST_F(HistoryViewTest, TheNoticeAndTheListSpeakTheWindowsLanguageAndFollowASwitch) {
    TForm1& f = MakeForm();
    Arrive();
    const Languages& langs = f.Langs();
    const auto text = [&](int lang, const char* key) {
        return QString::fromStdString(langs.LanguageText(lang, key));
    };
    Click(W("Btn_Confirm2_1"));  // a snapshot, and the notice of the reset
    auto* notice = W<QFrame>("Pnl_HistoryNotice");
    ASSERT_TRUE(SpinUntil([&] { return notice->isVisible(); }));

    // The dialog's controls and the keys of their texts.
    const struct {
        const char* control;
        const char* key;
    } controls[] = {{"lbl_History", "HistHeading"},
                    {"Btn_HistoryRestore", "HistRestore"},
                    {"Btn_HistoryClose", "HistClose"}};
    std::vector<std::string> seen;
    QObject::connect(&f, &TForm1::modalShown, &f, [&](QWidget* dialog) {
        if (dialog->objectName() != QLatin1String("dlgHistory")) return;
        QPointer<QWidget> d(dialog);
        QTimer::singleShot(0, dialog, [&, d] {
            // Each language in turn while the list is open.
            for (int lang : {2, 3, 1, 2}) {
                if (!d) return;
                f.Btn_Lang_0Click(lang);
                const std::string where = "language " + std::to_string(lang);
                EXPECT_EQ(d->windowTitle(), text(lang, "HistTitle")) << where;
                for (const auto& c : controls) {
                    QWidget* w = d->findChild<QWidget*>(c.control);
                    ASSERT_NE(w, nullptr) << c.control;
                    const QString shown = qobject_cast<QLabel*>(w)
                                              ? qobject_cast<QLabel*>(w)->text()
                                              : qobject_cast<QPushButton*>(w)->text();
                    EXPECT_EQ(shown, text(lang, c.key)) << where << " " << c.control;
                    if (lang == 2) {
                        EXPECT_NE(shown, text(1, c.key)) << c.control;
                    }
                }
                auto* list = d->findChild<QListWidget*>("lst_History");
                EXPECT_EQ(list->accessibleName(), text(lang, "HistTitle")) << where;
                ASSERT_EQ(list->count(), 1);
                const QString operation = text(lang, "HistOpDefaults").arg(2);
                EXPECT_TRUE(list->item(0)->text().endsWith(
                    text(lang, "HistEntry").arg(QString(), operation)))
                    << where << " " << list->item(0)->text().toStdString();
                seen.push_back(where);
            }
            if (d) d->findChild<QPushButton*>("Btn_HistoryClose")->click();
        });
    });
    // The notice's texts follow a switch while it shows.
    for (int lang : {2, 3, 1}) {
        f.Btn_Lang_0Click(lang);
        EXPECT_EQ(W<QLabel>("lbl_HistoryNotice")->text(),
                  text(lang, "HistDone").arg(text(lang, "HistOpDefaults").arg(2)))
            << lang;
        EXPECT_EQ(W<QPushButton>("Btn_HistoryUndo")->text(), text(lang, "HistUndo")) << lang;
        EXPECT_EQ(W<SkinLabel>("Btn_History")->text(), text(lang, "HistButton")) << lang;
        EXPECT_EQ(W<SkinLabel>("Btn_History")->accessibleName(), text(lang, "HistButtonName"))
            << lang;
    }
    f.Btn_Update_0Click();
    Click(W("Btn_History"));
    EXPECT_EQ(seen.size(), 4u) << "the list was open for every language";
    EXPECT_EQ(W<SkinLabel>("Btn_History")->text(), text(2, "HistButton"));
}

// The words a snapshot keeps are shown in the language; what varies is carried over, an Undo
// names the operation it undoes in the language too, and words of no known form stay as kept.
TEST(OperationText, ShowsTheKeptWordsInTheLanguage) {
    const Languages langs = Languages::LoadBuiltIn();
    const struct {
        int lang;
        std::string words;
        const char* shown;
    } cases[] = {
        {1, "Restore defaults (image 2)", "Restore defaults (image 2)"},
        {2, "Restore defaults (image 2)", "恢復預設值（映像 2）"},
        {3, "Restore defaults (image 2)", "Default (image 2)"},
        {2, "Assign profile 1 button 4", "設定配置 1 的按鍵 4"},
        {2, "Store the profiles", "寫入配置"},
        {2, "Store the profiles and the identity block", "寫入配置與識別區塊"},
        {2, "Undo \"Restore defaults (image 3)\"", "復原「恢復預設值（映像 3）」"},
        {2, "Undo \"Undo \"Factory restore\"\"", "復原「復原「恢復原廠設定」」"},
        {2, "Load profile file a%2b.bin", "載入配置檔 a%2b.bin"},
        {2, "Restore snapshot of 2026-12-13 23:50:01", "還原 2026-12-13 23:50:01 的快照"},
        // Not of a known form: an empty part, more after the form, a command line.
        {2, "Restore defaults (image )", "Restore defaults (image )"},
        {2, "Factory restore twice", "Factory restore twice"},
        {2, "tkmvctl cpi set 2 1600", "tkmvctl cpi set 2 1600"},
        {2, "", ""},
    };
    for (const auto& c : cases) {
        const QString shown = OperationText(c.words, [&](std::string_view key) {
            return QString::fromStdString(langs.LanguageText(c.lang, key));
        });
        EXPECT_EQ(shown.toStdString(), c.shown) << c.lang << " " << c.words;
    }
}

}  // namespace
}  // namespace tkmv::testing
