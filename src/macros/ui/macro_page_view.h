// The macro page's view: the PC macro library list, the mouse's macro list and the event list of
// the selected macro, bound to the library editor and the device macro editor of the core.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "macros/device_macro_editor.h"
#include "macros/library_editor.h"
#include "macros/macro_lines.h"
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

    std::optional<QString> AskName();
    std::optional<std::filesystem::path> AskFile(bool save);
    // Runs one of the input dialogs over the covered page; its answer or nothing.
    template <typename Dialog, typename Answer>
    std::optional<Answer> RunDialog(const std::function<Dialog*()>& make);
    // After a library change: the message, if any, and the list redrawn.
    void Finish(const MacroResult& result, bool library);
    void FinishLines(const LineEditResult& result, MacroLines& lines);
    void Tell(std::string_view key, const std::string& fallback);

    WindowServices& window_;
    MacroLibraryEditor library_;
    DeviceMacroEditor device_;
};

}  // namespace tkmv
