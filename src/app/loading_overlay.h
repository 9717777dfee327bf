// The loading overlay shown while the mouse is being talked to: a small always-on-top picture
// with an animated wait sign, centred over the main window.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>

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

    // `layered`: drawn as a layer inside `owner` (platforms that do not let a program place or
    // raise its own top-level windows); otherwise a borderless, always-on-top tool window.
    // `frames` supplies the frames of the wait picture when they are first needed.
    TFormLoadingUI(QWidget* owner, bool layered, std::function<QVector<QPixmap>()> frames);

    // Shows the overlay centred over the owner window (re-centred on every show) and runs the
    // animation while it is visible.
    void ShowCentred();
    void HideOverlay();

    bool Layered() const { return layered_; }
    int Frame() const { return frame_; }
    int FrameCount() const { return frames_.size(); }
    // Where the overlay would be centred now (global coordinates for a window, owner coordinates
    // for a layer), without the drop of the first creation.
    QPoint CentredPosition() const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void EnsureFrames();

    QWidget* owner_;
    bool layered_;
    std::function<QVector<QPixmap>()> loadFrames_;
    QVector<QPixmap> frames_;
    bool framesLoaded_ = false;
    int frame_ = 0;
    QTimer animation_;
};

}  // namespace tkmv
