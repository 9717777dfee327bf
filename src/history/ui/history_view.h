// The history of the mouse in the window: every store that replaces more than the edited field
// first keeps a snapshot (the transfer's beforeOverwrite hook); after a whole-image overwrite (the
// restore buttons, a profile load, the factory restore) a notice says what happened and offers
// Undo for ten seconds; the support page's History button lists the snapshots of this mouse,
// newest first, and restores the chosen one. A restore is written the way a profile file is
// loaded (whole image, restart, read), after a snapshot of its own.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "history/history_store.h"
#include "image/transfer/device_session.h"
#include "skin/ui/page_view.h"

class QFrame;
class QLabel;
class QPushButton;

namespace tkmv {

class SkinLabel;

class HistoryView : public QObject, public PageView {
    Q_OBJECT
  public:
    // How long the notice offers Undo.
    static constexpr int kNoticeMs = 10000;

    // `historyButton`: the support page's History button, which opens the list.
    HistoryView(WindowServices& window, SkinLabel* historyButton);

    // The notice (object name "Pnl_HistoryNotice"), its text ("lbl_HistoryNotice") and its Undo
    // button ("Btn_HistoryUndo").
    QFrame* Notice() const { return notice_; }
    // Writes back the snapshot of the overwrite the notice tells of.
    void Undo();
    // Opens the History list (dialog "dlgHistory").
    void OpenHistory();

    void LanguageChanged() override;

  private:
    class SessionEvents;
    void Keep(const std::string& operation, const ImageBytes& before, bool wholeImage);
    MouseIdentity Identity() const;
    // Shows the notice once the running transfer has ended.
    void ShowNoticeWhenIdle();
    void ShowNotice();
    void PlaceNotice();
    void Restore(const Snapshot& snapshot, const std::string& operation);
    // What a notice says: the operation's words and, when no snapshot could be kept, why.
    struct NoticeWords {
        std::string operation;
        std::optional<std::string> error;
    };
    QString NoticeText(const NoticeWords& words) const;
    QString OperationShown(const std::string& words) const;
    // Puts the current language's texts on the open History list.
    void LabelHistory();

    WindowServices& window_;
    SkinLabel* historyButton_;
    QFrame* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QTimer idle_;
    QTimer expiry_;
    // What the next notice says, and the snapshot its Undo writes back (none: no snapshot could
    // be kept, the notice warns instead).
    NoticeWords pending_;
    NoticeWords shown_;
    std::optional<Snapshot> pendingUndo_;
    std::optional<Snapshot> undo_;
    // Before an overwrite, told by the session.
    std::unique_ptr<SessionObserver> observer_;
    ObserverRegistration registration_;
    // The open History list and what it lists.
    QPointer<QDialog> dialog_;
    HistoryListing listing_;
};

}  // namespace tkmv
