// The macro page's view: the PC macro library list, the mouse's macro list and the event list of
// the selected macro, bound to the library editor and the device macro editor of the core.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "macros/device_macro_editor.h"
#include "macros/library_editor.h"
#include "macros/macro_lines.h"
#include "macros/macro_recorder.h"
#include "macros/ui/global_capture.h"
#include "skin/ui/page_view.h"

class QFrame;
class QListWidget;
class QMouseEvent;

namespace tkmv {

class MacroPageView : public QObject, public PageView {
    Q_OBJECT
  public:
    explicit MacroPageView(WindowServices& window);

    MacroLibraryEditor& Library() { return library_; }
    DeviceMacroEditor& DeviceMacros() { return device_; }

    void ImageShown() override;
    void LanguageChanged() override;
    void CloseMenus() override;

    // The selected library macro (-1: none).
    int SelectedLibraryMacro() const;
    bool Recording() const { return recorder_.Running(); }
    bool InsertBoxOpen() const { return insertOpen_; }
    DelayHeader Spacing() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void ShowLibrary(int select);
    // The library list again as the file holds it, the selected macro kept by its name.
    void ShowLibraryAsSaved();
    void ShowDeviceMacros(int select);
    // The event list of the selected library macro (or of the selected device macro).
    void ShowLines();

    void NewOrRename(bool rename);
    void DeleteLibraryMacro();
    void ImportOne();
    void ImportAll();
    void ExportOne();
    void ExportAll();
    void AddToMouse();
    void DeleteDeviceMacro();
    void SaveDeviceMacros();
    void ImportArea();
    void ExportArea();
    void DeleteRow();
    void EditRow();
    // Btn_Start: starts a recording into the selected library macro, or stops the running one.
    void StartOrStop();
    void StopRecording();
    void ChooseDelay(DelayMode mode);
    void ChooseInsertDelay(DelayMode mode);
    // The LED pictures of a delay group show `mode`.
    void ShowDelayChoice(bool insertBox, DelayMode mode);

    // The pop-up menus: a right press selects the row under the pointer, the release opens the
    // list's menu there.
    bool ListMouse(QListWidget* list, QMouseEvent* e);
    void ShowMenu(QFrame* panel, QPoint global);

    // The insert box.
    void OpenInsertBox();
    void InsertChoiceChanged(int index);
    void InsertOk();
    void InsertCancel();
    void CloseInsertBox();
    // Btn_InsertStart: records keys and buttons into the macro at the selected row.
    void InsertStartOrStop();
    void SetInsertBoxInputs(bool enabled);
    DelayHeader InsertSpacing() const;
    // The event rows of `lines`, with their icons.
    void ShowRows(const MacroLines& lines);
    // Lists and buttons that wait while a recording runs or the insert box is open.
    void EnablePage(bool enabled);
    // A key or mouse button event of the window while a recording runs; true when it was taken.
    bool Capture(QObject* watched, QEvent* e);
    // A key or button typed anywhere on the desktop (X11) while a recording runs.
    void CaptureGlobal(const GlobalInputCapture::Event& e);
    // After a captured event: the rows redrawn, or the recording stopped at its limit.
    void Captured(MacroRecorder::Verdict verdict);
    // Starts taking input for the running recording: the whole desktop's where it can.
    void BeginCapture();
    // Whether the pointer is over a record button (its click is not part of the macro).
    bool PointerOnRecordButton() const;

    std::optional<QString> AskName();
    std::optional<std::filesystem::path> AskFile(bool save);
    // After a library change: the message, if any, and the list redrawn.
    void Finish(const MacroResult& result, bool library);
    void FinishLines(const LineEditResult& result, MacroLines& lines);
    void Tell(std::string_view key, const std::string& fallback);

    WindowServices& window_;
    MacroLibraryEditor library_;
    DeviceMacroEditor device_;

    MacroRecorder recorder_;
    MacroLines recording_;
    int recordingSlot_ = -1;
    // The insert box works on a copy of the selected macro; OK stores it, Cancel drops it.
    bool insertOpen_ = false;
    MacroLines insertLines_;
    int insertSlot_ = -1;
    int insertRow_ = -1;
    int insertTopRow_ = 0;
    DelayMode insertDelayMode_ = DelayMode::Record;
    QElapsedTimer clock_;
    DelayMode delayMode_ = DelayMode::Record;
    // The last event seen by the capture: an event passed on to a parent is seen again.
    GlobalInputCapture global_;
    const QEvent* lastEvent_ = nullptr;
    int lastEventType_ = 0;
    int lastEventWhat_ = 0;
};

}  // namespace tkmv
