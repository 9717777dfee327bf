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
#include "image/transfer/device_session.h"
#include "image/transfer/image_transfer.h"
#include "skin/ui/modal_box.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

namespace {

// The window's dark panel with its accent colour, as the message dialog draws it.
QString PanelStyle(const QString& panel) {
    return QStringLiteral(
               "#%1 { background: #1E232C; border: 1px solid #2C333F; border-radius: 8px; }"
               "#%1 QLabel { color: #E6EAF0; background: transparent; border: none; }"
               "#%1 QPushButton { color: #0B0E12; background: #1EC8FF; border: none;"
               " border-radius: 4px; padding: 5px 18px; }"
               "#%1 QPushButton:hover { background: #5AD8FF; }"
               "#%1 QPushButton:pressed { background: #12A0D0; }"
               "#%1 QPushButton:disabled { background: #2C333F; color: #6B7380; }"
               "#%1 QListWidget { background: #14181F; color: #E6EAF0;"
               " border: 1px solid #2C333F; }"
               "#%1 QListWidget::item:selected { background: #1EC8FF; color: #0B0E12; }")
        .arg(panel);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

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
    registration_ = window_.Session().Observe(*observer_);

    notice_ = new QFrame(window_.Window());
    notice_->setObjectName(QStringLiteral("Pnl_HistoryNotice"));
    notice_->setStyleSheet(PanelStyle(notice_->objectName()));
    auto* row = new QHBoxLayout(notice_);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(14);
    noticeText_ = new QLabel(notice_);
    noticeText_->setObjectName(QStringLiteral("lbl_HistoryNotice"));
    noticeText_->setWordWrap(true);
    row->addWidget(noticeText_, 1);
    undoButton_ = new QPushButton(QStringLiteral("Undo"), notice_);
    undoButton_->setObjectName(QStringLiteral("Btn_HistoryUndo"));
    undoButton_->setCursor(Qt::PointingHandCursor);
    row->addWidget(undoButton_);
    notice_->hide();
    connect(undoButton_, &QPushButton::clicked, this, [this] { Undo(); });

    idle_.setInterval(50);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (window_.Session().Link().InTransfer() || window_.InDeviceOperation()) return;
        idle_.stop();
        ShowNotice();
    });
    expiry_.setSingleShot(true);
    expiry_.setInterval(kNoticeMs);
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
        button->setText(window_.Text("Hist01"));
        button->setAccessibleName(window_.Text("Hist02"));
    }
    undoButton_->setText(window_.Text("Hist07"));
    if (window_.FontFamily().isEmpty()) return;
    QFont f = notice_->font();
    f.setFamily(window_.FontFamily());
    notice_->setFont(f);
}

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
    const TakeResult r = HistoryStore().Take(snapshot);
    // A snapshot that cannot be written (a full disk, a folder the user may not write) does not
    // stop the store: a restore of a mouse in trouble must not depend on the host's disk. The
    // notice says plainly that there is no way back.
    if (!r.ok()) {
        pendingText_ = QStringLiteral("%1: no snapshot of the mouse could be kept (%2). "
                                      "This change cannot be undone.")
                           .arg(Q(operation), Q(r.error));
        pendingUndo_.reset();
        ShowNoticeWhenIdle();
        return;
    }
    if (!wholeImage) return;
    pendingText_ = QStringLiteral("%1: done. The settings before it were kept.").arg(Q(operation));
    pendingUndo_ = snapshot;
    ShowNoticeWhenIdle();
}

void HistoryView::ShowNoticeWhenIdle() {
    notice_->hide();
    expiry_.stop();
    idle_.start();
}

void HistoryView::ShowNotice() {
    noticeText_->setText(pendingText_);
    undo_ = pendingUndo_;
    undoButton_->setVisible(undo_.has_value());
    PlaceNotice();
    notice_->show();
    notice_->raise();
    expiry_.start();
}

void HistoryView::PlaceNotice() {
    const int width = std::min(560, window_.Window()->width() - 40);
    notice_->setFixedWidth(width);
    notice_->adjustSize();
    notice_->move((window_.Window()->width() - width) / 2, window_.Window()->height() - notice_->height() - 24);
}

void HistoryView::Undo() {
    notice_->hide();
    expiry_.stop();
    if (!undo_) return;
    const Snapshot snapshot = *undo_;
    undo_.reset();
    // Another mouse may have taken the place of the one the snapshot is of.
    if (!(snapshot.identity == Identity())) {
        window_.ShowMessageText(QStringLiteral("The mouse is not the one the snapshot was taken "
                                               "of (%1); nothing was written.")
                                    .arg(Q(IdentityText(snapshot.identity))));
        return;
    }
    Restore(snapshot, "Undo \"" + snapshot.operation + "\"");
}

void HistoryView::Restore(const Snapshot& snapshot, const std::string& operation) {
    window_.RunDeviceOperation([&] {
        const UserMessage m = window_.Session().Transfer().RestoreImage(snapshot.image, operation).Message();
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
    const HistoryListing listing = HistoryStore().ListOf(Identity());

    auto* dialog = new QDialog(window_.Window());
    dialog->setObjectName(QStringLiteral("dlgHistory"));
    dialog->setWindowTitle(window_.Text("Hist02"));
    ApplyDialogTheme(dialog, window_.FontFamily());
    auto* panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("Pnl_History"));
    panel->setStyleSheet(PanelStyle(panel->objectName()));
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    auto* title = new QLabel(window_.Text("Hist03"), panel);
    title->setObjectName(QStringLiteral("lbl_History"));
    column->addWidget(title);
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("lst_History"));
    list->setMinimumSize(460, 240);
    for (const HistoryEntry& e : listing.entries) {
        list->addItem(QStringLiteral("%1   before %2")
                          .arg(Q(LocalTimeText(e.snapshot.timeMicros)), Q(e.snapshot.operation)));
    }
    if (!listing.entries.empty()) list->setCurrentRow(0);
    column->addWidget(list);
    if (listing.entries.empty()) {
        title->setText(window_.Text("Hist04"));
    }
    if (!listing.warnings.empty()) {
        auto* skipped = new QLabel(
            QStringLiteral("%1 file(s) in %2 were skipped: damaged or not snapshots")
                .arg(listing.warnings.size())
                .arg(Q(HistoryFolder().string())),
            panel);
        skipped->setObjectName(QStringLiteral("lbl_HistorySkipped"));
        skipped->setToolTip(Q(listing.warnings.front()));
        skipped->setWordWrap(true);
        column->addWidget(skipped);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* restore = new QPushButton(window_.Text("Hist05"), panel);
    restore->setObjectName(QStringLiteral("Btn_HistoryRestore"));
    restore->setEnabled(!listing.entries.empty());
    auto* close = new QPushButton(window_.Text("Hist06"), panel);
    close->setObjectName(QStringLiteral("Btn_HistoryClose"));
    buttons->addWidget(restore);
    buttons->addWidget(close);
    column->addLayout(buttons);
    QObject::connect(restore, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);

    const QPointer<QDialog> guard(dialog);
    const int result = window_.RunModal(
        dialog, [&] { return RunDialog(dialog, window_.Window(), window_.Layered()); });
    const int row = guard ? list->currentRow() : -1;
    if (guard) dialog->deleteLater();
    if (result != QDialog::Accepted || row < 0 ||
        row >= static_cast<int>(listing.entries.size())) {
        return;
    }
    const Snapshot& chosen = listing.entries[static_cast<std::size_t>(row)].snapshot;
    Restore(chosen, "Restore snapshot of " + LocalTimeText(chosen.timeMicros));
}

}  // namespace tkmv
