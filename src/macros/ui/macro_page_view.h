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
#include "skin/ui/page_view.h"

class QListWidget;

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
    DelayHeader Spacing() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void ShowLibrary(int select);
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
    void ExportArea();
    void DeleteRow();
    void EditRow();
    // Btn_Start: starts a recording into the selected library macro, or stops the running one.
    void StartOrStop();
    void StopRecording();
    void ChooseDelay(DelayMode mode);
    // A key or mouse button event of the window while a recording runs; true when it was taken.
    bool Capture(QObject* watched, QEvent* e);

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
    QElapsedTimer clock_;
    DelayMode delayMode_ = DelayMode::Record;
    // The last event seen by the capture: an event passed on to a parent is seen again.
    const QEvent* lastEvent_ = nullptr;
    int lastEventType_ = 0;
    int lastEventWhat_ = 0;
};

}  // namespace tkmv
