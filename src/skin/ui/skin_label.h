// SkinLabel: the building block of the skinned window. A label that shows a picture or a caption
// on a transparent background and reports pointer activity as signals. Buttons, pictures and the
// page covers of the main window are all SkinLabels.
//
// For the keyboard and assistive technology a label can also be focused and activated: Enter or
// Space (and an assistive "press" action) do what a left click does. What a label is to a screen
// reader (button, check box, slider, hidden decoration, ...) is worked out by the accessibility
// layer (skin/ui/accessibility.h) from its name, its connections and its picture; a builder or view
// states it here only where that cannot be known otherwise.
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QStyle>

namespace tkmv {

class SkinLabel;

// What a label is to the keyboard and to assistive technology. Auto: decided by the accessibility
// layer.
enum class SkinRole { Auto, Hidden, Text, Button, CheckBox, Radio, MenuItem, Slider };

// Implemented by the accessibility layer (skin/ui/accessibility.cpp).
// Whether the label takes the keyboard focus (a control that acts when clicked, shown).
bool SkinLabelTakesFocus(const SkinLabel& label);
// Moves the focus to the next (step > 0) or previous control of the label's group, or changes the
// value of a bar; true when the key was used.
bool SkinLabelArrow(SkinLabel& label, int key);
// Paints the keyboard focus mark over the label.
void PaintSkinFocusMark(SkinLabel& label);
// Whether the last key or button the user pressed in the program was a key (the focus mark is
// drawn only then).
bool SkinKeyboardInUse();

class SkinLabel : public QLabel {
    Q_OBJECT
  public:
    explicit SkinLabel(QWidget* parent = nullptr) : QLabel(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
        setAlignment(Qt::AlignCenter);
    }

    // A cover swallows every mouse event that reaches it while it is visible, so the controls below
    // it cannot be used.
    void setCover(bool cover) { cover_ = cover; }
    bool isCover() const { return cover_; }

    // True while the left button went down on this label and has not been released yet.
    bool isPressedDown() const { return pressedDown_; }
    // True while the pointer is over this label.
    bool isHovered() const { return hovered_; }

    // The skin picture shown (set by Skin::SetPicture): its name tells a check or selection state
    // ("CbS_E" checked, "RdS_D" not, "SetS_03" selected).
    void setPictureName(const QString& name) { pictureName_ = name; }
    const QString& pictureName() const { return pictureName_; }

    // A value bar's state, set by the view that draws the bar on the bar's first cell: the cell
    // (1-based) that stands for the shown value (0: none) and the value as the page shows it
    // ("2400", "500 ms"). Without it the accessibility layer reads the bar from its pictures.
    void setBarValue(int cell, const QString& text) {
        barCell_ = cell;
        barText_ = text;
    }
    bool hasBarValue() const { return barCell_ >= 0; }
    int barCell() const { return barCell_; }
    const QString& barText() const { return barText_; }

    // What the label is to a screen reader; Auto lets the accessibility layer decide.
    void setSkinRole(SkinRole role) { role_ = role; }
    SkinRole skinRole() const { return role_; }

    // Whether anything listens to the label's pointer signals: it is then a control, not only a
    // picture or a caption.
    bool isClickable() const {
        return isSignalConnected(QMetaMethod::fromSignal(&SkinLabel::clicked)) ||
               isSignalConnected(QMetaMethod::fromSignal(&SkinLabel::pressed)) ||
               isSignalConnected(QMetaMethod::fromSignal(&SkinLabel::released)) ||
               isSignalConnected(QMetaMethod::fromSignal(&SkinLabel::doubleClicked));
    }

    // A caption longer than the label is drawn in a smaller size (down to 6 points) so that it
    // stays inside the label's picture.
    void setShrinkToFit(bool shrink) {
        shrinkToFit_ = shrink;
        update();
    }

    // Whether the focus mark is drawn: only while the keyboard brought the focus here (or is used
    // here), never after the pointer was used.
    bool focusRingShown() const { return ringShown_ && hasFocus(); }
    void hideFocusRing() {
        if (!ringShown_) return;
        ringShown_ = false;
        update();
    }

    // Does what a left click does: pressed, released, clicked.
    void activate() {
        emit pressed();
        emit released();
        emit clicked();
    }

  signals:
    void clicked();
    void pressed();
    void released();
    void entered();
    void left();
    void doubleClicked();

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!ringShown_) {
            ringShown_ = true;
            update();
        }
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                if (!e->isAutoRepeat()) activate();
                e->accept();
                return;
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
                if (SkinLabelArrow(*this, e->key())) {
                    e->accept();
                    return;
                }
                break;
            default:
                break;
        }
        QLabel::keyPressEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        QLabel::showEvent(e);
        setFocusPolicy(SkinLabelTakesFocus(*this) ? Qt::TabFocus : Qt::NoFocus);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLabel::focusInEvent(e);
        const Qt::FocusReason r = e->reason();
        ringShown_ = SkinKeyboardInUse() &&
                     (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
                      r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLabel::focusOutEvent(e);
        ringShown_ = false;
        update();
    }
    void paintEvent(QPaintEvent* e) override {
        if (!isEnabled() && !pixmap().isNull()) {
            // A control that cannot be used now: its own picture, faded (the style's disabled
            // picture would take the see-through key colour of the window).
            QPainter p(this);
            p.setOpacity(0.35);
            const QPixmap picture = pixmap();
            const QRect r = hasScaledContents()
                                ? contentsRect()
                                : QStyle::alignedRect(layoutDirection(), alignment(),
                                                      picture.deviceIndependentSize().toSize(),
                                                      contentsRect());
            p.drawPixmap(r, picture);
        } else if (!PaintShrunkText()) {
            QLabel::paintEvent(e);
        }
        if (focusRingShown()) PaintSkinFocusMark(*this);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The pointer is in use: the keyboard focus keeps its place but is no longer marked.
        if (auto* focused = qobject_cast<SkinLabel*>(QApplication::focusWidget()))
            focused->hideFocusRing();
        if (e->button() == Qt::LeftButton) {
            pressedDown_ = true;
            emit pressed();
        }
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && pressedDown_) {
            pressedDown_ = false;
            const bool inside = rect().contains(e->position().toPoint());
            emit released();
            if (inside) emit clicked();
        }
        e->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) emit doubleClicked();
        e->accept();
    }
    void enterEvent(QEnterEvent* e) override {
        hovered_ = true;
        QLabel::enterEvent(e);
        emit entered();
    }
    void leaveEvent(QEvent* e) override {
        hovered_ = false;
        QLabel::leaveEvent(e);
        emit left();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (cover_) {
            e->accept();
            return;
        }
        QLabel::mouseMoveEvent(e);
    }

  private:
    bool PaintShrunkText() {
        if (!shrinkToFit_ || text().isEmpty() || !pixmap().isNull() || textFormat() == Qt::RichText)
            return false;
        const QRect room = contentsRect().adjusted(margin() + 4, 0, -margin() - 4, 0);
        QFont f = font();
        if (QFontMetrics(f).horizontalAdvance(text()) <= room.width()) return false;
        while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(text()) > room.width())
            f.setPointSizeF(f.pointSizeF() - 0.5);
        QPainter p(this);
        p.setFont(f);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 foregroundRole()));
        p.drawText(room, static_cast<int>(alignment()), text());
        return true;
    }

    QString pictureName_;
    QString barText_;
    int barCell_ = -1;
    SkinRole role_ = SkinRole::Auto;
    bool cover_ = false;
    bool pressedDown_ = false;
    bool hovered_ = false;
    bool ringShown_ = false;
    bool shrinkToFit_ = false;
};

}  // namespace tkmv
