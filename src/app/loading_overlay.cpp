#include "app/loading_overlay.h"

#include <QPainter>

namespace tkmv {

TFormLoadingUI::TFormLoadingUI(QWidget* owner, bool layered,
                               std::function<QVector<QPixmap>()> frames)
    : QWidget(layered ? owner : nullptr),
      owner_(owner),
      layered_(layered),
      loadFrames_(std::move(frames)) {
    setObjectName(QStringLiteral("FormLoadingUI"));
    if (!layered_) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, layered_);
    setFixedSize(kWidth, kHeight);
    // At its creation the overlay sits 40 pixels below the centre; every show re-centres it.
    move(CentredPosition() + QPoint(0, kFirstCreationDrop));
    animation_.setInterval(kFrameIntervalMs);
    connect(&animation_, &QTimer::timeout, this, [this] {
        if (frames_.isEmpty()) return;
        frame_ = (frame_ + 1) % frames_.size();
        update();
    });
    hide();
}

QPoint TFormLoadingUI::CentredPosition() const {
    if (!owner_) return {};
    if (layered_) return {(owner_->width() - kWidth) / 2, (owner_->height() - kHeight) / 2};
    const QRect g = owner_->frameGeometry();
    return {g.left() + (g.width() - kWidth) / 2, g.top() + (g.height() - kHeight) / 2};
}

void TFormLoadingUI::EnsureFrames() {
    if (framesLoaded_) return;
    framesLoaded_ = true;
    if (loadFrames_) frames_ = loadFrames_();
}

void TFormLoadingUI::ShowCentred() {
    EnsureFrames();
    move(CentredPosition());
    if (!isVisible()) show();
    raise();
    if (!animation_.isActive() && frames_.size() > 1) animation_.start();
}

void TFormLoadingUI::HideOverlay() {
    hide();
}

void TFormLoadingUI::hideEvent(QHideEvent* e) {
    // No timer runs while the overlay is hidden: an idle window uses no processor time.
    animation_.stop();
    QWidget::hideEvent(e);
}

void TFormLoadingUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target((kWidth - kPictureWidth) / 2, (kHeight - kPictureHeight) / 2, kPictureWidth,
                       kPictureHeight);
    if (!frames_.isEmpty()) {
        p.drawPixmap(target, frames_[frame_ % frames_.size()]);
        return;
    }
    // No wait picture built in: a plain spinner keeps the overlay meaningful.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 0, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(target, 16, 16);
    p.setPen(QPen(QColor(255, 255, 255, 220), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(target.adjusted(60, 56, -60, -56), 90 * 16, -270 * 16);
}

}  // namespace tkmv
