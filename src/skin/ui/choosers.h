// The file and colour choosers of the window behind small interfaces, so that the pages ask for a
// file or a colour without knowing which dialog answers: the Qt dialogs in the program, queued
// answers in tests.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tkmv {

// What a file dialog is asked for.
struct FileRequest {
    QString title;       // the dialog's title (a language text)
    QString nameFilter;  // e.g. "LoadFile(*.bin)"
    QString objectName;  // e.g. "OpenDialog1"
    QString directory;   // the folder it starts in; empty: the last one used, at first the
                         // user's documents (UserDocumentsFolder)
};

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // The chosen existing file, or nothing when the user cancelled.
    virtual std::optional<QString> Open(const FileRequest& request) = 0;
    // The chosen file name to write, or nothing when the user cancelled.
    virtual std::optional<QString> Save(const FileRequest& request) = 0;
};

class ColourChooser {
  public:
    virtual ~ColourChooser() = default;
    // The chosen colour, starting from `initial`, or nothing when the user cancelled.
    virtual std::optional<QColor> Choose(QColor initial) = 0;
};

// Runs a dialog modally and returns its result. The window passes its own (which marks the
// window modal while it runs); the default just calls `exec`.
using ModalRunner = std::function<int(QWidget* dialog, const std::function<int()>& exec)>;

// The Qt file dialog over `owner`: non-native and drawn as a layer inside the owner when
// `layered`, in the window's dark theme and the language's font.
// The user's documents folder, or the home folder where there is none: where file dialogs
// start, rather than in the program's working folder.
QString UserDocumentsFolder();

class QtFileChooser : public FileChooser {
  public:
    QtFileChooser(QWidget* owner, bool layered, QString fontFamily, ModalRunner runner = {});
    std::optional<QString> Open(const FileRequest& request) override;
    std::optional<QString> Save(const FileRequest& request) override;

  private:
    std::optional<QString> Ask(const FileRequest& request, bool save);

    QWidget* owner_;
    bool layered_;
    QString fontFamily_;
    ModalRunner runner_;
    QString lastFolder_;
};

// The Qt colour dialog (ColorDialog1), likewise.
class QtColourChooser : public ColourChooser {
  public:
    QtColourChooser(QWidget* owner, bool layered, QString fontFamily, ModalRunner runner = {});
    std::optional<QColor> Choose(QColor initial) override;

  private:
    QWidget* owner_;
    bool layered_;
    QString fontFamily_;
    ModalRunner runner_;
};

// Answers queued by a test, in order; a request with nothing queued is answered as cancelled.
// Every request is kept so that the test can check what was asked.
class ScriptedFileChooser : public FileChooser {
  public:
    struct Asked {
        bool save;
        FileRequest request;
    };

    // The next request is answered with `answer`; nothing stands for cancel.
    void Answer(const std::optional<QString>& answer) {
        answers_.push_back({answer.has_value(), answer.value_or(QString())});
    }
    std::optional<QString> Open(const FileRequest& request) override;
    std::optional<QString> Save(const FileRequest& request) override;

    const std::vector<Asked>& Requests() const { return asked_; }
    // Answers not used yet.
    std::size_t Pending() const { return answers_.size(); }

  private:
    std::optional<QString> Next(const FileRequest& request, bool save);

    struct Queued {
        bool chosen;
        QString path;
    };
    std::deque<Queued> answers_;
    std::vector<Asked> asked_;
};

class ScriptedColourChooser : public ColourChooser {
  public:
    void Answer(std::optional<QColor> answer) { answers_.push_back(answer); }
    std::optional<QColor> Choose(QColor initial) override;

    // The colour each request started from.
    const std::vector<QColor>& Requests() const { return asked_; }
    std::size_t Pending() const { return answers_.size(); }

  private:
    std::deque<std::optional<QColor>> answers_;
    std::vector<QColor> asked_;
};

}  // namespace tkmv
