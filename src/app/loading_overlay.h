// The loading overlay shown while the mouse is being talked to: a small always-on-top picture
// with an animated wait sign, centred over the main window.
#pragma once

#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "skin/ui/modal_box.h"

namespace tkmv {

class TFormLoadingUI : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 206;
    static constexpr int kHeight = 196;
    static constexpr int kPictureWidth = 200;
    static constexpr int kPictureHeight = 192;
    static constexpr int kFirstCreationDrop = 40;
    static constexpr int kFrameIntervalMs = 60;
    static constexpr int kCornerRadius = 14;

    // `layered`: drawn as a layer inside `owner` (platforms that do not let a program place or
    // raise its own top-level windows); otherwise a borderless, always-on-top tool window.
    // `frameCount` tells, when the overlay is first shown, how many frames the wait picture has;
    // `frameAt(i)` decodes frame i. Only the frame on screen is held, and none while hidden.
    TFormLoadingUI(QWidget* owner, bool layered, std::function<int()> frameCount,
                   std::function<QPixmap(int)> frameAt);

    // Shows the overlay centred over the owner window (re-centred on every show) and runs the
    // animation while it is visible.
    void ShowCentred();
    void HideOverlay();

    bool Layered() const { return layered_; }
    int Frame() const { return frame_; }
    int FrameCount() const { return frameCount_; }
    // Whether a decoded frame is held (only while the overlay shows).
    bool HoldsFrame() const { return !current_.isNull(); }
    // Where the overlay would be centred now (global coordinates for a window, owner coordinates
    // for a layer), without the drop of the first creation.
    QPoint CentredPosition() const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void EnsureFrameCount();
    void LoadFrame();

    QWidget* owner_;
    bool layered_;
    std::function<int()> countFrames_;
    std::function<QPixmap(int)> frameAt_;
    int frameCount_ = -1;  // not counted yet
    QPixmap current_;
    int frame_ = 0;
    QTimer animation_;
};

}  // namespace tkmv
