// The notice the window shows over its pages while no mouse is connected: that none was found
// and that it is to be plugged in, or, where one is plugged in but may not be opened, how to give
// the user access. The pages' defaults stay visible around it; clicks pass through it.
#pragma once

#include <span>

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace tkmv {

class SkinLabel;

struct NoticeLook {
    QColor text;    // body text
    QColor back;    // panel
    QColor accent;  // title and border
    QString fontFamily;
};

class NoMouseNotice : public QWidget {
    Q_OBJECT
  public:
    explicit NoMouseNotice(QWidget* parent);

    void SetTexts(const QString& title, const QString& body);
    void SetLook(const NoticeLook& look);
    QString Title() const;
    QString Body() const;
    // Places the notice centred over the columns `left`..`right`, near the bottom `bottom`, but
    // not above `top` (what lies above stays visible).
    void Place(int left, int right, int top, int bottom);
    // Places it over the key page's labels, below the combination options that show a caption
    // (the window's whole width when no key label shows).
    void PlaceOverKeys(std::span<SkinLabel* const> keys, std::span<SkinLabel* const> options);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    NoticeLook look_;
    QLabel* title_;
    QLabel* body_;
};

}  // namespace tkmv
