/*
 * Implements the chooser interfaces twice. The Qt choosers build a QFileDialog or QColorDialog on
 * the stack over the owner, give it the dark theme and font, and run it through the optional
 * ModalRunner. The scripted choosers pop answers a test queued and record every request. The Qt
 * file chooser remembers the folder of the last accepted file and starts later dialogs there. Both
 * Qt choosers turn layering off when they have no owner, so a layered dialog always has a widget
 * to sit in.
 */
#include "skin/ui/choosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "skin/ui/modal_box.h"

namespace tkmv {
namespace {

// Hands the dialog and a ready exec closure to the window's runner, so it can mark the window
// modal around the call. Without a runner the closure runs directly.
int RunWith(const ModalRunner& runner, QDialog* dialog, QWidget* owner, bool layered) {
    const auto exec = [dialog, owner, layered] { return RunDialog(dialog, owner, layered); };
    return runner ? runner(dialog, exec) : exec();
}

}  // namespace

// Falls back to the home folder in two cases: when Qt reports no documents location (an empty
// string), and when the reported folder does not exist on disk.
QString UserDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QtFileChooser::QtFileChooser(QWidget* owner, bool layered, QString fontFamily, ModalRunner runner)
    : owner_(owner),
      layered_(layered && owner),
      fontFamily_(std::move(fontFamily)),
      runner_(std::move(runner)) {}

std::optional<QString> QtFileChooser::Open(const FileRequest& request) {
    return Ask(request, false);
}

std::optional<QString> QtFileChooser::Save(const FileRequest& request) {
    return Ask(request, true);
}

// Builds a fresh dialog for each request, so only lastFolder_ carries over between calls. Save
// uses AnyFile, so a name not yet on disk may be typed; Open uses ExistingFile.
std::optional<QString> QtFileChooser::Ask(const FileRequest& request, bool save) {
    QFileDialog dialog(owner_);
    dialog.setObjectName(request.objectName);
    // A native dialog is its own window, which a layer cannot be.
    dialog.setOption(QFileDialog::DontUseNativeDialog, layered_);
    if (!request.nameFilter.isEmpty()) dialog.setNameFilter(request.nameFilter);
    dialog.setDirectory(!request.directory.isEmpty() ? request.directory
                        : !lastFolder_.isEmpty()       ? lastFolder_
                                                       : UserDocumentsFolder());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(request.title);
    ApplyDialogTheme(&dialog, fontFamily_);
    // A rejected dialog and an accepted one with no file both count as cancel. lastFolder_ changes
    // only on acceptance.
    const int result = RunWith(runner_, &dialog, owner_, layered_);
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
    lastFolder_ = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}

QtColourChooser::QtColourChooser(QWidget* owner, bool layered, QString fontFamily,
                                 ModalRunner runner)
    : owner_(owner),
      layered_(layered && owner),
      fontFamily_(std::move(fontFamily)),
      runner_(std::move(runner)) {}

// Unlike the file dialog, whose object name comes from the request, this one always uses a fixed
// object name. The colour is read only when the dialog was accepted.
std::optional<QColor> QtColourChooser::Choose(QColor initial) {
    QColorDialog dialog(initial, owner_);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, layered_);
    ApplyDialogTheme(&dialog, fontFamily_);
    const int result = RunWith(runner_, &dialog, owner_, layered_);
    if (result != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QString> ScriptedFileChooser::Open(const FileRequest& request) {
    return Next(request, false);
}

std::optional<QString> ScriptedFileChooser::Save(const FileRequest& request) {
    return Next(request, true);
}

// The request is recorded before the queue is checked, so a request cancelled for lack of an
// answer still shows in Requests(). Example: queue one Answer(std::nullopt), then call Open twice.
// This gives two recorded requests, both cancelled, and Pending() 0.
std::optional<QString> ScriptedFileChooser::Next(const FileRequest& request, bool save) {
    asked_.push_back({save, request});
    if (answers_.empty()) return std::nullopt;
    const Queued answer = answers_.front();
    answers_.pop_front();
    if (!answer.chosen) return std::nullopt;
    return answer.path;
}

// As for files: the starting colour is recorded even when the queue is empty and the answer is
// cancel.
std::optional<QColor> ScriptedColourChooser::Choose(QColor initial) {
    asked_.push_back(initial);
    if (answers_.empty()) return std::nullopt;
    const std::optional<QColor> answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace tkmv
