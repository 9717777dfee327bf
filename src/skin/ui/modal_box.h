// Modal dialogs of the main window. Where the platform places and raises top-level windows
// (X11), a dialog is its own window; where it does not (Wayland, offscreen), the dialog is drawn
// as a layer inside the main window over a dimmed backdrop that takes all pointer input, and a
// local event loop makes it modal.
#pragma once

#include <QDialog>
#include <QRegion>
#include <QString>
#include <QWidget>

class QVBoxLayout;

class QLabel;
class QPushButton;

namespace tkmv {

// The region of a rectangle with rounded corners (window shapes of the overlay and the dialogs).
QRegion RoundedRegion(const QRect& r, int radius);

// The message dialog (RefreshFormMessagDialog): the text and one OK button, no icon, in the
// language's font. Object names: the dialog "FormMessagDialog" (or the `objectName` given), its
// text "lbl_Message", its button "Btn_MessageOK".
class MessageBox : public QWidget {
    Q_OBJECT
  public:
    MessageBox(QWidget* owner, bool layered, const QString& text, const QString& fontFamily,
               const QString& objectName = QStringLiteral("FormMessagDialog"));

    // Shows the box and returns when it has been closed with OK (or closed otherwise).
    void Exec();
    QString Text() const;
    QPushButton* OkButton() const { return ok_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void Finish();

    QWidget* owner_;
    bool layered_;
    QWidget* panel_;
    QLabel* label_;
    QPushButton* ok_;
    bool done_ = false;
};

// Runs `dialog` modally: as its own window with exec(), or, when `layered`, as a child layer of
// `owner` centred over it on a dimmed backdrop. Returns the dialog's result.
int RunDialog(QDialog* dialog, QWidget* owner, bool layered);

// The style sheet of the dialogs: the window's dark theme with its accent colour.
QString DialogStyleSheet();

// The dark panel of the program's own dialogs (History, Desktop) and of notices drawn like them:
// the panel named `panel`, its captions and its buttons in the accent colour; `more` adds the
// rules of the panel's other widgets (each with "#%1 " before it, `panel` put in for %1).
QString PanelStyleSheet(const QString& panel, const QString& more = QString());

// Fills `dialog` with one such panel (object name `panel`, its style `more` as above) and
// returns the panel's column, into which the caller puts the dialog's widgets.
QVBoxLayout* AddDialogPanel(QDialog* dialog, const QString& panel, const QString& more);

// Gives a dialog built from standard widgets (the file dialog) the window's dark colours and the
// language's font family.
void ApplyDialogTheme(QWidget* dialog, const QString& fontFamily);

}  // namespace tkmv
