// Pictures of the input dialogs over the main window, for the documentation and for looking at
// them. Runs only when TKMV_DIALOG_SHOTS names a folder, on a real display (Xvfb):
//   QT_QPA_PLATFORM=xcb TKMV_DIALOG_SHOTS=/tmp/shots xvfb-run -s "-screen 0 1100x720x24"
//       build/tests/test_ui --gtest_filter='DialogScreenshot*'
// With TKMV_DIALOG_SHOTS_LAYERED=1 the dialogs are drawn as layers inside the window, as on
// Wayland.
#include <linux/input-event-codes.h>

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/ui/window_fixture.h"
#include "keys/ui/input_dialogs.h"
#include "skin/ui/language_ui.h"
#include "skin/ui/skin.h"

namespace tkmv::testing {
namespace {

// Sets up its own form instead of calling MakeForm. The form is shown at the screen origin on the
// virtual mouse, without poll timer, listener or tray icon, and is layered only when
// TKMV_DIALOG_SHOTS_LAYERED is 1.
class DialogScreenshotTest : public WindowTest {
  protected:
    void SetUp() override {
        folder_ = qEnvironmentVariable("TKMV_DIALOG_SHOTS");
        // Skipping before WindowTest::SetUp means nothing of the window is built when no folder is
        // given.
        if (folder_.isEmpty()) GTEST_SKIP() << "TKMV_DIALOG_SHOTS is not set";
        WindowTest::SetUp();
        TForm1Options o;
        o.layered = qEnvironmentVariableIntValue("TKMV_DIALOG_SHOTS_LAYERED") == 1;
        o.startPollTimer = false;
        o.startListener = false;
        o.trayIcon = false;
        o.virtualMouse = true;
        form_ = std::make_unique<TForm1>(*backend_, clock_, o);
        form_->move(0, 0);
        form_->show();
        // The condition never holds, so the event loop runs for the whole 300 before Arrive.
        SpinUntil([] { return false; }, 300);
        Arrive();
        // The environment points into form_, so it is filled only after the form exists, and one
        // environment serves every dialog.
        env_.owner = form_.get();
        env_.skin = &form_->SkinOf();
        env_.languages = &form_->Langs();
        env_.fontFamily = LanguageFontFamily(QString::fromStdString(form_->Langs().FontName()));
        env_.layered = form_->Layered();
    }

    // The opener's part: the page covered while the dialog is open.
    void Shoot(InputDialog& d, const QString& file, const std::function<void()>& fill = {}) {
        form_->ShowDisableAll();
        d.Open();
        if (fill) fill();
        // A fixed spin lets the dialog and whatever fill set draw before the grab.
        SpinUntil([] { return false; }, 400);
        const QRect g = form_->frameGeometry();
        // The grab copies the screen area under the window's frame, so dialogs drawn as their own
        // windows on top appear in the picture as well as layered ones.
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
        // The folder is made for each shot; mkpath also succeeds when it already exists.
        ASSERT_TRUE(QDir().mkpath(folder_));
        EXPECT_TRUE(shot.save(QDir(folder_).filePath(file)));
        form_->HideDisableAll();
    }

    static void Press(QWidget* w, int qtKey, int evdev) {
        // The native scan code is the evdev code plus 8, as X11 reports it, so a dialog reading
        // positions sees the key's place; the native virtual key and modifiers are left 0.
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier, quint32(evdev + 8), 0, 0);
        QCoreApplication::sendEvent(w, &e);
    }

    QString folder_;
    DialogEnvironment env_;
};

// Each dialog lives in its own block, so it is destroyed before the next one opens over the
// window.
TEST_F(DialogScreenshotTest, AllSixDialogs) {
    {
        TForm2 d(env_);
        Shoot(d, "assembly-key-dialog.png", [&d] {
            d.findChild<QCheckBox*>("CB_Ctrl")->click();
            d.findChild<QCheckBox*>("CB_Shift")->click();
            Press(d.findChild<QLineEdit*>("Edt_Assembly"), Qt::Key_A, KEY_A);
        });
    }
    {
        TForm3 d(env_);
        Shoot(d, "macro-name-dialog.png",
              [&d] { d.findChild<QLineEdit*>("Edt_MacroName")->setText("Recoil 1"); });
    }
    {
        // The one-key dialog is made for a press event.
        TForm4 d(env_, KeyEventKind::Press);
        Shoot(d, "one-key-dialog.png",
              [&d] { Press(d.findChild<QLineEdit*>("Edt_EditKey"), Qt::Key_F5, KEY_F5); });
    }
    {
        TForm5 d(env_);
        Shoot(d, "delay-dialog.png",
              [&d] { d.findChild<QLineEdit*>("Edt_EditTime")->setText("250"); });
    }
    {
        TForm6 d(env_);
        Shoot(d, "pointer-move-dialog.png", [&d] {
            d.findChild<QLineEdit*>("Edt_EditX")->setText("-12");
            d.findChild<QLineEdit*>("Edt_EditY")->setText("40");
        });
    }
    {
        TForm7 d(env_);
        Shoot(d, "repeat-dialog.png",
              [&d] { d.findChild<QLineEdit*>("Edt_EditTime")->setText("3"); });
    }
}

}  // namespace
}  // namespace tkmv::testing
