// A main window on the virtual mouse with a fake clock and a report trace, for the window tests.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "device/clock.h"
#include "device/report_trace.h"
#include "device/virtual_mouse.h"
#include "image/profile_file.h"
#include "skin/ui/skin_label.h"

namespace tkmv::testing {

inline void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Runs the event loop until `done` holds or `timeoutMs` has passed.
template <typename F>
bool SpinUntil(F done, int timeoutMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A left click on the widget's centre, delivered as real mouse events.
inline void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

inline void PostClick(QWidget* w) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The window loads (and creates) the macro library in the user's data folder: a
        // private one per test.
        qputenv("XDG_DATA_HOME", QDir(dir_.path()).filePath("data").toLocal8Bit());
        // The history of the mouse likewise.
        qputenv("XDG_STATE_HOME", QDir(dir_.path()).filePath("state").toLocal8Bit());
        tracePath_ = dir_.filePath("trace.txt").toStdString();
        firmware_ = std::make_unique<VirtualMouseFirmware>(clock_, DefaultImageBytes());
        firmware_->SetRestartDelay(Clock::Duration{2000});
        auto inner = std::make_unique<VirtualMouseBackend>(*firmware_);
        virtualBackend_ = inner.get();
        writer_ = TraceWriter::Create(tracePath_);
        ASSERT_TRUE(writer_);
        backend_ = std::make_unique<TracingBackend>(std::move(inner), writer_);
    }

    void TearDown() override {
        form_.reset();
        QCoreApplication::processEvents();
    }

    // The window, with dialogs as layers; the poll timer is not started unless asked for (the
    // tests tick it themselves).
    TForm1& MakeForm(bool pollTimer = false) {
        TForm1Options o;
        o.layered = true;
        o.startPollTimer = pollTimer;
        o.trayIcon = false;
        o.virtualMouse = true;
        // The desktop's pointer settings: the test's fake, never the desktop the tests run on.
        o.pointerSettings = pointerSettings_ ? pointerSettings_ : [] {
            return host::MakeUnsupportedBackend("Not in the window tests");
        };
        form_ = std::make_unique<TForm1>(formBackend_ ? *formBackend_ : *backend_, clock_, o);
        QObject::connect(form_.get(), &TForm1::modalShown, form_.get(),
                         [this](QWidget* dialog) { AnswerDialog(dialog); });
        form_->show();
        QCoreApplication::processEvents();
        return *form_;
    }

    // Answers a modal dialog as soon as its loop runs: OK for messages; the next queued file
    // name (empty: cancel) for file dialogs.
    void AnswerDialog(QWidget* dialog) {
        QPointer<QWidget> d(dialog);
        dialogState_.push_back(form_->DevTimer().isActive());
        QTimer::singleShot(0, dialog, [this, d] {
            if (!d) return;
            if (auto* fd = qobject_cast<QFileDialog*>(d.data())) {
                fileDialogs_.push_back(fd->objectName());
                const QString answer = fileAnswers_.empty() ? QString() : fileAnswers_.front();
                if (!fileAnswers_.empty()) fileAnswers_.pop_front();
                if (answer.isEmpty()) {
                    fd->reject();
                } else {
                    const QFileInfo info(answer);
                    fd->setDirectory(info.absolutePath());
                    fd->selectFile(info.fileName());
                    if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit")) {
                        edit->setText(info.fileName());
                    }
                    static_cast<QDialog*>(fd)->done(QDialog::Accepted);
                }
                return;
            }
            if (auto* text = d->findChild<QLabel*>("lbl_Message")) {
                messageFonts_ << text->font().family();
                messages_ << text->text();
            }
            if (auto* ok = d->findChild<QPushButton*>("Btn_MessageOK")) ok->click();
        });
    }

    // Ticks the poll so that the mouse is found, accepted and read.
    void Arrive() {
        form_->DevTimerTimer();
        ASSERT_FALSE(form_->NoDeviceMark());
    }

    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const TraceRecord& r : ReadTrace(tracePath_)) out.push_back(DescribeTraceRecord(r));
        return out;
    }
    static std::vector<std::string> SetFeatures(const std::vector<std::string>& lines,
                                                std::size_t from = 0) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].rfind("out set-feature", 0) == 0) out.push_back(lines[i]);
        }
        return out;
    }

    template <typename T = QWidget>
    T* W(const char* name) const {
        return form_->findChild<T*>(QString::fromLatin1(name));
    }
    bool Visible(const char* name) const {
        QWidget* w = W(name);
        return w && w->isVisible();
    }

    QTemporaryDir dir_;
    FakeClock clock_;
    std::unique_ptr<VirtualMouseFirmware> firmware_;
    VirtualMouseBackend* virtualBackend_ = nullptr;
    std::shared_ptr<TraceWriter> writer_;
    std::unique_ptr<TracingBackend> backend_;
    std::string tracePath_;
    // The backend the window talks through instead of backend_, when set.
    HidBackend* formBackend_ = nullptr;
    std::unique_ptr<TForm1> form_;
    std::deque<QString> fileAnswers_;
    QStringList fileDialogs_;
    std::vector<bool> dialogState_;  // DevTimer active when each dialog opened
    QStringList messageFonts_;       // font family of each message dialog's text
    QStringList messages_;           // the text of each message dialog
    // Makes the advanced page's desktop pointer settings (unset: none supported).
    std::function<std::unique_ptr<host::PointerBackend>()> pointerSettings_;
};

}  // namespace tkmv::testing
