#include "app/loading_overlay.h"

#include <QPainter>
#include <algorithm>

namespace tkmv {

TFormLoadingUI::TFormLoadingUI(QWidget* owner, bool layered, std::function<int()> frameCount,
                               std::function<QPixmap(int)> frameAt)
    : QWidget(layered ? owner : nullptr),
      owner_(owner),
      layered_(layered),
      countFrames_(std::move(frameCount)),
      frameAt_(std::move(frameAt)) {
    setObjectName(QStringLiteral("FormLoadingUI"));
    if (!layered_) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, layered_);
    setFixedSize(kWidth, kHeight);
    // A rounded tile: where the window system does not blend translucent windows (X11 without a
    // compositing manager) the see-through background would be a black square.
    setMask(RoundedRegion(rect(), kCornerRadius));
    // At its creation the overlay sits 40 pixels below the centre; every show re-centres it.
    move(CentredPosition() + QPoint(0, kFirstCreationDrop));
    animation_.setInterval(kFrameIntervalMs);
    connect(&animation_, &QTimer::timeout, this, [this] {
        if (frameCount_ <= 0) return;
        frame_ = (frame_ + 1) % frameCount_;
        LoadFrame();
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

void TFormLoadingUI::EnsureFrameCount() {
    if (frameCount_ >= 0) return;
    frameCount_ = countFrames_ ? std::max(0, countFrames_()) : 0;
}

void TFormLoadingUI::LoadFrame() {
    current_ = frameCount_ > 0 && frameAt_ ? frameAt_(frame_ % frameCount_) : QPixmap();
}

void TFormLoadingUI::ShowCentred() {
    EnsureFrameCount();
    if (current_.isNull()) LoadFrame();
    move(CentredPosition());
    if (!isVisible()) show();
    raise();
    if (!animation_.isActive() && frameCount_ > 1) animation_.start();
}

void TFormLoadingUI::HideOverlay() {
    hide();
}

void TFormLoadingUI::hideEvent(QHideEvent* e) {
    // No timer runs and no frame is held while the overlay is hidden: an idle window uses no
    // processor time and keeps no picture of it.
    animation_.stop();
    current_ = QPixmap();
    QWidget::hideEvent(e);
}

void TFormLoadingUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // The dark, partly see-through tile of the window's theme under the wait picture.
    p.setPen(QPen(QColor(0x2C, 0x33, 0x3F), 1));
    p.setBrush(QColor(0x0B, 0x0E, 0x12, 215));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    const QRect target((kWidth - kPictureWidth) / 2, (kHeight - kPictureHeight) / 2, kPictureWidth,
                       kPictureHeight);
    if (!current_.isNull()) {
        p.drawPixmap(target, current_);
        return;
    }
    // No wait picture built in: a plain spinner keeps the overlay meaningful.
    p.setPen(QPen(QColor(255, 255, 255, 220), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(target.adjusted(60, 56, -60, -56), 90 * 16, -270 * 16);
}

}  // namespace tkmv
