// A page view: the thin widget side of one page. It binds the page's controls (typed, from the
// page builder, handed to its constructor by the window) to its editor in the core, moves values between them and redraws from the editor
// when the window tells it to. It holds no page logic of its own.
//
// Adding a page: the editor in src/<sub>/ (tested with the session rig), the builder and the view
// in src/<sub>/ui/, the builder's struct in MainWindowControls (src/app/window_controls.h), and
// one line in TForm1::RegisterPageViews that hands the view its controls.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace tkmv {

class ColourChooser;
class DeviceSession;
class FileChooser;
class Languages;
class PageEditors;
class Skin;
struct OrgOptions;

// What a view may ask of the main window.
class WindowServices {
  public:
    virtual ~WindowServices() = default;

    virtual QWidget* Window() = 0;
    virtual DeviceSession& Session() = 0;
    // The pages' editors over the session (one per page) and the facts they share.
    virtual PageEditors& Editors() = 0;
    virtual Skin& SkinOf() = 0;
    virtual const Languages& Langs() const = 0;
    // The "[org]" options.
    virtual const OrgOptions& Options() const = 0;
    virtual int LangIndex() const = 0;
    virtual QString FontFamily() const = 0;
    // Draw dialogs as layers inside the window (Wayland, offscreen).
    virtual bool Layered() const = 0;
    // The profile 1..3 whose key page is shown.
    virtual int CurrentProfile() const = 0;
    // The engineer page is shown.
    virtual bool EngineerShown() const = 0;
    // A text of the current language ("Str108").
    virtual QString Text(std::string_view key) = 0;
    // The modal message dialog with one OK button.
    virtual void ShowMessageText(const QString& text) = 0;
    // Covers the pages (nothing but a dialog takes input) or uncovers them.
    virtual void CoverPages(bool covered) = 0;
    // Runs a modal dialog with the window's bookkeeping (device poll and listener wait for it).
    virtual int RunModal(QWidget* dialog, const std::function<int()>& exec) = 0;
    // A problem with the skin or layout, told to the user once.
    virtual void ReportSkinError(const QString& message) = 0;
    // The window's file chooser (the Qt file dialog, run modally by the window).
    virtual FileChooser& Files() = 0;
    // The window's colour chooser (the Qt colour dialog, run modally by the window).
    virtual ColourChooser& Colours() = 0;
    // Opens the key page of the current profile (as its profile button does).
    virtual void ShowKeyPage() = 0;
    // Every view redraws from the image (after an edit that changes what several pages show).
    virtual void RedrawViews() = 0;
    // Shows page k (1..7) alone.
    virtual void ShowOnlyPage(int page) = 0;
    // A device operation (a read, a restore, a load) is running.
    virtual bool InDeviceOperation() const = 0;
    // Runs an operation on the mouse under the loading overlay.
    virtual void RunDeviceOperation(const std::function<void()>& operation) = 0;
};

class PageView {
  public:
    virtual ~PageView() = default;

    // The image was read, loaded, reset or replaced by the built-in defaults: redraw all of it.
    virtual void ImageShown() {}
    // The key page of profile 1..3 is shown (a switch, a read, the mouse's own profile button).
    virtual void ProfileShown(int /*profile*/) {}
    // The language changed: redraw the texts.
    virtual void LanguageChanged() {}
    // The engineer page was opened.
    virtual void EngineerShown() {}
    // The support page was opened.
    virtual void SupportShown() {}
    // The mouse's own button changed its CPI level (0..7; 0xFF when it could not be read). The
    // image holds a level 0..7 already.
    virtual void CpiLevelChanged(std::uint8_t /*level*/) {}
    // A click elsewhere, Escape, a page switch: close every pop-up of the view.
    virtual void CloseMenus() {}
};

}  // namespace tkmv
