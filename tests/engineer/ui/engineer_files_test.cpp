// The patch code and firmware file buttons in the window: Load Patch Code stores the chosen file
// and restarts the mouse; the support page's Update stores the file Load File chose, only until a
// read replaces it or the page is opened again; the factory restore shows its outcome.
#include <QFile>
#include <QPushButton>

#include "app/ui/window_fixture.h"
#include "image/transfer/device_session.h"
#include "skin/org_options.h"
#include "skin/ui/skin.h"
#include "skin/ui/skin_label.h"

namespace tkmv::testing {
namespace {

class EngineerFilesTest : public WindowTest {
  protected:
    TForm1& Read() {
        TForm1& f = MakeForm();
        Arrive();
        return f;
    }
    // A 528-byte patch code file: header, then area bytes i & 0xFF ^ seed.
    QString PatchFile(const char* name, std::uint8_t seed) {
        QByteArray bytes(528, '\0');
        for (int i = 16; i < 528; ++i) bytes[i] = static_cast<char>(((i - 16) & 0xFF) ^ seed);
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    bool AreaIs(std::uint8_t seed) const {
        const auto eeprom = firmware_->Eeprom();
        for (int i = 0; i < 512; ++i) {
            if (eeprom[1024 + i] != static_cast<std::uint8_t>((i & 0xFF) ^ seed)) return false;
        }
        return true;
    }
};

TEST_F(EngineerFilesTest, LoadPatchCodeStoresTheFileAndRestarts) {
    Read();
    fileAnswers_ = {PatchFile("patch.bin", 0x5A)};
    W<QPushButton>("Btn_PatchCode")->click();
    EXPECT_EQ(fileDialogs_, QStringList{"OpenDialog2"});
    EXPECT_TRUE(AreaIs(0x5A));
    EXPECT_EQ(firmware_->RestartCount(), 1);

    // Cancelled: nothing is sent.
    W<QPushButton>("Btn_PatchCode")->click();
    EXPECT_EQ(firmware_->RestartCount(), 1);
}

TEST_F(EngineerFilesTest, UpdateStoresTheLoadedFileUntilAReadOrTheSupportPageReplacesIt) {
    TForm1& f = Read();
    // Update without a loaded file does nothing.
    Click(W("Btn_Program"));
    EXPECT_EQ(firmware_->RestartCount(), 0);

    const QString path = PatchFile("firmware.bin", 0x33);
    fileAnswers_ = {path};
    Click(W("Btn_LoadBIN"));
    EXPECT_EQ(fileDialogs_.back(), "OpenDialog3");
    EXPECT_EQ(W<SkinLabel>("lbl_LoadBIN")->text(), path);
    Click(W("Btn_Program"));
    EXPECT_EQ(firmware_->RestartCount(), 1);
    EXPECT_TRUE(AreaIs(0x33));

    // The restart's read replaced the pieces: Update needs a new Load File.
    Click(W("Btn_Program"));
    EXPECT_EQ(firmware_->RestartCount(), 1);

    // Loaded, then a read: nothing to update.
    fileAnswers_ = {PatchFile("second.bin", 0x44)};
    Click(W("Btn_LoadBIN"));
    f.Session().Transfer().BtnRead();
    Click(W("Btn_Program"));
    EXPECT_EQ(firmware_->RestartCount(), 1);
    EXPECT_TRUE(AreaIs(0x33));

    // Loaded, then the support page opened again: nothing to update.
    fileAnswers_ = {PatchFile("third.bin", 0x55)};
    Click(W("Btn_LoadBIN"));
    Click(W("Btn_Update_1"));
    Click(W("Btn_Program"));
    EXPECT_EQ(firmware_->RestartCount(), 1);
}

TEST_F(EngineerFilesTest, TheRestoreShowsItsOutcome) {
    Read();
    QWidget* result = W("Img_Result");
    EXPECT_TRUE(result->isHidden());
    W<QPushButton>("Btn_Default")->click();
    EXPECT_FALSE(result->isHidden());
    EXPECT_EQ(W<SkinLabel>("Img_Result")->text(), "OK");

    firmware_->SetRestartDelay(std::chrono::hours(1));
    W<QPushButton>("Btn_Default")->click();
    EXPECT_FALSE(result->isHidden());
    EXPECT_NE(W<SkinLabel>("Img_Result")->text(), "OK");
}

TEST_F(EngineerFilesTest, WebLinkOpensTheAddressAndCloseClosesTheWindow) {
    TForm1& f = Read();
    QList<QUrl> opened;
    f.SkinOf().openUrl = [&opened](const QUrl& url) { opened << url; };
    Click(W("Btn_WebLink"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toString().toStdString(), f.Options().WebUrl);
    Click(W("Btn_Close"));
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace tkmv::testing
