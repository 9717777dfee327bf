// The file and colour choosers: the scripted ones answer in order, the Qt ones run their dialog
// through the window's runner, as layers inside the window where asked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "skin/ui/choosers.h"

namespace tkmv {
namespace {

// Creates the one QApplication the suite shares and returns at once if it already exists, so each
// fixture can call it. The offscreen platform is set only when QT_QPA_PLATFORM is unset, which
// keeps a platform chosen from the environment. argc and argv are static because QApplication
// keeps referring to them for as long as it lives. The application is never deleted.
void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Queued answers are used one per call, whether the call is Open or Save, and a nullopt answer
// reads as a cancel. Traced: Open takes a.bin, the first Save takes the nullopt and returns
// nothing, which leaves one answer queued, and the second Save takes b.bin.
TEST(ChooserDialog, ScriptedFileChooserAnswersInOrder) {
    ScriptedFileChooser files;
    files.Answer(QStringLiteral("/tmp/a.bin"));
    files.Answer(std::nullopt);
    files.Answer(QStringLiteral("/tmp/b.bin"));
    EXPECT_EQ(files.Open({"Load", "LoadFile(*.bin)", "OpenDialog1", {}}), "/tmp/a.bin");
    EXPECT_FALSE(files.Save({"Save", "SaveFile(*.bin)", "SaveDialog1", {}}));
    EXPECT_EQ(files.Pending(), 1u);
    EXPECT_EQ(files.Save({"Save", "SaveFile(*.bin)", "SaveDialog1", {}}), "/tmp/b.bin");
    // Nothing queued: cancelled.
    EXPECT_FALSE(files.Open({"Load", {}, {}, {}}));
    // A call made with an empty queue is recorded as well, so four calls leave four records, each
    // with its save flag and its request.
    ASSERT_EQ(files.Requests().size(), 4u);
    EXPECT_FALSE(files.Requests()[0].save);
    EXPECT_EQ(files.Requests()[0].request.objectName, "OpenDialog1");
    EXPECT_TRUE(files.Requests()[1].save);
    EXPECT_EQ(files.Requests()[2].request.nameFilter, "SaveFile(*.bin)");
}

// Colours work like files: the third Choose finds the queue empty and reads as a cancel. Requests
// keeps each starting colour in call order, so index 1 is the colour given to the cancelled call.
TEST(ChooserDialog, ScriptedColourChooserAnswersInOrder) {
    ScriptedColourChooser colours;
    colours.Answer(QColor(255, 0, 0));
    colours.Answer(std::nullopt);
    EXPECT_EQ(colours.Choose(QColor(1, 2, 3)), QColor(255, 0, 0));
    EXPECT_FALSE(colours.Choose(QColor(4, 5, 6)));
    EXPECT_FALSE(colours.Choose(QColor(7, 8, 9)));
    ASSERT_EQ(colours.Requests().size(), 3u);
    EXPECT_EQ(colours.Requests()[1], QColor(4, 5, 6));
}

// gtest builds a new fixture for each test, so runs_ and insideOwner_ start fresh and each test
// gets its own shown owner widget.
class QtChooserDialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override {
        owner_ = std::make_unique<QWidget>();
        owner_->resize(1030, 662);
        owner_->show();
    }
    // The window's runner: counts the dialogs and answers each once its loop runs.
    ModalRunner Runner(std::function<void(QDialog*)> answer) {
        // The answer is queued with a zero timer so that it runs inside the event loop that exec()
        // starts; run before exec, it would end the dialog before its loop existed. The dialog is
        // the timer's context, and the QPointer check also covers a dialog already gone.
        // insideOwner_ is true only when the dialog's top-level window is the owner, that is, when
        // it runs as a child layer.
        return [this, answer](QWidget* dialog, const std::function<int()>& exec) {
            ++runs_;
            QPointer<QDialog> d(qobject_cast<QDialog*>(dialog));
            QTimer::singleShot(0, dialog, [this, d, answer] {
                if (!d) return;
                insideOwner_ = d->window() == owner_.get();
                answer(d);
            });
            // exec()'s result goes back to the chooser, which tells accepted from rejected by it.
            return exec();
        };
    }

    std::unique_ptr<QWidget> owner_;
    int runs_ = 0;
    bool insideOwner_ = false;
};

// Checks that the request's title, filter and object name reach the QFileDialog and that the
// widget dialog is used rather than the native one, which is what lets the answer reach its line
// edit by name.
TEST_F(QtChooserDialogTest, FileChooserRunsTheFileDialogAsALayer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("profile.bin");
    QString title, filter, name;
    bool nonNative = false;
    QtFileChooser chooser(owner_.get(), true, QStringLiteral("DejaVu Sans"),
                          Runner([&](QDialog* d) {
                              auto* fd = static_cast<QFileDialog*>(d);
                              title = fd->windowTitle();
                              filter = fd->nameFilters().join(";");
                              name = fd->objectName();
                              nonNative = fd->testOption(QFileDialog::DontUseNativeDialog);
                              // selectFile alone may not fill the name field of the widget dialog,
                              // so Qt's internal "fileNameEdit" is set too when it can be found.
                              fd->selectFile(path);
                              if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit"))
                                  edit->setText("profile.bin");
                              static_cast<QDialog*>(fd)->done(QDialog::Accepted);
                          }));
    const auto chosen =
        chooser.Save({"Save profile", "SaveFile(*.bin)", "SaveDialog1", dir.path()});
    EXPECT_EQ(runs_, 1);
    EXPECT_TRUE(insideOwner_);
    EXPECT_TRUE(nonNative);
    EXPECT_EQ(title, "Save profile");
    EXPECT_EQ(filter, "SaveFile(*.bin)");
    EXPECT_EQ(name, "SaveDialog1");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, path);

    // A rejected dialog makes Open return nothing.
    QtFileChooser cancelled(owner_.get(), true, {}, Runner([](QDialog* d) { d->reject(); }));
    EXPECT_FALSE(cancelled.Open({"Load", "LoadFile(*.bin)", "OpenDialog1", dir.path()}));
}

// Without a folder asked for, the first dialog starts in the user's documents (or home), not in
// the working folder; later ones where the last file was chosen.
TEST_F(QtChooserDialogTest, FileDialogsStartInTheDocumentsThenWhereTheLastFileWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList started;
    QString answer;
    // Records the folder each dialog starts in; an empty answer rejects, so the first call tests
    // the starting folder without choosing a file.
    QtFileChooser chooser(owner_.get(), true, {}, Runner([&](QDialog* d) {
                              auto* fd = static_cast<QFileDialog*>(d);
                              started << fd->directory().absolutePath();
                              if (answer.isEmpty()) {
                                  d->reject();
                                  return;
                              }
                              const QFileInfo info(answer);
                              fd->setDirectory(info.absolutePath());
                              fd->selectFile(info.fileName());
                              if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit"))
                                  edit->setText(info.fileName());
                              static_cast<QDialog*>(fd)->done(QDialog::Accepted);
                          }));
    // This cancelled first Open starts in the documents folder and must not change where the next
    // dialog starts.
    EXPECT_FALSE(chooser.Open({"Load", "LoadFile(*.bin)", "OpenDialog1", {}}));
    answer = dir.filePath("macro.bin");
    // The file is created so that the open dialog has an existing file to accept.
    QFile(answer).open(QIODevice::WriteOnly);
    EXPECT_TRUE(chooser.Open({"Load", "LoadFile(*.bin)", "OpenDialog1", {}}));
    EXPECT_TRUE(chooser.Save({"Save", "SaveFile(*.bin)", "SaveDialog1", {}}));
    const QString documents = QDir(UserDocumentsFolder()).absolutePath();
    // If the documents folder were the working folder, the test could not tell the two apart.
    EXPECT_NE(documents, QDir::currentPath());
    // Traced: the cancelled Open and the first accepted Open both start in documents, and only the
    // Save that follows starts in the folder of the file chosen last.
    EXPECT_EQ(started, QStringList({documents, documents, QDir(dir.path()).absolutePath()}));
}

// The dialog must start on the colour passed to Choose, and Choose returns the colour that is
// current when the dialog is accepted.
TEST_F(QtChooserDialogTest, ColourChooserStartsFromTheColourAndGivesTheChoice) {
    QColor started;
    QtColourChooser chooser(owner_.get(), true, QStringLiteral("DejaVu Sans"),
                            Runner([&](QDialog* d) {
                                auto* cd = static_cast<QColorDialog*>(d);
                                started = cd->currentColor();
                                cd->setCurrentColor(QColor(10, 200, 30));
                                cd->accept();
                            }));
    EXPECT_EQ(chooser.Choose(QColor(255, 128, 0)), QColor(10, 200, 30));
    EXPECT_EQ(started, QColor(255, 128, 0));
    EXPECT_TRUE(insideOwner_);

    QtColourChooser cancelled(owner_.get(), true, {}, Runner([](QDialog* d) { d->reject(); }));
    EXPECT_FALSE(cancelled.Choose(Qt::red));
}

}  // namespace
}  // namespace tkmv
