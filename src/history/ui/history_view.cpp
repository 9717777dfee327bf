/*
 * Keeps a snapshot in the history each time the device session reports an overwrite, tells of it
 * in a notice, and lists and restores snapshots. A SessionEvents observer registered with the
 * session forwards BeforeOverwrite to Keep, which writes the snapshot and, on a failure or a
 * whole-image overwrite, stages the notice in pending_ and the snapshot in pendingUndo_. The idle_
 * timer polls until no transfer or device operation runs; ShowNotice then copies the staged state
 * into shown_ and undo_, and expiry_ hides it after kNoticeMs. Undo and the History list both end
 * in Restore, which writes the image inside the window's device operation.
 */
#include "history/ui/history_view.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/device_link.h"
#include "device/message_text.h"
#include "history/ui/operation_text.h"
#include "image/transfer/device_session.h"
#include "image/transfer/image_transfer.h"
#include "skin/ui/modal_box.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

namespace {

// The History list's own widgets in the dark panel (PanelStyleSheet).
const QString kListStyle = QStringLiteral(
    "#%1 QPushButton { padding: 5px 18px; }"
    "#%1 QListWidget { background: #14181F; color: #E6EAF0; border: 1px solid #2C333F; }"
    "#%1 QListWidget::item:selected { background: #1EC8FF; color: #0B0E12; }");

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Adapter so the view receives session callbacks; it holds a reference to the view and is owned by
// observer_, so it lives exactly as long as the view.
class HistoryView::SessionEvents : public SessionObserver {
  public:
    explicit SessionEvents(HistoryView& view) : view_(view) {}
    void BeforeOverwrite(const std::string& operation, const ImageBytes& before,
                         bool wholeImage) override {
        view_.Keep(operation, before, wholeImage);
    }

  private:
    HistoryView& view_;
};

HistoryView::HistoryView(WindowServices& window, SkinLabel* historyButton)
    : window_(window), historyButton_(historyButton) {
    // Before an operation replaces more than one field of the mouse's memory, its image goes
    // into the history.
    observer_ = std::make_unique<SessionEvents>(*this);
    // registration_ is declared after observer_, so it is destroyed before the observer it refers
    // to.
    registration_ = window_.Session().Observe(*observer_);

    // A child of the window, not in any layout: PlaceNotice sizes and moves it over the window's
    // bottom edge.
    notice_ = new QFrame(window_.Window());
    notice_->setObjectName(QStringLiteral("Pnl_HistoryNotice"));
    notice_->setStyleSheet(PanelStyleSheet(notice_->objectName(), kListStyle));
    auto* row = new QHBoxLayout(notice_);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(14);
    noticeText_ = new QLabel(notice_);
    noticeText_->setObjectName(QStringLiteral("lbl_HistoryNotice"));
    noticeText_->setWordWrap(true);
    row->addWidget(noticeText_, 1);
    undoButton_ = new QPushButton(notice_);
    undoButton_->setObjectName(QStringLiteral("Btn_HistoryUndo"));
    undoButton_->setCursor(Qt::PointingHandCursor);
    row->addWidget(undoButton_);
    notice_->hide();
    connect(undoButton_, &QPushButton::clicked, this, [this] { Undo(); });

    idle_.setInterval(50);
    connect(&idle_, &QTimer::timeout, this, [this] {
        // While a transfer or device operation runs the timer keeps ticking, so the notice appears
        // only after the operation that caused it has ended.
        if (window_.Session().Link().InTransfer() || window_.InDeviceOperation()) return;
        idle_.stop();
        ShowNotice();
    });
    expiry_.setSingleShot(true);
    expiry_.setInterval(kNoticeMs);
    // Dropping undo_ here makes a late Undo a no-op, since Undo returns on an empty undo_.
    connect(&expiry_, &QTimer::timeout, this, [this] {
        notice_->hide();
        undo_.reset();
    });

    if (SkinLabel* button = historyButton_) {
        connect(button, &SkinLabel::clicked, this, [this] { OpenHistory(); });
    }
    LanguageChanged();
}

void HistoryView::LanguageChanged() {
    if (SkinLabel* button = historyButton_) {
        button->setText(window_.Text("HistButton"));
        button->setAccessibleName(window_.Text("HistButtonName"));
    }
    undoButton_->setText(window_.Text("HistUndo"));
    // An open notice is retranslated from shown_, not pending_, which may already hold a newer
    // staged notice.
    if (notice_->isVisible()) {
        noticeText_->setText(NoticeText(shown_));
        PlaceNotice();
    }
    LabelHistory();
    if (window_.FontFamily().isEmpty()) return;
    QFont f = notice_->font();
    f.setFamily(window_.FontFamily());
    notice_->setFont(f);
}

QString HistoryView::OperationShown(const std::string& words) const {
    return OperationText(words, [this](std::string_view key) { return window_.Text(key); });
}

QString HistoryView::NoticeText(const NoticeWords& words) const {
    const QString operation = OperationShown(words.operation);
    if (!words.error) return window_.Text("HistDone").arg(operation);
    return window_.Text("HistNotKept").arg(operation, Q(*words.error));
}

// With no reported identity, manufacturer and product stay 0.
MouseIdentity HistoryView::Identity() const {
    DeviceSession& session = window_.Session();
    MouseIdentity id;
    id.vendorId = session.Link().ConnectedVendorId();
    id.productId = session.Link().ConnectedProductId();
    if (const auto& reported = session.ReportedIdentity()) {
        id.manufacturer = (*reported)[0];
        id.product = (*reported)[1];
    }
    return id;
}

void HistoryView::Keep(const std::string& operation, const ImageBytes& before, bool wholeImage) {
    Snapshot snapshot;
    snapshot.image = before;
    snapshot.timeMicros = NowMicros();
    snapshot.operation = operation;
    snapshot.identity = Identity();
    // A fresh store each time, with the default folder and keep count.
    const TakeResult r = HistoryStore().Take(snapshot);
    // A snapshot that cannot be written (a full disk, a folder the user may not write) does not
    // stop the store: a restore of a mouse in trouble must not depend on the host's disk. The
    // notice says plainly that there is no way back.
    if (!r.ok()) {
        pending_ = NoticeWords{operation, r.error};
        pendingUndo_.reset();
        ShowNoticeWhenIdle();
        return;
    }
    // Partial overwrites are kept silently; only a whole-image overwrite, or any failed snapshot,
    // gets a notice.
    if (!wholeImage) return;
    pending_ = NoticeWords{operation, std::nullopt};
    // Undo writes this in-memory copy, so it works whether Take wrote a file or found the same
    // image (Same).
    pendingUndo_ = snapshot;
    ShowNoticeWhenIdle();
}

void HistoryView::ShowNoticeWhenIdle() {
    // A new staged notice hides the shown one and stops its expiry; restarting idle_ replaces any
    // wait already running.
    notice_->hide();
    expiry_.stop();
    idle_.start();
}

void HistoryView::ShowNotice() {
    shown_ = pending_;
    noticeText_->setText(NoticeText(shown_));
    undo_ = pendingUndo_;
    undoButton_->setVisible(undo_.has_value());
    PlaceNotice();
    notice_->show();
    notice_->raise();
    expiry_.start();
}

void HistoryView::PlaceNotice() {
    // Width at most 560 and 40 less than the window; adjustSize then sets the height for the
    // wrapped text. An 800-wide window gives width 560 at x 120, 24 px above the bottom.
    const int width = std::min(560, window_.Window()->width() - 40);
    notice_->setFixedWidth(width);
    notice_->adjustSize();
    notice_->move((window_.Window()->width() - width) / 2, window_.Window()->height() - notice_->height() - 24);
}

void HistoryView::Undo() {
    notice_->hide();
    expiry_.stop();
    // undo_ is empty after expiry, after OpenHistory, and for a notice that warns no snapshot was
    // kept.
    if (!undo_) return;
    const Snapshot snapshot = *undo_;
    undo_.reset();
    // Another mouse may have taken the place of the one the snapshot is of.
    if (!(snapshot.identity == Identity())) {
        window_.ShowMessageText(
            window_.Text("HistOtherMouse").arg(Q(IdentityText(snapshot.identity))));
        return;
    }
    // These words match the nested HistOpUndo form, so the window shows them translated, the inner
    // operation too.
    Restore(snapshot, "Undo \"" + snapshot.operation + "\"");
}

void HistoryView::Restore(const Snapshot& snapshot, const std::string& operation) {
    window_.RunDeviceOperation([&] {
        const UserMessage m = window_.Session().Transfer().RestoreImage(snapshot.image, operation).Message();
        // An empty message means the restore has nothing to report.
        if (!m.Empty()) {
            window_.ShowMessageText(QString::fromStdString(MessageText(
                m, [this](std::string_view key) { return window_.Text(key).toStdString(); })));
        }
    });
}

void HistoryView::OpenHistory() {
    // The list restores what it shows; the notice's Undo does not run beside it.
    notice_->hide();
    expiry_.stop();
    undo_.reset();
    // Held in listing_ so LabelHistory can relabel the entries while the dialog is open.
    listing_ = HistoryStore().ListOf(Identity());
    const HistoryListing& listing = listing_;

    auto* dialog = new QDialog(window_.Window());
    dialog->setObjectName(QStringLiteral("dlgHistory"));
    ApplyDialogTheme(dialog, window_.FontFamily());
    QVBoxLayout* column = AddDialogPanel(dialog, QStringLiteral("Pnl_History"), kListStyle);
    QWidget* panel = column->parentWidget();
    column->setContentsMargins(16, 14, 16, 14);
    auto* title = new QLabel(panel);
    title->setObjectName(QStringLiteral("lbl_History"));
    column->addWidget(title);
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("lst_History"));
    list->setMinimumSize(460, 240);
    // Items start empty; LabelHistory fills their texts, so a language change relabels them the
    // same way.
    for (std::size_t i = 0; i < listing.entries.size(); ++i) list->addItem(QString());
    if (!listing.entries.empty()) list->setCurrentRow(0);
    column->addWidget(list);
    if (!listing.warnings.empty()) {
        auto* skipped = new QLabel(panel);
        skipped->setObjectName(QStringLiteral("lbl_HistorySkipped"));
        // The tooltip shows only the first warning; the label gives the count and the folder.
        skipped->setToolTip(Q(listing.warnings.front()));
        skipped->setWordWrap(true);
        column->addWidget(skipped);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* restore = new QPushButton(panel);
    restore->setObjectName(QStringLiteral("Btn_HistoryRestore"));
    restore->setEnabled(!listing.entries.empty());
    auto* close = new QPushButton(panel);
    close->setObjectName(QStringLiteral("Btn_HistoryClose"));
    buttons->addWidget(restore);
    buttons->addWidget(close);
    column->addLayout(buttons);
    QObject::connect(restore, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
    // Set so LabelHistory, also called from LanguageChanged, finds the open dialog.
    dialog_ = dialog;
    LabelHistory();

    // Tells whether the dialog was destroyed during the modal run; then row is -1 and nothing is
    // restored.
    const QPointer<QDialog> guard(dialog);
    const int result = window_.RunModal(
        dialog, [&] { return RunDialog(dialog, window_.Window(), window_.Layered()); });
    // The row is read before deleteLater, as the list is a child of the dialog.
    const int row = guard ? list->currentRow() : -1;
    if (guard) dialog->deleteLater();
    dialog_ = nullptr;
    if (result != QDialog::Accepted || row < 0 ||
        row >= static_cast<int>(listing.entries.size())) {
        listing_ = {};
        return;
    }
    // Copied before listing_ is cleared, since `listing` refers to listing_.
    const Snapshot chosen = listing.entries[static_cast<std::size_t>(row)].snapshot;
    listing_ = {};
    // These words match the HistOpSnapshot form, so they are shown translated with the time
    // carried over.
    Restore(chosen, "Restore snapshot of " + LocalTimeText(chosen.timeMicros));
}

void HistoryView::LabelHistory() {
    // A QPointer: null when no list is open or the dialog was deleted.
    QDialog* dialog = dialog_;
    if (!dialog) return;
    const auto text = [this](std::string_view key) { return window_.Text(key); };
    dialog->setWindowTitle(text("HistTitle"));
    if (auto* title = dialog->findChild<QLabel*>(QStringLiteral("lbl_History")))
        title->setText(text(listing_.entries.empty() ? "HistEmpty" : "HistHeading"));
    if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lst_History"))) {
        list->setAccessibleName(text("HistTitle"));
        // Bounded by both counts, since the list has one item per entry of listing_.
        for (int i = 0; i < list->count() && i < static_cast<int>(listing_.entries.size()); ++i) {
            const Snapshot& s = listing_.entries[static_cast<std::size_t>(i)].snapshot;
            list->item(i)->setText(text("HistEntry").arg(Q(LocalTimeText(s.timeMicros)),
                                                         OperationShown(s.operation)));
        }
    }
    if (auto* skipped = dialog->findChild<QLabel*>(QStringLiteral("lbl_HistorySkipped"))) {
        skipped->setText(text("HistSkipped")
                             .arg(QString::number(listing_.warnings.size()),
                                  Q(HistoryFolder().string())));
    }
    if (auto* restore = dialog->findChild<QPushButton*>(QStringLiteral("Btn_HistoryRestore")))
        restore->setText(text("HistRestore"));
    if (auto* close = dialog->findChild<QPushButton*>(QStringLiteral("Btn_HistoryClose")))
        close->setText(text("HistClose"));
    if (window_.FontFamily().isEmpty()) return;
    QFont f = dialog->font();
    f.setFamily(window_.FontFamily());
    dialog->setFont(f);
}

}  // namespace tkmv
