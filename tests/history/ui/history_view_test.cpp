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

}  // namespace
}  // namespace tkmv::testing
