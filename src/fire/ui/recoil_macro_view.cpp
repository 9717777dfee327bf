/*
 * Builds the recoil page's hidden macro editor: a RecoilMacroEditor over the recoil editor and an
 * EventListView over the page's event-list controls. A selection in the name list selects macro
 * row + 1 in the editor and refreshes the event list; ShowNames rebuilds the names from the recoil
 * editor and reselects. Background double-clicks go through the shared EngineerUnlock, which
 * decides whether the controls hide, stay as they are or wait on the password dialog. Hiding first
 * stops recording and cancels any insert.
 */
#include "fire/ui/recoil_macro_view.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>

#include "engineer/ui/password_dialog.h"
#include "keys/ui/input_dialogs.h"
#include "macros/library_editor.h"
#include "macros/ui/event_rows.h"
#include "skin/ui/page_dialogs.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// The recoil page's controls of the event list: the insert box shares the delay box, and offers
// no key insertion.
EventListControls EventListOf(const FirePageControls& c) {
    // The start button is both the start and the only record button; the delay widgets go in
    // hiddenByInsert and the insert combo with OK and Cancel in shownByInsert, the two lists
    // EventListView switches around its insert box.
    EventListControls e;
    e.list = c.fireMacroList;
    e.rowMenu = c.devFireContentPanel;
    e.deleteButton = c.fireDelButton;
    e.insertButton = c.fireInsertButton;
    e.startButton = c.fireStartButton;
    e.recordButtons = {c.fireStartButton};
    e.waiting = {c.fireMacroNameList, c.fireMacroList};
    e.delayBox = c.fireDelayBox;
    e.delayLeds = {c.fireRecDelayLed, c.fireDelayTimeLed, c.fireNoDelayLed};
    e.delayOptions = {c.fireRecDelayOption, c.fireDelayTimeOption, c.fireNoDelayOption};
    e.delayEdit = c.fireDelayEdit;
    e.hiddenByInsert = {c.fireRecDelayLed,     c.fireRecDelayOption, c.fireDelayTimeLed,
                        c.fireDelayTimeOption, c.fireNoDelayLed,     c.fireNoDelayOption,
                        c.fireDelayEdit,       c.fireDelayLabel,     c.firesALabel,
                        c.fireDelayPicture};
    e.shownByInsert = {c.insertFireCombo,  c.fireOkButton,      c.fireOkPicture,
                       c.fireCancelButton, c.fireCancelPicture, c.fireInsertPicture};
    e.insertPicture = c.fireInsertPicture;
    e.insertCombo = c.insertFireCombo;
    e.insertDelayEdit = c.insertFireDelayEdit;
    e.delayFields = {c.insertFireDelayEdit, c.fireDelayLabel, c.firesALabel};
    e.xEdit = c.fireXAxisValueEdit;
    e.yEdit = c.fireYAxisValueEdit;
    e.moveFields = {c.fireXAxisValueEdit, c.fireXAxisValueLabel, c.fireYAxisValueEdit,
                    c.fireYAxisValueLabel};
    e.repeatEdit = c.fireRepeatEdit;
    e.repeatFields = {c.fireRepeatEdit, c.fireRepeatLabel};
    e.okButton = c.fireOkButton;
    e.cancelButton = c.fireCancelButton;
    return e;
}

}  // namespace

// editor_ is declared before list_, so list_ receives an already constructed editor.
RecoilMacroView::RecoilMacroView(WindowServices& window, const Controls& controls,
                                 RecoilEditor& recoil, EngineerUnlock& unlock)
    : window_(window),
      c_(controls),
      recoil_(recoil),
      editor_(recoil),
      unlock_(unlock),
      list_(window, *this, editor_, EventListOf(controls.firePage)) {
    const FirePageControls& c = c_.firePage;
    // The page's picture covers the background where the page is shown: both take the
    // double-click.
    for (SkinLabel* background : {c_.background, c.pagePicture}) {
        if (!background) continue;
        QObject::connect(background, &SkinLabel::doubleClicked, this,
                         [this] { BackgroundDoubleClick(); });
    }
    if (c.newFireNameButton) {
        QObject::connect(c.newFireNameButton, &SkinLabel::clicked, this, [this] { Rename(); });
    }
    QObject::connect(c.fireMacroNameList, &QListWidget::itemSelectionChanged, this, [this] {
        // Row r selects macro r + 1.
        editor_.Select(SelectedRow(c_.firePage.fireMacroNameList) + 1);
        list_.Refresh();
    });
    RowMenu names;
    names.closeMenus = [this] { CloseMenus(); };
    // The row menu counts as busy while the editor records.
    names.busy = [this] { return editor_.Recording(); };
    names.open = [this](QListWidgetItem* item, QPoint at) {
        // The menu opens only on a selected row and only while the insert box is closed.
        if (item && item->isSelected() && !list_.InsertBoxOpen()) {
            ShowPopupMenu(c_.firePage.devFireMacroPanel, at);
        }
    };
    WatchRowMenu(c.fireMacroNameList, names);
    // Texts are set first, then the names are shown with no row selected (macro 0), the insert box
    // is closed, and the controls stay hidden until the access flag is on.
    LanguageChanged();
    ShowNames(-1);
    list_.CloseInsertBox();
    ShowControls(false);
}

// ---------------------------------------------------------------------------------------------
// Showing

void RecoilMacroView::BackgroundDoubleClick() {
    switch (unlock_.DoubleClick()) {
        case EngineerUnlock::Click::Ignored:
            return;
        case EngineerUnlock::Click::Locked:
            // A Locked result hides the controls without asking for a code.
            ShowControls(false);
            return;
        case EngineerUnlock::Click::AskCode:
            break;
    }
    const std::optional<QString> answer =
        RunPageDialog(window_, new PasswordDialog(DialogEnvironmentOf(window_)));
    if (answer) unlock_.Enter(answer->toStdString(), false);
    // The controls follow the flag after the dialog, whether it was answered or cancelled.
    ShowControls(unlock_.FlagOn());
}

void RecoilMacroView::ShowControls(bool shown) {
    if (!shown) {
        // Recording is stopped and the insert cancelled before the widgets they use are hidden.
        list_.StopRecording();
        list_.InsertCancel();
    }
    shown_ = shown;
    const FirePageControls& c = c_.firePage;
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.fireStartPicture, c.fireStartButton, c.fireMacroNameList,
                                         c.fireMacroList, c.fireDelayBox, c.fireDelayPicture}) {
        if (w) w->setVisible(shown);
    }
    // The delay box is raised above the widgets it shares space with.
    if (shown && c.fireDelayBox) c.fireDelayBox->raise();
    CloseMenus();
}

void RecoilMacroView::ImageShown() {
    // Names are not rebuilt while recording or while the insert box is open, since ShowNames
    // reselects and refreshes the event list.
    if (editor_.Recording() || list_.InsertBoxOpen()) return;
    ShowNames(SelectedRow(c_.firePage.fireMacroNameList));
}

void RecoilMacroView::LanguageChanged() {
    list_.LanguageChanged();
    // The start button reads Str401 while recording and Str400 otherwise.
    c_.firePage.fireStartButton->setText(
        window_.Text(editor_.Recording() ? "Str401" : "Str400"));
}

void RecoilMacroView::CloseMenus() {
    const FirePageControls& c = c_.firePage;
    for (QWidget* panel : {c.devFireMacroPanel, c.devFireContentPanel}) {
        if (panel) panel->hide();
    }
}

void RecoilMacroView::ShowNames(int select) {
    const FirePageControls& c = c_.firePage;
    {
        // Signals are blocked so clearing and refilling do not fire itemSelectionChanged; the
        // selection is applied once below.
        const QSignalBlocker block(c.fireMacroNameList);
        c.fireMacroNameList->clear();
        for (int k = 1; k <= kFireMacroCount; ++k) {
            c.fireMacroNameList->addItem(QString::fromStdU16String(recoil_.Name(k)));
        }
        // Example: select -1 leaves no row current and selects macro 0 below.
        c.fireMacroNameList->setCurrentRow(select >= 0 && select < kFireMacroCount ? select : -1);
    }
    editor_.Select(select + 1);
    list_.Refresh();
}

void RecoilMacroView::Rename() {
    CloseMenus();
    const int macro = editor_.Selected();
    // Macro 0 means none is selected.
    if (macro == 0) return;
    const std::optional<QString> name =
        RunPageDialog(window_, new TForm3(DialogEnvironmentOf(window_)));
    // A cancelled dialog or an empty name changes nothing.
    if (!name || name->isEmpty()) return;
    if (!recoil_.Rename(macro, name->toStdU16String())) {
        // When the language gives no text for kStrMacroExists, the constant's own bytes are shown.
        QString text = window_.Text(kStrMacroExists);
        if (text.isEmpty())
            text = QString::fromUtf8(kStrMacroExists.data(),
                                     static_cast<qsizetype>(kStrMacroExists.size()));
        window_.ShowMessageText(text);
        return;
    }
    // Macros are 1-based, rows 0-based.
    ShowNames(macro - 1);
}

}  // namespace tkmv
