// The macro page's view: the PC macro library list, the mouse's macro list and the event list of
// the selected macro, bound to the library editor and the device macro editor of the core.
#pragma once

#include <QObject>
#include <filesystem>
#include <optional>

#include "macros/device_macro_editor.h"
#include "macros/library_editor.h"
#include "macros/library_event_list.h"
#include "macros/ui/event_list_view.h"
#include "macros/ui/macro_page.h"
#include "skin/ui/page_view.h"

class QPushButton;

namespace tkmv {

class MacroPageView : public QObject, public PageView {
    Q_OBJECT
  public:
    // The macro page, and the engineer page's Import Base Macro button.
    struct Controls {
        const MacroPageControls& macroPage;
        QPushButton* importButton;  // Btn_ImportBaseMacro
    };

    MacroPageView(WindowServices& window, const Controls& controls);

    MacroLibraryEditor& Library() { return library_; }
    DeviceMacroEditor& DeviceMacros() { return device_; }

    void ImageShown() override;
    void LanguageChanged() override;
    void CloseMenus() override;

    // The selected library macro (-1: none).
    int SelectedLibraryMacro() const;
    bool Recording() const { return list_.Recording(); }
    bool InsertBoxOpen() const { return list_.InsertBoxOpen(); }
    DelayHeader Spacing() const { return list_.Spacing(); }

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

    std::optional<QString> AskName();
    std::optional<std::filesystem::path> AskFile(bool save);
    // After a library change: the message, if any, and the list redrawn.
    void Finish(const MacroResult& result, bool library);
    void Tell(std::string_view key, const std::string& fallback);

    WindowServices& window_;
    const Controls c_;
    MacroLibraryEditor library_;
    DeviceMacroEditor& device_;  // from the window's PageEditors
    LibraryEventList lines_;
    EventListView list_;
};

}  // namespace tkmv
