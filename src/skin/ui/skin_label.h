// SkinLabel: the building block of the skinned window. A label that shows a picture or a caption
// on a transparent background and reports pointer activity as signals. Buttons, pictures and the
// page covers of the main window are all SkinLabels.
#pragma once

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tkmv {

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

  signals:
    void clicked();
    void pressed();
    void released();
    void entered();
    void left();
    void doubleClicked();

  protected:
    void mousePressEvent(QMouseEvent* e) override {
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
    bool cover_ = false;
    bool pressedDown_ = false;
    bool hovered_ = false;
};

}  // namespace tkmv
