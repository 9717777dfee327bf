// The main window against the virtual mouse: start-up, arrival and read, removal, identity
// refusal, profile switches with their writes, page and language switches, the guard around
// device operations, profile files, the listener, single instance and skin errors.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegion>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <cstring>

#include "app/loading_overlay.h"
#include "app/single_instance.h"
#include "app/window_controls.h"
#include "device/timeout_backend.h"
#include "image/profile_file.h"
#include "keys/code_text.h"
#include "keys/image_code_text.h"
#include "skin/ui/language_ui.h"
#include "skin/ui/skin.h"
#include "window_fixture.h"

namespace tkmv::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Hex2(int v) {
    static const char* d = "0123456789ABCDEF";
    return std::string{d[(v >> 4) & 15], d[v & 15]};
}

// The trace line of a one-byte working-copy write.
std::string WriteFieldLine(int offset, int value) {
    return "out set-feature 40 05 00 " + Hex2(offset) + " " + Hex2(value) + " 00 00 01 ok";
}

int VisiblePage(const QWidget* form) {
    int shown = 0;
    for (int k = 1; k <= 7; ++k) {
        if (QWidget* p = Page(form, k); p && p->isVisible()) shown = shown ? -1 : k;
    }
    return shown;
}

// The label text of a key of the mouse's EEPROM, decoded with that image's own rapid-fire and
// macro settings as the window does.
QString KeyTextOf(const VirtualMouseFirmware& fw, const Languages& langs, int profile, int slot) {
    const auto e = fw.Eeprom();
    KeyCode code{};
    for (int i = 0; i < 4; ++i) code[i] = e[SlotOffset(profile, slot) + i];
    ConfigImage image;
    std::copy(e.begin(), e.begin() + image.Bytes().size(), image.Bytes().begin());
    const CodeTextContext ctx = CodeTextContextOfImage(
        image, [&langs](std::string_view key) { return langs.LanguageText(key); }, true);
    return QString::fromStdString(CodeText(code, ctx).text);
}

TEST_F(WindowTest, StartsInTheNoDeviceStateWithItsFrame) {
    firmware_->Unplug();
    TForm1& f = MakeForm(/*pollTimer=*/true);
    EXPECT_EQ(f.objectName(), "Form1");
    EXPECT_TRUE(f.windowTitle().startsWith("TKMV745x Gaming Mouse v1.0"));
    EXPECT_TRUE(f.windowTitle().contains("virtual mouse"));
    ASSERT_NE(W<QLabel>("lbl_VirtualMouse"), nullptr);
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.size(), QSize(1030, 662));
    EXPECT_FALSE(f.mask().isEmpty());
    EXPECT_EQ(f.MemType(), "I2C");
    EXPECT_EQ(f.DevMemType(), "");
    EXPECT_EQ(f.LangIndex(), 1);
    EXPECT_TRUE(f.NoDeviceMark());
    EXPECT_FALSE(f.BusyReading());
    EXPECT_TRUE(W<QRadioButton>("rb_Rep4")->isChecked());  // the defaults' 1000 Hz are shown
    EXPECT_EQ(f.DevTimer().interval(), 3500);
    EXPECT_TRUE(f.DevTimer().isActive());
    EXPECT_FALSE(f.Link().HandlesOpen());
    // Page 1 usable, the other covers stay until the first read.
    EXPECT_EQ(VisiblePage(&f), 1);
    EXPECT_TRUE(W<QRadioButton>("rb_1")->isChecked());
    EXPECT_FALSE(Visible("Disable_All_1"));
    for (int k = 2; k <= 5; ++k) {
        QWidget* cover = W(QStringLiteral("Disable_All_%1").arg(k).toLatin1());
        ASSERT_NE(cover, nullptr);
        EXPECT_FALSE(cover->isHidden()) << k;
    }
    // The key labels show the built-in default image's profile 1.
    const auto texts = KeyLabelTexts(&f);
    for (int s = 1; s <= 12; ++s)
        EXPECT_EQ(texts[s - 1], KeyTextOf(*firmware_, f.Langs(), 1, s)) << s;
    EXPECT_EQ(texts[0], "Left Key");
    // The overlay: 206 x 196, hidden, 40 px below the centre at its creation.
    TFormLoadingUI* overlay = f.LoadingUI();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->size(), QSize(206, 196));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->pos(), QPoint((1030 - 206) / 2, (662 - 196) / 2 + 40));
    EXPECT_TRUE(f.MessagesShown().isEmpty()) << f.MessagesShown().join("|").toStdString();
    EXPECT_TRUE(SetFeatures(Trace()).empty());
}

TEST_F(WindowTest, NavigationWithoutAMouseShowsFindingTheDevice) {
    TForm1& f = MakeForm();
    for (const char* name :
         {"Btn_Switch_1", "Btn_Adv_1", "Btn_Save_1", "Btn_Load_1", "Btn_Confirm1_1"}) {
        const int before = f.MessagesShown().size();
        Click(W(name));
        ASSERT_EQ(f.MessagesShown().size(), before + 1) << name;
        EXPECT_EQ(f.MessagesShown().last(), "Finding the specified device") << name;
    }
    EXPECT_EQ(VisiblePage(&f), 1);
    EXPECT_TRUE(W<QRadioButton>("rb_1")->isChecked());
    EXPECT_TRUE(fileDialogs_.isEmpty());
}

TEST_F(WindowTest, ArrivalReadsTheMouseAndUncoversThePages) {
    auto eeprom = firmware_->Eeprom();
    // A distinct key on profile 1, slot 2, so the labels are seen to come from the mouse.
    const KeyCode right{0x01, 0x02, 0x00, 0x00};
    std::copy(right.begin(), right.end(), eeprom.begin() + SlotOffset(1, 2));
    const KeyCode left{0x01, 0x01, 0x00, 0x00};
    std::copy(left.begin(), left.end(), eeprom.begin() + SlotOffset(1, 1));
    ConfigImage img;
    std::copy(eeprom.begin(), eeprom.end(), img.Bytes().begin());
    img.StoreSectionChecksum(Section::Profile1);
    std::copy(img.Bytes().begin(), img.Bytes().end(), eeprom.begin());
    firmware_->SetEeprom(eeprom);

    TForm1& f = MakeForm(/*pollTimer=*/true);
    Arrive();
    EXPECT_EQ(f.DevMemType(), "I2C");
    EXPECT_FALSE(f.BusyReading());
    EXPECT_TRUE(f.DevTimer().isActive());
    EXPECT_FALSE(f.LoadingUI()->isVisible());
    // The overlay showed its animated wait picture and, hidden again, holds no frame.
    EXPECT_GT(f.LoadingUI()->FrameCount(), 1);
    EXPECT_FALSE(f.LoadingUI()->HoldsFrame());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(W(QStringLiteral("Disable_All_%1").arg(k).toLatin1())->isHidden()) << k;
    }
    EXPECT_EQ(VisiblePage(&f), 1);
    // The identity read shows the mouse's manufacturer and product numbers, read-only.
    ASSERT_NE(W<QLineEdit>("edt_VendorID_Rd"), nullptr);
    ASSERT_NE(W<QLineEdit>("edt_ProductID_Rd"), nullptr);
    EXPECT_EQ(W<QLineEdit>("edt_VendorID_Rd")->text(), QString::number(eeprom[484]));
    EXPECT_EQ(W<QLineEdit>("edt_ProductID_Rd")->text(), QString::number(eeprom[485]));
    EXPECT_TRUE(W<QLineEdit>("edt_VendorID_Rd")->isReadOnly());
    const auto texts = KeyLabelTexts(&f);
    EXPECT_EQ(texts[0], "Left Key");
    EXPECT_EQ(texts[1], KeyTextOf(*firmware_, f.Langs(), 1, 2));
    const auto lines = SetFeatures(Trace());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "out set-feature 40 0D 00 00 00 00 00 00 ok");  // open: device info
    EXPECT_THAT(lines, Contains(HasSubstr("40 09 00 00 08 00")));       // the whole EEPROM
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

// A mouse that stops answering in the middle of the read (a feature report that never returns)
// costs the window the time limit of the report, not its life: the read ends as a failure, and
// once the mouse answers again the next poll finds and reads it.
TEST_F(WindowTest, AMouseThatStopsAnsweringEndsTheReadWithinTheTimeLimit) {
    backend_ = std::make_unique<TracingBackend>(
        std::make_unique<TimeoutBackend>(std::make_unique<VirtualMouseBackend>(*firmware_),
                                         std::chrono::milliseconds(50)),
        writer_);
    TForm1& f = MakeForm();
    VirtualMouseFaults hang;
    hang.hangAtReport = 40;  // inside the whole-image read
    firmware_->SetFaults(hang);
    QElapsedTimer timer;
    timer.start();
    f.DevTimerTimer();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(f.BusyReading());
    firmware_->ReleaseHungReports();
    firmware_->SetFaults({});

    f.DevTimerTimer();
    EXPECT_FALSE(f.NoDeviceMark());
    EXPECT_EQ(f.DevMemType(), "I2C");
}

TEST_F(WindowTest, RemovalShowsWaitingToReconnectAndCoversThePages) {
    TForm1& f = MakeForm();
    Arrive();
    firmware_->Unplug();
    f.DevTimerTimer();
    ASSERT_FALSE(f.MessagesShown().isEmpty());
    EXPECT_TRUE(f.MessagesShown().last().startsWith("Waiting to reconnect device"));
    EXPECT_TRUE(f.NoDeviceMark());
    EXPECT_FALSE(f.Link().HandlesOpen());
    EXPECT_TRUE(W<QRadioButton>("rb_Rep4")->isChecked());  // the defaults' rate again
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(W(QStringLiteral("Disable_All_%1").arg(k).toLatin1())->isHidden()) << k;
    }
    // Plugged in again: found and read again.
    firmware_->Plug();
    f.DevTimerTimer();
    EXPECT_FALSE(f.NoDeviceMark());
}

TEST_F(WindowTest, ARefusedIdentityShowsTheBoxWithThePollStopped) {
    VirtualMouseFaults faults;
    faults.identity = std::array<std::uint8_t, 2>{0x33, 0x44};
    firmware_->SetFaults(faults);
    TForm1& f = MakeForm(/*pollTimer=*/true);
    f.DevTimerTimer();
    ASSERT_EQ(f.MessagesShown().size(), 1);
    EXPECT_EQ(f.MessagesShown()[0], "The mouse manufacturer or product id error");
    ASSERT_EQ(dialogState_.size(), 1u);
    EXPECT_FALSE(dialogState_[0]);         // poll stopped while the box was open
    EXPECT_TRUE(f.DevTimer().isActive());  // and running again after
    EXPECT_TRUE(f.NoDeviceMark());
    EXPECT_TRUE(f.Link().HandlesOpen());
    EXPECT_EQ(W<QLineEdit>("edt_VendorID_Rd")->text(), "51");
    EXPECT_EQ(W<QLineEdit>("edt_ProductID_Rd")->text(), "68");
    EXPECT_THAT(SetFeatures(Trace()), Not(Contains(HasSubstr("40 09 00 00 08 00"))));
    // Navigation stays a no-operation with the no-device mark.
    Click(W("Btn_Adv_1"));
    EXPECT_EQ(VisiblePage(&f), 1);
}

TEST_F(WindowTest, AnArrivalTheSystemAnnouncesIsTakenUpWithoutWaitingForThePoll) {
    struct Case {
        const char* name;
        std::optional<std::array<std::uint8_t, 2>> identity;  // a refused mouse
    };
    for (const Case& c : {Case{"accepted mouse", std::nullopt},
                          Case{"refused mouse", std::array<std::uint8_t, 2>{0x33, 0x44}}}) {
        SCOPED_TRACE(c.name);
        VirtualMouseFaults faults;
        faults.identity = c.identity;
        firmware_->SetFaults(faults);
        firmware_->Unplug();
        TForm1& f = MakeForm(/*pollTimer=*/true);
        firmware_->Plug();
        // The watch tells of the arrival within a few tens of milliseconds; the poll's first
        // tick is 3.5 s away.
        QElapsedTimer waited;
        waited.start();
        const auto done = [&] { return !f.NoDeviceMark() || !f.MessagesShown().isEmpty(); };
        while (!done() && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(done());
        EXPECT_LT(waited.elapsed(), 3000);
        if (c.identity) {
            EXPECT_EQ(f.MessagesShown(),
                      QStringList{QStringLiteral("The mouse manufacturer or product id error")});
            EXPECT_TRUE(f.NoDeviceMark());
        } else {
            EXPECT_FALSE(f.NoDeviceMark());
            EXPECT_TRUE(f.MessagesShown().isEmpty());
        }
        form_.reset();
    }
}

struct ProfileCase {
    const char* button;
    bool gun;
    int profile;
    std::array<int, 5> values;  // offsets 167, 168, 169, 170, 164
    int storedEft = 1;          // button effect byte in the mouse: 0/1, or 4/5 (profile 2, gun)
};

class ProfileSwitchTest : public WindowTest, public ::testing::WithParamInterface<ProfileCase> {};

// With colour position 3 and the case's button effect in the mouse.
TEST_P(ProfileSwitchTest, SendsTheFiveUserSectionWritesInOrder) {
    const ProfileCase& c = GetParam();
    ConfigImage img;
    const auto e = firmware_->Eeprom();
    std::copy(e.begin(), e.end(), img.Bytes().begin());
    img.SetProfileColor(3);
    img.SetBtnEFT(c.storedEft);
    img.StoreSectionChecksum(Section::User);
    firmware_->SetEeprom(img.Bytes());

    TForm1& f = MakeForm();
    Arrive();
    // 4 and 5 read as off and on.
    EXPECT_EQ(W<QComboBox>("cb_BtnEFT")->currentIndex(), c.storedEft & 1);
    const_cast<OrgOptions&>(f.Options()).GunDisplayEnable = c.gun;
    if (c.profile == 1) Click(W("Btn_Fixed_1"));  // start away from the profile asked for
    const std::size_t before = Trace().size();
    Click(W(c.button));
    const auto writes = SetFeatures(Trace(), before);
    const int offsets[5] = {167, 168, 169, 170, 164};
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(WriteFieldLine(offsets[i], c.values[i]));
    EXPECT_THAT(writes, ElementsAreArray(expected));
    EXPECT_TRUE(W<QRadioButton>(QStringLiteral("rb_%1").arg(c.profile).toLatin1())->isChecked());
    EXPECT_EQ(f.CurrentProfile(), c.profile);
    EXPECT_EQ(VisiblePage(&f), 1);
    const auto texts = KeyLabelTexts(&f);
    for (int s = 1; s <= 12; ++s) {
        EXPECT_EQ(texts[s - 1], KeyTextOf(*firmware_, f.Langs(), c.profile, s)) << s;
    }
    // The image keeps the profile byte as sent, with its colour.
    EXPECT_EQ(f.Image().Byte(164), c.values[4]);
    EXPECT_FALSE(f.LoadingUI()->isVisible());
    EXPECT_TRUE(W("Disable_All_1")->isHidden());
}

// The byte table itself is the profile editor's test; here the buttons, the org option and the
// light page's lists reach it.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileSwitchTest,
    ::testing::Values(ProfileCase{"Btn_Switch_2", true, 2, {5, 0x0F, 0x00, 0x20, 0xF1}},
                      ProfileCase{"Btn_Fixed_1", false, 3, {0, 0x00, 0x00, 0x00, 0x32}, 4}));

// ShowHint: the hint of the control under the pointer appears in lbl_Content.
TEST_F(WindowTest, TheHintOfAControlGoesIntoTheHintLabel) {
    TForm1& f = MakeForm();
    auto* hint = W<QLabel>("lbl_Content");
    ASSERT_NE(hint, nullptr);
    QStatusTipEvent over(QStringLiteral("Takes effect when the mouse is plugged in again"));
    QApplication::sendEvent(W("edt_VID"), &over);
    EXPECT_EQ(hint->text(), "Takes effect when the mouse is plugged in again");
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(W("edt_VID"), &away);
    EXPECT_EQ(hint->text(), "");
    (void)f;
}

// The overlay re-centres on every show (the 40-pixel drop is for its creation only) and animates
// while shown; the message dialog uses the language's font; the page background drags the window.
TEST_F(WindowTest, OverlayMessageDialogAndDragging) {
    TForm1& f = MakeForm();
    TFormLoadingUI* overlay = f.LoadingUI();
    f.ShowLoadingOverlay();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->pos(), QPoint((1030 - 206) / 2, (662 - 196) / 2));
    EXPECT_EQ(overlay->pos(), overlay->CentredPosition());
    EXPECT_GT(overlay->FrameCount(), 1);
    EXPECT_TRUE(overlay->HoldsFrame());
    const int first = overlay->Frame();
    EXPECT_TRUE(SpinUntil([&] { return overlay->Frame() != first; }, 1000));
    f.HideLoadingOverlay();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->HoldsFrame());

    Click(W("Btn_Lang2_1"));
    ASSERT_EQ(f.LangIndex(), 2);
    f.RefreshFormMessagDialog("x");
    ASSERT_FALSE(messageFonts_.isEmpty());
    EXPECT_EQ(messageFonts_.last(),
              LanguageFontFamily(QString::fromStdString(f.Langs().LanguageText(2, "FontName"))));

    // Pressing on the page background and moving drags the borderless window.
    QWidget* base = W("Img_Base_1");
    const QPoint start = f.pos();
    const QPointF local(5, 300);
    const QPointF global = base->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(base, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPointF(30, 20), global + QPointF(30, 20),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(base, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(30, 20),
                        global + QPointF(30, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(base, &release);
    EXPECT_EQ(f.pos(), start + QPoint(30, 20));
}

TEST_F(WindowTest, PageSwitchesShowOnePageAndCheckItsState) {
    TForm1& f = MakeForm();
    Arrive();
    const struct {
        const char* button;
        int page;
        const char* radio;
    } cases[] = {{"Btn_Adv_1", 2, "rb_4"},
                 {"Btn_Breath_2", 3, "rb_5"},
                 {"Btn_Macro_3", 4, "rb_6"},
                 {"Btn_Update_4", 5, "rb_7"},
                 {"Btn_Main_5", 1, "rb_1"}};
    const std::size_t before = Trace().size();
    for (const auto& c : cases) {
        Click(W(c.button));
        EXPECT_EQ(VisiblePage(&f), c.page) << c.button;
        EXPECT_TRUE(W<QRadioButton>(c.radio)->isChecked()) << c.button;
        EXPECT_TRUE(W(QStringLiteral("Disable_All_%1").arg(c.page).toLatin1())->isHidden());
    }
    // Only the profile button wrote to the mouse.
    EXPECT_EQ(SetFeatures(Trace(), before).size(), 5u);
    EXPECT_TRUE(f.MessagesShown().isEmpty());
}

TEST_F(WindowTest, LanguageSwitchKeepsTheCurrentPage) {
    TForm1& f = MakeForm();
    Arrive();
    Click(W("Btn_Breath_1"));
    ASSERT_EQ(VisiblePage(&f), 3);
    Click(W("Btn_Lang2_3"));
    EXPECT_EQ(f.LangIndex(), 2);
    EXPECT_EQ(VisiblePage(&f), 3);
    EXPECT_TRUE(W<QRadioButton>("rb_Lang2")->isChecked());
    EXPECT_EQ(W<QLabel>("Btn_Adv_3")->text(),
              QString::fromStdString(f.Langs().LanguageText(2, "Str007")));
    EXPECT_EQ(f.TitleText(), QString::fromStdString(f.Langs().LanguageText(2, "Title")));
    EXPECT_TRUE(W("Disable_All_1")->isHidden());
    // The key labels follow the language.
    Click(W("Btn_Main_3"));
    EXPECT_EQ(KeyLabelTexts(&f)[0], QString::fromStdString(f.Langs().LanguageText(2, "Str210")));
    Click(W("Btn_Lang3_1"));
    EXPECT_EQ(VisiblePage(&f), 1);
    EXPECT_EQ(KeyLabelTexts(&f)[0], QString::fromStdString(f.Langs().LanguageText(3, "Str210")));
    // The engineer page stays open through a language switch.
    f.Btn_Engineer_0Click();
    ASSERT_EQ(VisiblePage(&f), 7);
    f.Btn_Lang_0Click(1);
    EXPECT_EQ(VisiblePage(&f), 7);
    EXPECT_EQ(f.size(), QSize(1256, 680));
}

// A language switch redraws the key labels from their codes: the media key "Stop" shows the new
// language's text of that key, not the text of the recorder's "Stop" button.
TEST_F(WindowTest, KeyLabelsFollowTheLanguageByTheirCodes) {
    ConfigImage img;
    const auto e = firmware_->Eeprom();
    std::copy(e.begin(), e.end(), img.Bytes().begin());
    img.SetSlotCode(1, 2, {0x03, 0x00, 0xB7, 0x00});
    img.StoreSectionChecksum(Section::Profile1);
    firmware_->SetEeprom(img.Bytes());
    TForm1& f = MakeForm();
    Arrive();
    EXPECT_EQ(KeyLabelTexts(&f)[1], "Stop");
    Click(W("Btn_Lang2_1"));
    EXPECT_EQ(KeyLabelTexts(&f)[1], QString::fromStdString(f.Langs().LanguageText(2, "Str271")));
    EXPECT_NE(KeyLabelTexts(&f)[1], QString::fromStdString(f.Langs().LanguageText(2, "Str401")));
}

TEST_F(WindowTest, TheMousesOwnProfileButtonShowsThatProfile) {
    TForm1& f = MakeForm();
    Arrive();
    firmware_->PressProfileButton(2);
    ASSERT_TRUE(SpinUntil([&] { return f.CurrentProfile() == 3; }));
    EXPECT_TRUE(W<QRadioButton>("rb_3")->isChecked());
    EXPECT_EQ(KeyLabelTexts(&f)[0], KeyTextOf(*firmware_, f.Langs(), 3, 1));
    firmware_->PressCpiButton(0x01, 3);
    ASSERT_TRUE(SpinUntil([&] {
        auto* rb = W<QRadioButton>("rb_DPI4");
        return rb && rb->isChecked();
    }));
}

// Input and poll ticks that arrive while the mouse is being talked to wait until the operation
// has ended; so does a close request.
TEST_F(WindowTest, InputPollAndCloseWaitForTheRunningOperation) {
    TForm1& f = MakeForm();
    bool posted = false;
    int nestedPolls = 0;
    // The mouse's data path answers only after a moment, so the arrival waits; the click and the
    // second tick come in during that wait.
    VirtualMouseFaults silent;
    silent.failAllFetches = true;
    firmware_->SetFaults(silent);
    clock_.SetSleepHook([&](Clock::TimePoint) {
        if (posted) return;
        posted = true;
        firmware_->SetFaults({});
        PostClick(W("Btn_Fixed_1"));
        const std::size_t before = Trace().size();
        f.DevTimerTimer();  // a second tick inside the arrival wait
        nestedPolls = static_cast<int>(Trace().size() - before);
    });
    f.DevTimerTimer();  // arrival: waits, opens, reads
    clock_.SetSleepHook(nullptr);
    EXPECT_EQ(nestedPolls, 0);
    ASSERT_TRUE(SpinUntil([&] { return f.CurrentProfile() == 3; }));
    // The held-back click ran after the whole read: its five writes follow the read.
    const auto lines = SetFeatures(Trace());
    std::size_t lastRead = 0, firstWrite = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("40 09 00 00 08 00") != std::string::npos) lastRead = i;
        if (lines[i].find("40 05 00 A7") != std::string::npos && firstWrite == lines.size())
            firstWrite = i;
    }
    EXPECT_LT(lastRead, firstWrite);
    EXPECT_LT(firstWrite, lines.size());

    // A close request during a reset (its restart waits) is carried out after the reset.
    bool closeAsked = false;
    bool visibleAfterAsk = false;
    clock_.SetSleepHook([&](Clock::TimePoint) {
        if (closeAsked) return;
        closeAsked = true;
        f.close();
        visibleAfterAsk = f.isVisible();
    });
    Click(W("Btn_Confirm2_1"));
    clock_.SetSleepHook(nullptr);
    EXPECT_TRUE(closeAsked);
    EXPECT_TRUE(visibleAfterAsk);
    EXPECT_THAT(SetFeatures(Trace()), Contains(HasSubstr("40 0E")));  // the restart was sent
    ASSERT_TRUE(SpinUntil([&] { return !f.isVisible(); }));
    EXPECT_FALSE(f.Link().HandlesOpen());
}

// The window runs on an EEPROM file that a tkmvctl run changes meanwhile: the window's next save
// takes that EEPROM instead of writing its own over it, and the window reads the mouse again.
TEST_F(WindowTest, AnEepromFileChangedByAnotherProgramIsReadAgainNotOverwritten) {
    const std::string file = dir_.filePath("mouse.eeprom").toStdString();
    ASSERT_TRUE(firmware_->SaveEepromFile(file));
    ASSERT_TRUE(firmware_->SetBackingFile(file));
    TForm1& f = MakeForm();
    Arrive();
    ASSERT_EQ(f.CurrentProfile(), 1);
    {
        FakeClock otherClock;
        VirtualMouseFirmware other(otherClock);
        ASSERT_TRUE(other.SetBackingFile(file, nullptr, VirtualMouseFirmware::FileSharing::Held));
        other.PressProfileButton(2);  // profile 3, saved at once
    }
    EXPECT_EQ(firmware_->FlushBackingFile(), "");  // the window's half-second flush
    EXPECT_EQ(firmware_->Eeprom()[164] & 0x0F, 2);
    f.DevTimerTimer();                        // the poll sees the mouse leave
    clock_.Advance(std::chrono::seconds(3));  // and come back
    EXPECT_TRUE(SpinUntil([&] {
        f.DevTimerTimer();
        return f.CurrentProfile() == 3;
    }));
    VirtualMouseFirmware reader(clock_);
    ASSERT_TRUE(reader.LoadEepromFile(file));
    EXPECT_EQ(reader.Eeprom()[164] & 0x0F, 2);
}

TEST_F(WindowTest, SaveAndLoadProfileFiles) {
    TForm1& f = MakeForm();
    Arrive();
    // Save: ".bin" is added to a bare name, not doubled on a name that has it.
    const QString bare = dir_.filePath("mine");
    const QString withExt = dir_.filePath("other.bin");
    fileAnswers_ = {bare, withExt};
    Click(W("Btn_Save_1"));
    Click(W("Btn_Save_2"));
    EXPECT_TRUE(QFile::exists(bare + ".bin"));
    EXPECT_TRUE(QFile::exists(withExt));
    EXPECT_FALSE(QFile::exists(withExt + ".bin"));
    EXPECT_EQ(QFile(withExt).size(), 2048);
    EXPECT_EQ(fileDialogs_, QStringList({"SaveDialog1", "SaveDialog1"}));

    // Load: a cancelled dialog, a refused file and a missing file leave BusyReading clear.
    QFile bad(dir_.filePath("bad.bin"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(2048, '\0'));
    bad.close();
    fileAnswers_ = {QString(), bad.fileName()};
    Click(W("Btn_Load_1"));
    EXPECT_FALSE(f.BusyReading());
    const int before = f.MessagesShown().size();
    Click(W("Btn_Load_1"));
    EXPECT_FALSE(f.BusyReading());
    ASSERT_EQ(f.MessagesShown().size(), before + 1);
    EXPECT_EQ(f.MessagesShown().last(), "Loading .bin is error!");

    // A good file goes into the mouse byte for byte and is read back.
    QFile good(withExt);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    good.close();
    bytes[400] = char(0x5C);  // the unused range travels too
    QFile changed(dir_.filePath("changed.bin"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(bytes);
    changed.close();
    fileAnswers_ = {changed.fileName()};
    Click(W("Btn_Load_3"));
    EXPECT_FALSE(f.BusyReading());
    EXPECT_EQ(firmware_->Eeprom()[400], 0x5C);
    EXPECT_FALSE(f.NoDeviceMark());
}

// As a layer (Wayland, offscreen) the file dialog sits inside the window in a panel that shows its
// title, paints its own background, and is gone with the backdrop afterwards; the dialog goes back
// to its owner, which frees it once.
TEST_F(WindowTest, TheLayeredFileDialogSitsInATitledPanelInsideTheWindow) {
    TForm1& f = MakeForm();
    Arrive();
    int checked = 0;
    QObject::connect(&f, &TForm1::modalShown, &f, [&](QWidget* dialog) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        if (!fd) return;
        QObject::connect(fd, &QDialog::finished, &f, [&f, fd, &checked] {
            QWidget* panel = fd->parentWidget();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->objectName(), "Pnl_Dialog");
            EXPECT_FALSE(fd->isWindow());
            EXPECT_EQ(fd->window(), &f);
            EXPECT_TRUE(fd->autoFillBackground());
            EXPECT_FALSE(fd->isSizeGripEnabled());
            auto* title = panel->findChild<QLabel*>("lbl_DialogTitle");
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), QString::fromStdString(f.Langs().LanguageText("Str009")));
            EXPECT_TRUE(f.rect().contains(QRect(panel->mapTo(&f, QPoint(0, 0)), panel->size())));
            ++checked;
        });
    });
    fileAnswers_ = {QString()};
    Click(W("Btn_Save_1"));
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(f.findChild<QWidget*>("Pnl_Dialog"), nullptr);
    EXPECT_EQ(f.findChild<QWidget*>("DialogBackdrop"), nullptr);
    // The window takes input again: a page switch works.
    Click(W("Btn_Adv_1"));
    EXPECT_EQ(VisiblePage(&f), 2);
}

TEST_F(WindowTest, ASkinErrorIsReportedOnceAndTheWindowStaysUsable) {
    TForm1& f = MakeForm();
    Arrive();
    const int before = f.MessagesShown().size();
    EXPECT_FALSE(f.SkinOf().SetPicture("Img_P1", "NoSuchPicture"));
    EXPECT_FALSE(f.SkinOf().SetPicture("Img_P2", "NoSuchPicture"));
    ASSERT_TRUE(SpinUntil([&] { return f.MessagesShown().size() > before; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.MessagesShown().size(), before + 1);
    EXPECT_TRUE(f.MessagesShown().last().contains("NoSuchPicture"));
    Click(W("Btn_Adv_1"));
    EXPECT_EQ(VisiblePage(&f), 2);
}

TEST_F(WindowTest, ASecondStartRestoresTheFirstWindow) {
    const QString key = QStringLiteral("tkmv745x test %1").arg(QCoreApplication::applicationPid());
    SingleInstance first(key);
    ASSERT_FALSE(first.ActivateRunningInstance());
    ASSERT_TRUE(first.Listening());
    TForm1& f = MakeForm();
    QObject::connect(&first, &SingleInstance::activationRequested, &f, &TForm1::RestoreAndRaise);
    f.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.isMinimized());

    SingleInstance second(key);
    EXPECT_TRUE(second.ActivateRunningInstance());
    EXPECT_FALSE(second.Listening());
    ASSERT_TRUE(SpinUntil([&] { return !f.isMinimized(); }));
    EXPECT_TRUE(f.isVisible());
    // Another user's (another key's) instance is not found.
    SingleInstance other(key + " other");
    EXPECT_FALSE(other.ActivateRunningInstance(200));
}

TEST_F(WindowTest, ASocketLeftByACrashedFirstStartIsTakenOver) {
    const QString key = QStringLiteral("tkmv745x stale %1").arg(QCoreApplication::applicationPid());
    // A first start that ended without removing its socket file: bound, never listening now.
    const QByteArray path = SingleInstance(key).SocketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

    {
        SingleInstance next(key);
        EXPECT_FALSE(next.ActivateRunningInstance(200));
        EXPECT_TRUE(next.Listening());
        SingleInstance later(key);
        EXPECT_TRUE(later.ActivateRunningInstance());
    }
    // A clean end removes the socket file.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
}

TEST_F(WindowTest, TheSocketLivesInTheUsersPrivateRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString key =
        QStringLiteral("tkmv745x runtime %1").arg(QCoreApplication::applicationPid());
    const QString name = SingleInstance::ServerName(key);
    const struct {
        QFile::Permissions mode;
        QString folder;  // where the socket goes
    } cases[] = {
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, runtime.path()},
        // A folder that others may enter is not the user's private one.
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
             QFile::ExeOther,
         QDir(QDir::tempPath()).filePath(QStringLiteral("tkmv745x-%1").arg(::getuid()))},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), c.mode));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SingleInstance first(key);
        EXPECT_EQ(first.SocketPath(), QFile::encodeName(QDir(c.folder).filePath(name)));
        EXPECT_FALSE(first.ActivateRunningInstance(200));
        EXPECT_TRUE(first.Listening());
        EXPECT_TRUE(SingleInstance(key).ActivateRunningInstance());
    }
    if (had) {
        qputenv("XDG_RUNTIME_DIR", saved);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(WindowTest, ClosingStopsTheListenerCleanly) {
    TForm1& f = MakeForm();
    Arrive();
    ASSERT_NE(f.Listener(), nullptr);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Link().HandlesOpen());
    EXPECT_FALSE(f.DevTimer().isActive());
    form_.reset();  // joins nothing twice, no abort
}

}  // namespace
}  // namespace tkmv::testing
