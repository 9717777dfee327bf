/*
 * Binds the macro page's widgets to a macro library editor it owns and to the window's shared
 * device macro editor, and shows the events of the selected macro. The constructor loads the
 * library, connects each button to a handler and sets up right-click menus. Handlers close open
 * menus, ask for a name or file if needed, call an editor and pass the MacroResult to Finish,
 * which redraws the changed list or shows a message. The library list and the mouse's list share
 * one selection: choosing a row in one clears the other, and ShowLines hands both selected rows to
 * the event-line source before the event list view refreshes.
 */
#include "macros/ui/macro_page_view.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

#include "image/transfer/device_session.h"
#include "keys/keyboard_keys.h"
#include "keys/ui/input_dialogs.h"
#include "macros/ui/event_rows.h"
#include "pages/page_editors.h"
#include "skin/language.h"
#include "skin/ui/choosers.h"
#include "skin/ui/page_dialogs.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// Passed to the event-line source as its way of naming a usage, as an owned string.
std::string NameOfUsage(std::uint8_t usage) {
    return std::string(UsageName(usage));
}

// The macro page's controls of the event list.
EventListControls EventListOf(const MacroPageControls& c) {
    EventListControls e;
    e.list = c.macroList;
    e.rowMenu = c.devContentPanel;
    e.deleteButton = c.delButton;
    e.insertButton = c.insertButton;
    e.editButton = c.editButton;
    e.startButton = c.startButton;
    // The start button is both the single startButton and one of these three; newButton is also
    // among the widgets in `waiting`.
    e.recordButtons = {c.startButton, c.insertStartButton, c.newButton};
    e.waiting = {c.pcMacroNameList, c.macroNameList, c.macroList, c.newButton};
    e.delayBox = c.delayBox;
    e.delayLeds = {c.recDelayLed, c.delayTimeLed, c.noDelayLed};
    e.delayOptions = {c.recDelayOption, c.delayTimeOption, c.noDelayOption};
    e.delayEdit = c.delayEdit;
    // The delay box appears as both delayBox and the one widget the insert box hides.
    e.hiddenByInsert = {c.delayBox};
    e.shownByInsert = {c.insertBox, c.insertBasePicture};
    e.insertBox = c.insertBox;
    e.insertPicture = c.insertBasePicture;
    e.insertCombo = c.insertCombo;
    e.insertDelayEdit = c.insertDelayEdit;
    e.delayFields = {c.insertDelayEdit, c.delayLabel, c.sALabel};
    e.xEdit = c.xAxisValueEdit;
    e.yEdit = c.yAxisValueEdit;
    e.moveFields = {c.xAxisValueEdit, c.xAxisValueLabel, c.yAxisValueEdit, c.yAxisValueLabel};
    e.repeatEdit = c.repeatEdit;
    e.repeatFields = {c.repeatEdit, c.repeatLabel};
    e.keyFields = {c.insertRecDelayLed,     c.insertRecDelayOption, c.insertDelayTimeLed,
                   c.insertDelayTimeOption, c.insertNoDelayLed,     c.insertNoDelayOption,
                   c.insertStartPicture,    c.insertStartButton};
    e.insertDelayLeds = {c.insertRecDelayLed, c.insertDelayTimeLed, c.insertNoDelayLed};
    e.insertDelayOptions = {c.insertRecDelayOption, c.insertDelayTimeOption, c.insertNoDelayOption};
    e.insertStartButton = c.insertStartButton;
    e.okButton = c.okButton;
    e.cancelButton = c.cancelButton;
    return e;
}

}  // namespace

// The class declares library_ and device_ before lines_, and lines_ before list_, so each is built
// before the member that is given it here.
MacroPageView::MacroPageView(WindowServices& window, const Controls& controls)
    : window_(window),
      c_(controls),
      device_(window.Editors().DeviceMacros()),
      lines_(library_, device_, NameOfUsage),
      list_(window, *this, lines_, EventListOf(controls.macroPage)) {
    // An empty text means the load succeeded; on failure the error is reported and construction
    // goes on with the library as it stands.
    const std::string error = library_.Load();
    if (!error.empty()) window_.ReportSkinError(QString::fromStdString(error));
    // When the event list refuses a change, the library list is reread as the file holds it,
    // keeping the selection by name.
    list_.OnRefused([this] { ShowLibraryAsSaved(); });

    const MacroPageControls& c = c_.macroPage;
    // Connects a click to a member handler and skips buttons this skin leaves null; the three New
    // buttons below are connected without that check.
    auto on = [this](SkinLabel* button, void (MacroPageView::*handler)()) {
        if (button)
            QObject::connect(button, &SkinLabel::clicked, this,
                             [this, handler] { (this->*handler)(); });
    };
    QObject::connect(c.newMacroButton, &SkinLabel::clicked, this, [this] { NewOrRename(false); });
    QObject::connect(c.newButton, &SkinLabel::clicked, this, [this] { NewOrRename(false); });
    QObject::connect(c.newNameButton, &SkinLabel::clicked, this, [this] { NewOrRename(true); });
    on(c.delPCMacroButton, &MacroPageView::DeleteLibraryMacro);
    on(c.importOneButton, &MacroPageView::ImportOne);
    on(c.importButton, &MacroPageView::ImportAll);
    on(c.exportOneButton, &MacroPageView::ExportOne);
    on(c.exportButton, &MacroPageView::ExportAll);
    on(c.addMacroButton, &MacroPageView::AddToMouse);
    on(c.delMacroButton, &MacroPageView::DeleteDeviceMacro);
    on(c.saveMacroButton, &MacroPageView::SaveDeviceMacros);
    on(c.devExportButton, &MacroPageView::ExportArea);

    // The other list's selection is cleared under a signal blocker so its own handler does not
    // run; ShowLines then runs once with only this list's row selected.
    QObject::connect(c.pcMacroNameList, &QListWidget::itemSelectionChanged, this, [this] {
        const MacroPageControls& p = c_.macroPage;
        if (SelectedRow(p.pcMacroNameList) >= 0) {
            const QSignalBlocker block(p.macroNameList);
            p.macroNameList->clearSelection();
        }
        ShowLines();
    });
    QObject::connect(c.macroNameList, &QListWidget::itemSelectionChanged, this, [this] {
        const MacroPageControls& p = c_.macroPage;
        if (SelectedRow(p.macroNameList) >= 0) {
            const QSignalBlocker block(p.pcMacroNameList);
            p.pcMacroNameList->clearSelection();
        }
        ShowLines();
    });
    // The library list's menu opens wherever the right button is released (its entries that
    // need a selection do nothing without one), the device list's over a macro.
    RowMenu library;
    // These two are set before the copy, so the device menu shares closeMenus and busy but gets
    // its own open handler.
    library.closeMenus = [this] { CloseMenus(); };
    library.busy = [this] { return list_.Recording(); };
    RowMenu device = library;
    library.open = [this](QListWidgetItem*, QPoint at) {
        ShowPopupMenu(c_.macroPage.pcMacroPanel, at);
    };
    // A press on empty space in the library list moves focus to the event list.
    library.pressed = [this](QListWidgetItem* item) {
        if (!item) c_.macroPage.macroList->setFocus();
    };
    // The device menu opens only over a row that is already selected, so it always acts on a
    // chosen macro.
    device.open = [this](QListWidgetItem* item, QPoint at) {
        if (item && item->isSelected())
            ShowPopupMenu(c_.macroPage.devMacroPanel, at);
    };
    WatchRowMenu(c.pcMacroNameList, library);
    WatchRowMenu(c.macroNameList, device);

    // The engineer page's Import Base Macro: a macro memory file into the mouse.
    if (QPushButton* import = c_.importButton) {
        QObject::connect(import, &QPushButton::clicked, this, [this] {
            // The operation object lives until the lambda ends, so the whole of ImportArea runs
            // inside it.
            ImageTransfer::Operation op(window_.Session().Transfer(), "Import base macro");
            ImportArea();
        });
    }
    // Sets the texts and event list first, then fills the library list with no row selected.
    LanguageChanged();
    ShowLibrary(-1);
}

int MacroPageView::SelectedLibraryMacro() const {
    return SelectedRow(c_.macroPage.pcMacroNameList);
}

void MacroPageView::ImageShown() {
    ShowDeviceMacros(-1);
}

void MacroPageView::LanguageChanged() {
    const MacroPageControls& c = c_.macroPage;
    list_.LanguageChanged();
    // While recording, the event list is left as it is.
    if (!list_.Recording()) ShowLines();
    // Wayland shows no program the input of other windows.
    if (c.recordScopeLabel &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        c.recordScopeLabel->setText(window_.Text("MacroRecordScope"));
        // Placed under the start button: same left edge, 6 pixels below its bottom.
        c.recordScopeLabel->move(c.startButton->x(), c.startButton->geometry().bottom() + 6);
        c.recordScopeLabel->adjustSize();
        c.recordScopeLabel->show();
    }
}

void MacroPageView::CloseMenus() {
    const MacroPageControls& c = c_.macroPage;
    for (QWidget* panel : {c.pcMacroPanel, c.devMacroPanel, c.devContentPanel}) {
        if (panel) panel->hide();
    }
}

// `select` picks the row to select after refilling; a negative or too large value leaves none
// selected.
void MacroPageView::ShowLibrary(int select) {
    const MacroPageControls& c = c_.macroPage;
    {
        // Blocked so clearing and refilling do not fire the selection handler; ShowLines runs once
        // at the end instead.
        const QSignalBlocker block(c.pcMacroNameList);
        c.pcMacroNameList->clear();
        for (const std::u16string& name : library_.Names()) {
            c.pcMacroNameList->addItem(QString::fromStdU16String(name));
        }
        if (select >= 0 && select < c.pcMacroNameList->count()) {
            c.pcMacroNameList->setCurrentRow(select);
        } else {
            c.pcMacroNameList->setCurrentRow(-1);
        }
    }
    // A full library takes no new macro: the button looks so and says why.
    const bool room = !library_.Library().Full();
    // The tip gets the library's slot count filled in; with room, the tooltip is cleared.
    const QString why = room ? QString() : window_.Text("Tip041").arg(kLibrarySlotCount);
    for (QWidget* w : {static_cast<QWidget*>(c.newMacroButton), static_cast<QWidget*>(c.newButton),
                       static_cast<QWidget*>(c.newPicture)}) {
        if (!w) continue;
        w->setEnabled(room);
        w->setToolTip(why);
    }
    ShowLines();
}

void MacroPageView::ShowDeviceMacros(int select) {
    const MacroPageControls& c = c_.macroPage;
    // One list has the selection: a library macro being added stays the selected one.
    if (SelectedLibraryMacro() >= 0) select = -1;
    {
        const QSignalBlocker block(c.macroNameList);
        c.macroNameList->clear();
        for (const DeviceMacro& m : device_.List())
            c.macroNameList->addItem(QString::fromStdU16String(m.Name()));
        // A row outside the list, or -1 forced above, leaves no device macro selected.
        c.macroNameList->setCurrentRow(select >= 0 && select < c.macroNameList->count() ? select
                                                                                        : -1);
    }
    ShowLines();
}

void MacroPageView::ShowLines() {
    // Either argument is -1 when its list has no selection.
    lines_.Show(SelectedLibraryMacro(), SelectedRow(c_.macroPage.macroNameList));
    list_.Refresh();
}

// ---------------------------------------------------------------------------------------------
// Dialogs and messages

std::optional<QString> MacroPageView::AskName() {
    const DialogEnvironment env = DialogEnvironmentOf(window_);
    return RunPageDialog(window_, new TForm3(env));
}

std::optional<std::filesystem::path> MacroPageView::AskFile(bool save) {
    FileRequest request;
    request.title = window_.Text(save ? "Str009" : "Str010");
    request.nameFilter = window_.Text("MacroFileFilter");
    request.objectName = save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    std::optional<QString> chosen =
        save ? window_.Files().Save(request) : window_.Files().Open(request);
    // A cancelled dialog or an empty name gives no file.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    // Only saves get the extension: "macros" becomes "macros.bin", while "A.BIN" stays as it is.
    if (save && !chosen->endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
        *chosen += QLatin1String(".bin");
    }
    // The chosen name is converted to UTF-8 for the path.
    return std::filesystem::path(chosen->toStdString());
}

void MacroPageView::Tell(std::string_view key, const std::string& fallback) {
    // Looks the key up in the language texts; an empty key or a missing text falls back to
    // `fallback`, and if both are empty nothing is shown.
    QString text = key.empty() ? QString() : window_.Text(key);
    if (text.isEmpty()) text = QString::fromStdString(fallback);
    if (!text.isEmpty()) window_.ShowMessageText(text);
}

void MacroPageView::Finish(const MacroResult& result, bool library) {
    // Ignored results leave both lists and messages untouched.
    if (result.outcome == MacroResult::Outcome::Ignored) return;
    if (result.ok()) {
        if (library) {
            // The library list is rebuilt with the row the editor reports as selected.
            ShowLibrary(result.selected);
        } else {
            // A mouse change redraws the window's views before the device list is rebuilt.
            window_.RedrawViews();
            ShowDeviceMacros(result.selected);
        }
        return;
    }
    // A refused change still read the file: the list shows what another program saved.
    if (library) ShowLibraryAsSaved();
    Tell(result.messageKey, result.message);
}

void MacroPageView::ShowLibraryAsSaved() {
    const QListWidgetItem* item = c_.macroPage.pcMacroNameList->currentItem();
    // ShowLibrary treats any row outside the list as no selection, so a macro no longer in the
    // file simply leaves none selected.
    ShowLibrary(item ? library_.Find(item->text().toStdU16String()) : -1);
}

// ---------------------------------------------------------------------------------------------
// The library list

void MacroPageView::NewOrRename(bool rename) {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    // Renaming needs a selected macro; a full library takes no new one, matching the disabled
    // buttons.
    if (rename && slot < 0) return;
    if (!rename && library_.Library().Full()) return;
    const std::optional<QString> name = AskName();
    if (!name || name->isEmpty()) return;
    const std::u16string text = name->toStdU16String();
    // Either way the result goes through Finish with the library list as its target.
    Finish(rename ? library_.Rename(slot, text) : library_.New(text), true);
}

void MacroPageView::DeleteLibraryMacro() {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    if (slot < 0) return;
    Finish(library_.Delete(slot), true);
}

void MacroPageView::ImportOne() {
    CloseMenus();
    // Only importing a single macro is refused when the library is full; ImportAll leaves that to
    // the editor.
    if (library_.Library().Full()) return;
    if (const auto file = AskFile(false)) Finish(library_.ImportOne(*file), true);
}

void MacroPageView::ImportAll() {
    CloseMenus();
    if (const auto file = AskFile(false)) Finish(library_.ImportAll(*file), true);
}

void MacroPageView::ExportOne() {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    if (slot < 0) return;
    if (const auto file = AskFile(true)) {
        const MacroResult r = library_.ExportOne(slot, *file);
        // An export changes neither list, so only a failure is reported and Finish is not used.
        if (!r.ok()) Tell(r.messageKey, r.message);
    }
}

void MacroPageView::ExportAll() {
    CloseMenus();
    if (const auto file = AskFile(true)) {
        const MacroResult r = library_.ExportAll(*file);
        if (!r.ok()) Tell(r.messageKey, r.message);
    }
}

// ---------------------------------------------------------------------------------------------
// The mouse's macros

void MacroPageView::AddToMouse() {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    if (slot < 0) return;
    // The slot is known to be non-negative here, so the cast is sound.
    const LibraryRecord& record = library_.Library().Slot(static_cast<std::size_t>(slot));
    // The operation is named with the macro's name and stays open while the device editor adds the
    // record.
    ImageTransfer::Operation op(window_.Session().Transfer(),
                                "Add device macro " + QString::fromStdU16String(record.Name()).toStdString());
    Finish(device_.Add(record), false);
}

void MacroPageView::DeleteDeviceMacro() {
    CloseMenus();
    QListWidget* names = c_.macroPage.macroNameList;
    const int slot = SelectedRow(names);
    if (slot < 0) return;
    // Named with the device macro's name as the list shows it; it covers the delete below.
    ImageTransfer::Operation op(window_.Session().Transfer(),
                                "Delete device macro " + names->item(slot)->text().toStdString());
    Finish(device_.Delete(slot), false);
}

void MacroPageView::SaveDeviceMacros() {
    CloseMenus();
    Finish(device_.Save(), false);
}

void MacroPageView::ImportArea() {
    CloseMenus();
    if (const auto file = AskFile(false)) Finish(device_.ImportArea(*file), false);
}

void MacroPageView::ExportArea() {
    CloseMenus();
    if (const auto file = AskFile(true)) {
        const MacroResult r = device_.ExportArea(*file);
        if (!r.ok()) Tell(r.messageKey, r.message);
    }
}

}  // namespace tkmv
