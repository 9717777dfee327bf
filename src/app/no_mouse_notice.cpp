/*
 * A widget that ignores the mouse and shows a bold title over an optional wrapped body on a
 * translucent rounded panel with an accent border and a left accent bar. SetLook stores the
 * colours for paintEvent and gives them to the labels as style sheets. PlaceOverKeys measures the
 * visible key labels and the captioned option labels in the parent's coordinates, then Place sizes
 * the panel to its layout at the chosen width.
 */
#include "app/no_mouse_notice.h"

#include "skin/ui/skin_label.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tkmv {

namespace {
constexpr int kMaxWidth = 700;
constexpr int kMargin = 22;    // from the bottom edge
constexpr int kMinMargin = 4;  // ... where the controls above leave no more room
}  // namespace

NoMouseNotice::NoMouseNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Pnl_NoMouse"));
    // Mouse events go to the widgets underneath, so the pages stay clickable through the notice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 7, 16, 8);
    layout->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbl_NoMouseTitle"));
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("lbl_NoMouseText"));
    body_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addWidget(body_);
    hide();
}

void NoMouseNotice::SetTexts(const QString& title, const QString& body) {
    title_->setText(title);
    body_->setText(body);
    // An empty body is hidden so the layout keeps no blank line or spacing for it.
    body_->setVisible(!body.isEmpty());
    setAccessibleName(title);
    setAccessibleDescription(body);
}

void NoMouseNotice::SetLook(const NoticeLook& look) {
    look_ = look;
    const QString family =
        look.fontFamily.isEmpty() ? QString() : QStringLiteral("font-family: \"%1\";").arg(look.fontFamily);
    title_->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-weight: bold;"
                                         " font-size: 11pt; %2")
                              .arg(look.accent.name(), family));
    body_->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 9pt; %2")
                             .arg(look.text.name(), family));
    update();
}

QString NoMouseNotice::Title() const {
    return title_->text();
}

QString NoMouseNotice::Body() const {
    return body_->text();
}

void NoMouseNotice::Place(int left, int right, int top, int bottom) {
    const int w = std::min(kMaxWidth, right - left);
    const int h = layout()->totalHeightForWidth(w);
    const int y = std::max(top, bottom - h - kMargin);
    // Example: left 0, right 1000, bottom 600, h 80 gives w 700 and x 150. With top 510, y =
    // max(510, 498) = 510, kept. With top 530, y becomes min(530, 516) = 516, so at least 4 px
    // stay free below even if the notice then overlaps what lies above.
    setGeometry(left + (right - left - w) / 2, std::min(y, bottom - h - kMinMargin), w, h);
}

void NoMouseNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = look_.back;
    // An alpha of 240 of 255 lets the page show faintly through the panel.
    back.setAlpha(240);
    p.setBrush(back);
    p.setPen(QPen(look_.accent, 1.5));
    // The rectangle is inset by 1 px so the 1.5 px pen is not clipped at the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    // A bar in the accent colour down the left edge, as the skin's page buttons have.
    p.setPen(Qt::NoPen);
    p.setBrush(look_.accent);
    p.drawRoundedRect(QRectF(6, 10, 3, height() - 20), 1.5, 1.5);
}

void NoMouseNotice::PlaceOverKeys(std::span<SkinLabel* const> keys,
                                  std::span<SkinLabel* const> options) {
    QWidget* window = parentWidget();
    if (!window) return;
    QRect area;
    for (SkinLabel* key : keys) {
        // Uniting with the initially null rect yields the first key's rect, so area becomes the
        // bounds of all visible keys.
        if (key && !key->isHidden()) area |= QRect(key->mapTo(window, QPoint()), key->size());
    }
    if (area.isEmpty()) area = window->rect();
    int below = area.bottom();
    for (SkinLabel* option : options) {
        if (option && !option->isHidden() && !option->text().trimmed().isEmpty()) {
            // Mapping the point (0, height) gives the option's bottom edge in window coordinates.
            below = std::max(below, option->mapTo(window, QPoint(0, option->height())).y());
        }
    }
    // The notice starts 4 px under the lowest captioned option and may reach down to the window's
    // bottom.
    Place(area.left(), area.right(), below + 4, window->height());
}

}  // namespace tkmv
