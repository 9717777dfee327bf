// The hidden recoil-macro editor of the recoil page: the ten recoil macros' names, the event list
// of the selected one, recording of the left button, and the row menus with the insert box, bound
// to the core's recoil-macro editor. The controls are shown while the access flag is on: a
// double-click on the recoil page background counts towards the access-code dialog (the counter
// is shared with the engineer unlock) or, with the flag on, clears it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <optional>

#include "engineer/engineer_unlock.h"
#include "fire/recoil_macro_editor.h"
#include "macros/ui/global_capture.h"
#include "skin/ui/page_view.h"

class QFrame;
class QListWidget;
class QMouseEvent;

namespace tkmv {

class RecoilMacroView : public QObject, public PageView {
    Q_OBJECT
  public:
    RecoilMacroView(WindowServices& window, RecoilEditor& recoil, EngineerUnlock& unlock);

    RecoilMacroEditor& Editor() { return editor_; }
    bool Shown() const { return shown_; }

    void ImageShown() override;
    void LanguageChanged() override;
    void CloseMenus() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Img_Base_6DblClick.
    void BackgroundDoubleClick();
    void ShowControls(bool shown);
    void ShowNames(int select);
    void ShowRows();
    void Rename();
    void DeleteRow();
    void StartOrStop();
    void StopRecording();
    void ChooseDelay(DelayMode mode);
    DelayHeader Spacing() const;
    bool ListMouse(QListWidget* list, QMouseEvent* e);
    bool Capture(QObject* watched, QEvent* e);
    void CaptureGlobal(const GlobalInputCapture::Event& e);
    void Captured(MacroRecorder::Verdict verdict);
    bool PointerOnRecordButton() const;
    // The insert box: works on the macro directly; Cancel puts the body back.
    void OpenInsertBox();
    void InsertChoiceChanged(int index);
    void InsertOk();
    void InsertCancel();
    void CloseInsertBox();
    void EnableLists(bool enabled);
    void Tell(std::string_view key);

    WindowServices& window_;
    RecoilEditor& recoil_;
    RecoilMacroEditor editor_;
    EngineerUnlock& unlock_;
    bool shown_ = false;
    DelayMode delayMode_ = DelayMode::Record;
    bool insertOpen_ = false;
    FireBody insertBefore_{};
    int insertRow_ = -1;
    QElapsedTimer clock_;
    GlobalInputCapture global_;
};

}  // namespace tkmv
