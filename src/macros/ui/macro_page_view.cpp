#include "macros/ui/macro_page_view.h"
#include "macros/ui/event_rows.h"

#include "keys/ui/page_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/choosers.h"
#include "image/transfer/device_session.h"
#include "keys/keyboard_keys.h"
#include "keys/scan_codes.h"
#include "keys/ui/input_dialogs.h"
#include "keys/ui/key_event.h"
#include "keys/value_input.h"
#include "macros/event_stream.h"
#include "macros/name_field.h"
#include "skin/language.h"
#include "skin/ui/pages.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

DeviceMacroContext ContextOf(WindowServices& window) {
    DeviceMacroContext c;
    c.devMemI2C = [&window] { return window.Session().Link().DevMemType() == "I2C"; };
    c.storeArea = [&window] { return window.Session().Transfer().StoreDeviceMacroArea(); };
    return c;
}

std::string NameOfUsage(std::uint8_t usage) {
    return std::string(UsageName(usage));
}

QString FromUtf16(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

int SelectedRow(const QListWidget* list) {
    return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentRow()
                                                                            : -1;
}

// A numeric edit of the page: it starts with `start` and corrects itself on every change as the
// value dialogs' edits do.
void BindValueEdit(QLineEdit* edit, ValueEdit kind, const char* start) {
    if (!edit) return;
    edit->setText(QString::fromLatin1(start));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, kind](const QString& text) {
        const QString corrected = QString::fromStdString(CorrectValue(kind, text.toStdString()));
        if (corrected != text) edit->setText(corrected);
    });
}

}  // namespace

MacroPageView::MacroPageView(WindowServices& window)
    : window_(window),
      device_(window.Session().Image(), window.Session().Transfer(), ContextOf(window)) {
    const std::string error = library_.Load();
    if (!error.empty()) window_.ReportSkinError(QString::fromStdString(error));

    const MacroPageControls& c = window_.Controls().macroPage;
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
    on(c.delButton, &MacroPageView::DeleteRow);
    on(c.editButton, &MacroPageView::EditRow);

    QObject::connect(c.pcMacroNameList, &QListWidget::itemSelectionChanged, this, [this] {
        const MacroPageControls& p = window_.Controls().macroPage;
        if (SelectedRow(p.pcMacroNameList) >= 0) {
            const QSignalBlocker block(p.macroNameList);
            p.macroNameList->clearSelection();
        }
        ShowLines();
    });
    QObject::connect(c.macroNameList, &QListWidget::itemSelectionChanged, this, [this] {
        const MacroPageControls& p = window_.Controls().macroPage;
        if (SelectedRow(p.macroNameList) >= 0) {
            const QSignalBlocker block(p.pcMacroNameList);
            p.pcMacroNameList->clearSelection();
        }
        ShowLines();
    });
    // A right press selects the row under the pointer, as a left press would; below the last row
    // it clears the selection.
    for (QListWidget* list : {c.pcMacroNameList, c.macroNameList, c.macroList}) {
        list->viewport()->installEventFilter(this);
    }
    on(c.startButton, &MacroPageView::StartOrStop);
    QObject::connect(c.recDelayOption, &SkinLabel::clicked, this,
                     [this] { ChooseDelay(DelayMode::Record); });
    QObject::connect(c.delayTimeOption, &SkinLabel::clicked, this,
                     [this] { ChooseDelay(DelayMode::Fixed); });
    QObject::connect(c.noDelayOption, &SkinLabel::clicked, this,
                     [this] { ChooseDelay(DelayMode::None); });

    // The engineer page's Import Base Macro: a macro memory file into the mouse.
    if (QPushButton* import = window_.Controls().engineerPage.importBaseMacroButton) {
        QObject::connect(import, &QPushButton::clicked, this, [this] {
            ImageTransfer::Operation op(window_.Session().Transfer(), "Import base macro");
            ImportArea();
        });
    }
    on(c.insertButton, &MacroPageView::OpenInsertBox);
    on(c.okButton, &MacroPageView::InsertOk);
    on(c.cancelButton, &MacroPageView::InsertCancel);
    on(c.insertStartButton, &MacroPageView::InsertStartOrStop);
    QObject::connect(c.insertCombo, &QComboBox::currentIndexChanged, this,
                     [this](int index) { InsertChoiceChanged(index); });
    QObject::connect(c.insertRecDelayOption, &SkinLabel::clicked, this,
                     [this] { ChooseInsertDelay(DelayMode::Record); });
    QObject::connect(c.insertDelayTimeOption, &SkinLabel::clicked, this,
                     [this] { ChooseInsertDelay(DelayMode::Fixed); });
    QObject::connect(c.insertNoDelayOption, &SkinLabel::clicked, this,
                     [this] { ChooseInsertDelay(DelayMode::None); });
    BindValueEdit(c.delayEdit, ValueEdit::Delay, "50");
    BindValueEdit(c.insertDelayEdit, ValueEdit::Delay, "50");
    BindValueEdit(c.xAxisValueEdit, ValueEdit::PointerMove, "12");
    BindValueEdit(c.yAxisValueEdit, ValueEdit::PointerMove, "12");
    BindValueEdit(c.repeatEdit, ValueEdit::Repeat, "10");
    c.macroList->setIconSize(QSize(16, 16));
    LanguageChanged();
    ShowLibrary(-1);
}

bool MacroPageView::eventFilter(QObject* watched, QEvent* e) {
    if (recorder_.Running()) return Capture(watched, e);
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* list = qobject_cast<QListWidget*>(watched->parent());
    if (!list) return false;
    return ListMouse(list, static_cast<QMouseEvent*>(e));
}

bool MacroPageView::ListMouse(QListWidget* list, QMouseEvent* me) {
    const MacroPageControls& c = window_.Controls().macroPage;
    const bool press = me->type() == QEvent::MouseButtonPress;
    if (me->button() == Qt::LeftButton) {
        if (press) CloseMenus();
        return false;
    }
    if (me->button() != Qt::RightButton) return false;
    QListWidgetItem* item = list->itemAt(me->position().toPoint());
    if (press) {
        CloseMenus();
        SelectPressedRow(list, item);
        if (!item && list == c.pcMacroNameList) c.macroList->setFocus();
        return true;
    }
    const QPoint at = me->globalPosition().toPoint();
    if (list == c.pcMacroNameList) {
        // Without a selection the entries that need one do nothing.
        ShowMenu(c.pcMacroPanel, at);
    } else if (list == c.macroNameList) {
        if (item && item->isSelected()) ShowMenu(c.devMacroPanel, at);
    } else if (list == c.macroList) {
        const int slot = SelectedLibraryMacro();
        const int row = SelectedRow(c.macroList);
        if (slot >= 0 && row >= 0 && !insertOpen_) {
            const MacroLines lines = library_.Lines(slot);
            const bool repeatEnd = static_cast<std::size_t>(row) < lines.Rows() &&
                                   LineType(lines.Events()[static_cast<std::size_t>(row)]) == 8;
            c.editButton->setEnabled(!repeatEnd);
            ShowMenu(c.devContentPanel, at);
        }
    }
    return true;
}

void MacroPageView::ShowMenu(QFrame* panel, QPoint global) {
    ShowPopupMenu(panel, global);
}

int MacroPageView::SelectedLibraryMacro() const {
    return SelectedRow(window_.Controls().macroPage.pcMacroNameList);
}

void MacroPageView::ImageShown() {
    ShowDeviceMacros(-1);
}

void MacroPageView::LanguageChanged() {
    const MacroPageControls& c = window_.Controls().macroPage;
    {
        const QSignalBlocker block(c.insertCombo);
        const int index = c.insertCombo->currentIndex();
        c.insertCombo->clear();
        for (const char* key :
             {"Str410", "Str411", "Str412", "Str413", "Str450", "Str451", "Str456", "Str457"}) {
            c.insertCombo->addItem(window_.Text(key));
        }
        c.insertCombo->setCurrentIndex(std::max(0, index));
    }
    if (insertOpen_) InsertChoiceChanged(c.insertCombo->currentIndex());
    if (!recorder_.Running()) ShowLines();
    // Wayland shows no program the input of other windows.
    if (c.recordScopeLabel &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        c.recordScopeLabel->setText(
            QStringLiteral("Recording takes what you type while this window has the focus."));
        c.recordScopeLabel->move(c.startButton->x(), c.startButton->geometry().bottom() + 6);
        c.recordScopeLabel->adjustSize();
        c.recordScopeLabel->show();
    }
}

void MacroPageView::CloseMenus() {
    const MacroPageControls& c = window_.Controls().macroPage;
    for (QWidget* panel : {c.pcMacroPanel, c.devMacroPanel, c.devContentPanel}) {
        if (panel) panel->hide();
    }
}

void MacroPageView::ShowLibrary(int select) {
    const MacroPageControls& c = window_.Controls().macroPage;
    {
        const QSignalBlocker block(c.pcMacroNameList);
        c.pcMacroNameList->clear();
        for (const std::u16string& name : library_.Names()) {
            c.pcMacroNameList->addItem(FromUtf16(name));
        }
        if (select >= 0 && select < c.pcMacroNameList->count()) {
            c.pcMacroNameList->setCurrentRow(select);
        } else {
            c.pcMacroNameList->setCurrentRow(-1);
        }
    }
    const bool room = !library_.Library().Full();
    c.newMacroButton->setEnabled(room);
    c.newButton->setEnabled(room);
    ShowLines();
}

void MacroPageView::ShowDeviceMacros(int select) {
    const MacroPageControls& c = window_.Controls().macroPage;
    // One list has the selection: a library macro being added stays the selected one.
    if (SelectedLibraryMacro() >= 0) select = -1;
    {
        const QSignalBlocker block(c.macroNameList);
        c.macroNameList->clear();
        for (const DeviceMacro& m : device_.List()) c.macroNameList->addItem(FromUtf16(m.Name()));
        c.macroNameList->setCurrentRow(select >= 0 && select < c.macroNameList->count() ? select
                                                                                        : -1);
    }
    ShowLines();
}

void MacroPageView::ShowLines() {
    const MacroPageControls& c = window_.Controls().macroPage;
    c.macroList->clear();
    MacroLines lines;
    if (const int pc = SelectedLibraryMacro(); pc >= 0) {
        lines = library_.Lines(pc);
    } else if (const int dev = SelectedRow(c.macroNameList); dev >= 0) {
        lines = device_.Lines(dev);
    } else {
        return;
    }
    // The macro's header selects the delay choice it was made with.
    delayMode_ = lines.Header().mode;
    ShowDelayChoice(false, delayMode_);
    if (delayMode_ == DelayMode::Fixed) {
        c.delayEdit->setText(QString::number(lines.Header().fixedMs));
    }
    ShowRows(lines);
}

void MacroPageView::ShowRows(const MacroLines& lines) {
    const MacroPageControls& c = window_.Controls().macroPage;
    c.macroList->clear();
    for (const MacroEvent& event : lines.Events()) {
        auto* item = new QListWidgetItem(EventIcon(LineType(event)),
                                         QString::fromStdString(EventRowText(event, NameOfUsage)));
        c.macroList->addItem(item);
    }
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
    request.nameFilter =
        save ? QStringLiteral("SaveFile(*.bin)") : QStringLiteral("LoadFile(*.bin)");
    request.objectName = save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    std::optional<QString> chosen =
        save ? window_.Files().Save(request) : window_.Files().Open(request);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    if (save && !chosen->endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
        *chosen += QLatin1String(".bin");
    }
    return std::filesystem::path(chosen->toStdString());
}

void MacroPageView::Tell(std::string_view key, const std::string& fallback) {
    QString text = key.empty() ? QString() : window_.Text(key);
    if (text.isEmpty()) text = QString::fromStdString(fallback);
    if (!text.isEmpty()) window_.ShowMessageText(text);
}

void MacroPageView::Finish(const MacroResult& result, bool library) {
    if (result.outcome == MacroResult::Outcome::Ignored) return;
    if (result.ok()) {
        if (library) {
            ShowLibrary(result.selected);
        } else {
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
    const QListWidgetItem* item = window_.Controls().macroPage.pcMacroNameList->currentItem();
    ShowLibrary(item ? library_.Find(item->text().toStdU16String()) : -1);
}

// ---------------------------------------------------------------------------------------------
// The library list

void MacroPageView::NewOrRename(bool rename) {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    if (rename && slot < 0) return;
    if (!rename && library_.Library().Full()) return;
    const std::optional<QString> name = AskName();
    if (!name || name->isEmpty()) return;
    const std::u16string text = name->toStdU16String();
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
    const LibraryRecord& record = library_.Library().Slot(static_cast<std::size_t>(slot));
    ImageTransfer::Operation op(window_.Session().Transfer(),
                                "Add device macro " + FromUtf16(record.Name()).toStdString());
    Finish(device_.Add(record), false);
}

void MacroPageView::DeleteDeviceMacro() {
    CloseMenus();
    QListWidget* names = window_.Controls().macroPage.macroNameList;
    const int slot = SelectedRow(names);
    if (slot < 0) return;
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

// ---------------------------------------------------------------------------------------------
// The event list of a library macro

void MacroPageView::FinishLines(const LineEditResult& result, MacroLines& lines) {
    const MacroPageControls& c = window_.Controls().macroPage;
    if (!result.ok()) {
        const std::string_view key = result.MessageKey();
        if (!key.empty()) Tell(key, std::string(key));
        return;
    }
    const int slot = SelectedLibraryMacro();
    const MacroResult saved = library_.SetLines(slot, lines);
    if (!saved.ok()) {
        ShowLibraryAsSaved();
        Tell(saved.messageKey, saved.message);
        return;
    }
    ShowLines();
    if (result.selected >= 0 && result.selected < c.macroList->count()) {
        c.macroList->setCurrentRow(result.selected);
    }
}

void MacroPageView::DeleteRow() {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    const int row = SelectedRow(window_.Controls().macroPage.macroList);
    if (slot < 0 || row < 0) return;
    MacroLines lines = library_.Lines(slot);
    const LineEditResult result = lines.Delete(row);
    FinishLines(result, lines);
}

void MacroPageView::EditRow() {
    CloseMenus();
    const int slot = SelectedLibraryMacro();
    const int row = SelectedRow(window_.Controls().macroPage.macroList);
    if (slot < 0 || row < 0) return;
    MacroLines lines = library_.Lines(slot);
    if (static_cast<std::size_t>(row) >= lines.Rows()) return;
    const MacroEvent event = lines.Events()[static_cast<std::size_t>(row)];
    const DialogEnvironment env = DialogEnvironmentOf(window_);
    std::optional<MacroEvent> replacement;
    switch (LineType(event)) {
        case 0: {
            const auto answer = RunPageDialog(window_, new TForm5(env));
            if (answer && answer->toUInt() > 0) {
                replacement = MacroEvent::Delay(static_cast<std::uint16_t>(answer->toUInt()));
            }
            break;
        }
        case 1:
        case 2: {
            const KeyEventKind kind =
                LineType(event) == 1 ? KeyEventKind::Press : KeyEventKind::Release;
            const auto answer = RunPageDialog(window_, new TForm4(env, kind));
            if (answer && !answer->eventText.isEmpty()) {
                const std::string line =
                    std::to_string(LineType(event)) + " " + answer->eventText.toStdString();
                replacement = ParseEventLine(line);
            }
            break;
        }
        case 3: {
            const auto answer = RunPageDialog(window_, new TForm6(env));
            if (answer) {
                replacement = MacroEvent::Move(static_cast<std::int8_t>(answer->x.toInt()),
                                               static_cast<std::int8_t>(answer->y.toInt()));
            }
            break;
        }
        case 7: {
            const auto answer = RunPageDialog(window_, new TForm7(env));
            if (answer && answer->toUInt() > 0) {
                replacement = MacroEvent::RepeatStart(static_cast<std::uint8_t>(answer->toUInt()));
            }
            break;
        }
        default:
            return;  // a repeat end has no dialog
    }
    if (!replacement) return;
    const LineEditResult result = lines.Edit(row, *replacement);
    FinishLines(result, lines);
}

// ---------------------------------------------------------------------------------------------
// Recording: what the window itself receives (keys while it has the focus, mouse buttons pressed
// on it), in order, on the UI thread.

namespace {

// The macro's key for a key of the table: the modifiers as their bits, other keys by usage.
std::optional<RecordedKey> RecordedKeyOf(TKeyboardHookKey key) {
    const std::uint8_t usage = UsageOfKey(key);
    switch (usage) {
        case 0x00:
            return std::nullopt;
        case 0xE0:
        case 0xE4:
            return RecordedKey{true, kMacroModifierCtrl};
        case 0xE1:
        case 0xE5:
            return RecordedKey{true, kMacroModifierShift};
        case 0xE2:
        case 0xE6:
            return RecordedKey{true, kMacroModifierAlt};
        case 0xE3:
            return RecordedKey{true, kMacroModifierLeftWin};
        case 0xE7:
            return RecordedKey{true, kMacroModifierRightWin};
        default:
            return RecordedKey{false, usage};
    }
}

std::uint8_t ButtonBitOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kMacroButtonLeft;
        case Qt::RightButton:
            return kMacroButtonRight;
        case Qt::MiddleButton:
            return kMacroButtonMiddle;
        case Qt::XButton2:
            return kMacroButtonForward;
        case Qt::XButton1:
            return kMacroButtonBackward;
        default:
            return 0;
    }
}

}  // namespace

DelayHeader MacroPageView::Spacing() const {
    DelayHeader header;
    header.mode = delayMode_;
    const uint ms = window_.Controls().macroPage.delayEdit->text().toUInt();
    header.fixedMs = static_cast<std::uint16_t>(ms >= 1 && ms <= 65535 ? ms : 50);
    return header;
}

DelayHeader MacroPageView::InsertSpacing() const {
    DelayHeader header = Spacing();
    header.mode = insertDelayMode_;
    return header;
}

void MacroPageView::ShowDelayChoice(bool insertBox, DelayMode mode) {
    const MacroPageControls& c = window_.Controls().macroPage;
    const std::pair<SkinLabel*, DelayMode> leds[] = {
        {insertBox ? c.insertRecDelayLed : c.recDelayLed, DelayMode::Record},
        {insertBox ? c.insertDelayTimeLed : c.delayTimeLed, DelayMode::Fixed},
        {insertBox ? c.insertNoDelayLed : c.noDelayLed, DelayMode::None}};
    for (const auto& [led, ledMode] : leds) {
        if (led) window_.SkinOf().SetPicture(led, ledMode == mode ? "RdS_E" : "RdS_D");
    }
}

void MacroPageView::ChooseDelay(DelayMode mode) {
    if (recorder_.Running()) return;
    delayMode_ = mode;
    ShowDelayChoice(false, mode);
}

void MacroPageView::ChooseInsertDelay(DelayMode mode) {
    if (recorder_.Running()) return;
    insertDelayMode_ = mode;
    ShowDelayChoice(true, mode);
}

void MacroPageView::EnablePage(bool enabled) {
    const MacroPageControls& c = window_.Controls().macroPage;
    for (QWidget* w :
         {static_cast<QWidget*>(c.pcMacroNameList), static_cast<QWidget*>(c.macroNameList),
          static_cast<QWidget*>(c.macroList), static_cast<QWidget*>(c.newButton)}) {
        w->setEnabled(enabled);
    }
}

void MacroPageView::StartOrStop() {
    CloseMenus();
    if (recorder_.Running()) {
        if (!recorder_.Inserting()) StopRecording();
        return;
    }
    if (insertOpen_) return;
    recordingSlot_ = SelectedLibraryMacro();
    if (recordingSlot_ < 0) return;
    const MacroPageControls& c = window_.Controls().macroPage;
    recording_ = MacroLines();
    recorder_.Start(recording_, Spacing());
    c.macroList->clear();
    EnablePage(false);
    c.delayBox->setEnabled(false);
    c.startButton->setText(window_.Text("Str401"));
    BeginCapture();
}

void MacroPageView::BeginCapture() {
    clock_.start();
    lastEvent_ = nullptr;
    // The window's own events are always watched: on X11 they are only swallowed (the keys typed
    // for the macro do not act on the window) and the desktop's raw events are recorded.
    qApp->installEventFilter(this);
    global_.Start([this](const GlobalInputCapture::Event& e) { CaptureGlobal(e); });
}

void MacroPageView::StopRecording() {
    if (!recorder_.Running()) return;
    qApp->removeEventFilter(this);
    global_.Stop();
    const bool inserting = recorder_.Inserting();
    recorder_.Stop();
    const MacroPageControls& c = window_.Controls().macroPage;
    if (inserting) {
        // The recorded lines stay in the box's copy until OK stores it or Cancel drops it.
        c.insertStartButton->setText(window_.Text("Str400"));
        SetInsertBoxInputs(true);
        return;
    }
    EnablePage(true);
    c.delayBox->setEnabled(true);
    c.startButton->setText(window_.Text("Str400"));
    const MacroResult saved = library_.SetLines(recordingSlot_, recording_);
    if (!saved.ok()) Tell(saved.messageKey, saved.message);
    ShowLines();
}

bool MacroPageView::Capture(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    if ((!key && !button) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != window_.Window()) return false;
    // The desktop's raw events have these already.
    if (global_.Running()) return key;
    const int what = key ? static_cast<QKeyEvent*>(e)->key()
                         : static_cast<int>(static_cast<QMouseEvent*>(e)->button());
    if (e == lastEvent_ && type == lastEventType_ && what == lastEventWhat_) return false;
    lastEvent_ = e;
    lastEventType_ = type;
    lastEventWhat_ = what;

    const auto now = static_cast<std::uint64_t>(clock_.elapsed());
    MacroRecorder::Verdict verdict = MacroRecorder::Verdict::Ignored;
    if (key) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const std::optional<RecordedKey> recorded = RecordedKeyOf(KeyOfKeyEvent(*k));
        if (!recorded) return false;
        verdict = recorder_.Key(*recorded, type == QEvent::KeyPress, now);
    } else {
        // The click on a record button (the one that stops the recording) is not part of the
        // macro.
        const MacroPageControls& c = window_.Controls().macroPage;
        if (IsOrInside(w, {c.startButton, c.insertStartButton, c.newButton})) return false;
        const std::uint8_t bit = ButtonBitOf(static_cast<QMouseEvent*>(e)->button());
        if (bit == 0) return false;
        verdict = recorder_.Button(bit, type == QEvent::MouseButtonPress, now);
    }
    Captured(verdict);
    return key;  // keys typed for the macro do not act on the window
}

void MacroPageView::CaptureGlobal(const GlobalInputCapture::Event& e) {
    if (!recorder_.Running()) return;
    const auto now = static_cast<std::uint64_t>(clock_.elapsed());
    MacroRecorder::Verdict verdict = MacroRecorder::Verdict::Ignored;
    if (e.key) {
        const std::optional<TKeyboardHookKey> key = KeyOfNativeScanCode(e.code);
        const std::optional<RecordedKey> recorded =
            key ? RecordedKeyOf(*key) : std::optional<RecordedKey>();
        if (!recorded) return;
        verdict = recorder_.Key(*recorded, e.press, now);
    } else {
        const std::uint8_t bit = MacroButtonOfXButton(e.code);
        if (bit == 0) return;
        if (bit == kMacroButtonLeft && PointerOnRecordButton()) return;
        verdict = recorder_.Button(bit, e.press, now);
    }
    Captured(verdict);
}

bool MacroPageView::PointerOnRecordButton() const {
    const MacroPageControls& c = window_.Controls().macroPage;
    return PointerOver({c.startButton, c.insertStartButton, c.newButton});
}

void MacroPageView::Captured(MacroRecorder::Verdict verdict) {
    if (verdict == MacroRecorder::Verdict::Stop) {
        StopRecording();
    } else if (verdict == MacroRecorder::Verdict::Recorded) {
        const MacroPageControls& c = window_.Controls().macroPage;
        ShowRows(recorder_.Inserting() ? insertLines_ : recording_);
        if (recorder_.LastRow() >= 0 && recorder_.LastRow() < c.macroList->count()) {
            c.macroList->setCurrentRow(recorder_.LastRow());
            c.macroList->scrollToItem(c.macroList->currentItem());
        } else {
            c.macroList->scrollToBottom();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The insert box: a delay, a recorded key sequence, a pointer move or a repeat block put before
// or after the selected row. It works on a copy of the macro; OK stores the copy in the library,
// Cancel drops it.

void MacroPageView::OpenInsertBox() {
    CloseMenus();
    const MacroPageControls& c = window_.Controls().macroPage;
    const int slot = SelectedLibraryMacro();
    const int row = SelectedRow(c.macroList);
    if (slot < 0 || row < 0 || insertOpen_ || recorder_.Running()) return;
    insertOpen_ = true;
    insertSlot_ = slot;
    insertRow_ = row;
    const QModelIndex top = c.macroList->indexAt(QPoint(1, 1));
    insertTopRow_ = top.isValid() ? top.row() : 0;
    insertLines_ = library_.Lines(slot);
    EnablePage(false);
    c.startButton->setEnabled(false);
    c.delayBox->hide();
    c.insertBox->show();
    c.insertBasePicture->show();
    c.insertBox->raise();
    {
        const QSignalBlocker block(c.insertCombo);
        c.insertCombo->setCurrentIndex(0);
    }
    InsertChoiceChanged(0);
}

void MacroPageView::InsertChoiceChanged(int index) {
    if (!insertOpen_) return;
    const MacroPageControls& c = window_.Controls().macroPage;
    const auto choice = static_cast<InsertChoice>(std::clamp(index, 0, 7));
    const bool delay = choice == InsertChoice::DelayFront || choice == InsertChoice::DelayBack;
    const bool key = choice == InsertChoice::KeyFront || choice == InsertChoice::KeyBack;
    const bool move = choice == InsertChoice::MoveFront || choice == InsertChoice::MoveBack;
    const bool repeat = choice == InsertChoice::RepeatStart || choice == InsertChoice::RepeatStop;
    for (QWidget* w : {static_cast<QWidget*>(c.insertDelayEdit),
                       static_cast<QWidget*>(c.delayLabel), static_cast<QWidget*>(c.sALabel)}) {
        w->setVisible(delay);
    }
    for (QWidget* w : {c.insertRecDelayLed, c.insertRecDelayOption, c.insertDelayTimeLed,
                       c.insertDelayTimeOption, c.insertNoDelayLed, c.insertNoDelayOption,
                       c.insertStartPicture, c.insertStartButton}) {
        w->setVisible(key);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(c.xAxisValueEdit), static_cast<QWidget*>(c.xAxisValueLabel),
          static_cast<QWidget*>(c.yAxisValueEdit), static_cast<QWidget*>(c.yAxisValueLabel)}) {
        w->setVisible(move);
    }
    c.repeatEdit->setVisible(repeat);
    c.repeatLabel->setVisible(repeat);
    c.repeatEdit->setEnabled(choice == InsertChoice::RepeatStart);
    c.okButton->setText(window_.Text(key ? "Str421" : "Str420"));
    window_.SkinOf().SetPicture(c.insertBasePicture, key    ? "InsertKeyBase"
                                                     : move ? "InsertXYBase"
                                                            : "InsertDelayBase");
    if (key) {
        insertDelayMode_ = DelayMode::Record;
        ShowDelayChoice(true, insertDelayMode_);
        c.insertStartButton->setText(window_.Text("Str400"));
    }
}

void MacroPageView::SetInsertBoxInputs(bool enabled) {
    const MacroPageControls& c = window_.Controls().macroPage;
    for (QWidget* w : {static_cast<QWidget*>(c.insertCombo), static_cast<QWidget*>(c.okButton),
                       static_cast<QWidget*>(c.cancelButton)}) {
        w->setEnabled(enabled);
    }
}

void MacroPageView::InsertStartOrStop() {
    if (!insertOpen_) return;
    if (recorder_.Running()) {
        if (recorder_.Inserting()) StopRecording();
        return;
    }
    const MacroPageControls& c = window_.Controls().macroPage;
    const auto choice = static_cast<InsertChoice>(c.insertCombo->currentIndex());
    if (choice != InsertChoice::KeyFront && choice != InsertChoice::KeyBack) return;
    const int row = SelectedRow(c.macroList) >= 0 ? SelectedRow(c.macroList) : insertRow_;
    if (!recorder_.StartInsert(insertLines_, row, choice == InsertChoice::KeyBack,
                               InsertSpacing())) {
        return;
    }
    SetInsertBoxInputs(false);
    c.insertStartButton->setText(window_.Text("Str401"));
    BeginCapture();
}

void MacroPageView::InsertOk() {
    if (!insertOpen_ || recorder_.Running()) return;
    const MacroPageControls& c = window_.Controls().macroPage;
    const auto choice = static_cast<InsertChoice>(c.insertCombo->currentIndex());
    const int selected = SelectedRow(c.macroList);
    LineEditResult result;
    switch (choice) {
        case InsertChoice::KeyFront:
        case InsertChoice::KeyBack:
            // The recorded lines are in place already.
            result.selected = selected;
            break;
        case InsertChoice::DelayFront:
        case InsertChoice::DelayBack:
            result = insertLines_.InsertFromBox(
                choice, selected, static_cast<std::uint16_t>(c.insertDelayEdit->text().toUInt()));
            break;
        case InsertChoice::MoveFront:
        case InsertChoice::MoveBack:
            result = insertLines_.InsertFromBox(
                choice, selected, 0,
                MacroEvent::Move(static_cast<std::int8_t>(c.xAxisValueEdit->text().toInt()),
                                 static_cast<std::int8_t>(c.yAxisValueEdit->text().toInt())));
            break;
        case InsertChoice::RepeatStart:
        case InsertChoice::RepeatStop:
            result = insertLines_.InsertFromBox(
                choice, selected, static_cast<std::uint16_t>(c.repeatEdit->text().toUInt()));
            break;
    }
    if (result.outcome == LineEditResult::Outcome::NoRow) return;
    if (!result.ok()) {
        // The box stays open: another choice may still fit, or Cancel leaves the macro as it is.
        const std::string_view key = result.MessageKey();
        if (!key.empty()) Tell(key, std::string(key));
        return;
    }
    const MacroResult saved = library_.SetLines(insertSlot_, insertLines_);
    if (!saved.ok()) {
        Tell(saved.messageKey, saved.message);
        return;
    }
    CloseInsertBox();
    ShowLines();
    if (result.selected >= 0 && result.selected < c.macroList->count()) {
        c.macroList->setCurrentRow(result.selected);
    }
}

void MacroPageView::InsertCancel() {
    if (!insertOpen_ || recorder_.Running()) return;
    const MacroPageControls& c = window_.Controls().macroPage;
    CloseInsertBox();
    ShowLines();
    if (insertTopRow_ < c.macroList->count()) {
        c.macroList->scrollToItem(c.macroList->item(insertTopRow_),
                                  QAbstractItemView::PositionAtTop);
    }
    if (insertRow_ >= 0 && insertRow_ < c.macroList->count()) {
        c.macroList->setCurrentRow(insertRow_);
    }
}

void MacroPageView::CloseInsertBox() {
    const MacroPageControls& c = window_.Controls().macroPage;
    insertOpen_ = false;
    insertLines_ = MacroLines();
    c.insertBox->hide();
    c.insertBasePicture->hide();
    c.delayBox->show();
    EnablePage(true);
    c.startButton->setEnabled(true);
}

}  // namespace tkmv
