#include "macros/ui/event_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>
#include <map>

#include "keys/keyboard_keys.h"
#include "keys/scan_codes.h"
#include "keys/ui/input_dialogs.h"
#include "keys/ui/key_event.h"
#include "keys/value_input.h"
#include "macros/event_stream.h"
#include "macros/ui/event_rows.h"
#include "skin/ui/page_dialogs.h"
#include "skin/ui/page_view.h"
#include "skin/ui/skin.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

namespace {

// The language keys of the insert box's choices.
const char* ChoiceText(InsertChoice choice) {
    static const std::map<InsertChoice, const char*> texts = {
        {InsertChoice::DelayFront, "Str410"},  {InsertChoice::DelayBack, "Str411"},
        {InsertChoice::KeyFront, "Str412"},    {InsertChoice::KeyBack, "Str413"},
        {InsertChoice::MoveFront, "Str450"},   {InsertChoice::MoveBack, "Str451"},
        {InsertChoice::RepeatStart, "Str456"}, {InsertChoice::RepeatStop, "Str457"}};
    return texts.at(choice);
}

void SetVisible(const std::vector<QWidget*>& widgets, bool visible) {
    for (QWidget* w : widgets) {
        if (w) w->setVisible(visible);
    }
}

void SetEnabled(const std::vector<QWidget*>& widgets, bool enabled) {
    for (QWidget* w : widgets) {
        if (w) w->setEnabled(enabled);
    }
}

// A numeric edit of the list: it starts with `start` and corrects itself on every change as the
// value dialogs' edits do.
void BindValueEdit(QLineEdit* edit, ValueEdit kind, const char* start) {
    if (!edit) return;
    edit->setText(QString::fromLatin1(start));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, kind](const QString& text) {
        const QString corrected = QString::fromStdString(CorrectValue(kind, text.toStdString()));
        if (corrected != text) edit->setText(corrected);
    });
}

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

bool IsKeyChoice(InsertChoice choice) {
    return choice == InsertChoice::KeyFront || choice == InsertChoice::KeyBack;
}

}  // namespace

EventListView::EventListView(WindowServices& window, PageView& page, EventListEditor& editor,
                             EventListControls controls)
    : window_(window), page_(page), editor_(editor), c_(std::move(controls)) {
    auto on = [this](SkinLabel* button, void (EventListView::*handler)()) {
        if (button) {
            QObject::connect(button, &SkinLabel::clicked, this,
                             [this, handler] { (this->*handler)(); });
        }
    };
    on(c_.deleteButton, &EventListView::DeleteRow);
    on(c_.editButton, &EventListView::EditRow);
    on(c_.insertButton, &EventListView::OpenInsertBox);
    on(c_.startButton, &EventListView::StartOrStop);
    on(c_.insertStartButton, &EventListView::InsertStartOrStop);
    on(c_.okButton, &EventListView::InsertOk);
    on(c_.cancelButton, &EventListView::InsertCancel);
    const DelayMode modes[] = {DelayMode::Record, DelayMode::Fixed, DelayMode::None};
    for (std::size_t i = 0; i < 3; ++i) {
        for (const bool insertBox : {false, true}) {
            SkinLabel* option = insertBox ? c_.insertDelayOptions[i] : c_.delayOptions[i];
            if (!option) continue;
            QObject::connect(option, &SkinLabel::clicked, this,
                             [this, insertBox, mode = modes[i]] { ChooseDelay(insertBox, mode); });
        }
    }
    if (c_.insertCombo) {
        QObject::connect(c_.insertCombo, &QComboBox::currentIndexChanged, this,
                         [this](int index) { InsertChoiceChanged(index); });
    }
    RowMenu rows;
    rows.closeMenus = [this] { page_.CloseMenus(); };
    rows.busy = [this] { return editor_.Recording(); };
    rows.open = [this](QListWidgetItem*, QPoint at) {
        if (!editor_.HasMacro() || SelectedRow() < 0 || insertOpen_) return;
        EnableEdit();
        ShowPopupMenu(c_.rowMenu, at);
    };
    WatchRowMenu(c_.list, rows);
    BindValueEdit(c_.delayEdit, ValueEdit::Delay, "50");
    BindValueEdit(c_.insertDelayEdit, ValueEdit::Delay, "50");
    BindValueEdit(c_.xEdit, ValueEdit::PointerMove, "12");
    BindValueEdit(c_.yEdit, ValueEdit::PointerMove, "12");
    BindValueEdit(c_.repeatEdit, ValueEdit::Repeat, "10");
    c_.list->setIconSize(QSize(16, 16));
}

int EventListView::SelectedRow() const {
    return tkmv::SelectedRow(c_.list);
}

void EventListView::LanguageChanged() {
    // The skin of the new language draws its own marks: the choice stays the user's.
    ShowDelayChoice(false, delayMode_);
    if (!c_.insertCombo) return;
    {
        const QSignalBlocker block(c_.insertCombo);
        const int index = c_.insertCombo->currentIndex();
        c_.insertCombo->clear();
        for (const InsertChoice choice : editor_.InsertChoices()) {
            c_.insertCombo->addItem(window_.Text(ChoiceText(choice)));
        }
        c_.insertCombo->setCurrentIndex(std::max(0, index));
    }
    if (insertOpen_) InsertChoiceChanged(c_.insertCombo->currentIndex());
}

void EventListView::CloseMenu() {
    if (c_.rowMenu) c_.rowMenu->hide();
}

void EventListView::Refresh() {
    // The delay choice is the one the next recording uses: the user's, kept whichever macro is
    // shown (the macro's own spacing is in its rows). The skin may have redrawn its marks.
    ShowDelayChoice(false, delayMode_);
    ShowRows();
}

void EventListView::ShowRows() {
    c_.list->clear();
    const MacroLines lines = editor_.ShownLines();
    for (const MacroEvent& event : lines.Events()) {
        c_.list->addItem(new QListWidgetItem(EventIcon(LineType(event)),
                                             QString::fromStdString(editor_.RowText(event))));
    }
}

void EventListView::Tell(const EventListResult& result) {
    if (result.outcome != EventListResult::Outcome::Refused) return;
    if (refused_) refused_();
    QString text = result.messageKey.empty() ? QString() : window_.Text(result.messageKey);
    if (text.isEmpty()) text = QString::fromStdString(result.message);
    if (!text.isEmpty()) window_.ShowMessageText(text);
}

// ---------------------------------------------------------------------------------------------
// The row menu

void EventListView::EnableEdit() {
    if (!c_.editButton) return;
    const MacroLines lines = editor_.ShownLines();
    const auto row = static_cast<std::size_t>(SelectedRow());
    c_.editButton->setEnabled(!(row < lines.Rows() && LineType(lines.Events()[row]) == 8));
}

void EventListView::Finish(const EventListResult& result) {
    if (!result.ok()) {
        Tell(result);
        return;
    }
    Refresh();
    if (result.selected >= 0 && result.selected < c_.list->count()) {
        c_.list->setCurrentRow(result.selected);
    }
}

void EventListView::DeleteRow() {
    page_.CloseMenus();
    const int row = SelectedRow();
    if (!editor_.HasMacro() || row < 0) return;
    Finish(editor_.DeleteRow(row));
}

void EventListView::EditRow() {
    page_.CloseMenus();
    const int row = SelectedRow();
    if (!editor_.HasMacro() || !editor_.EditsRows() || row < 0) return;
    const MacroLines lines = editor_.ShownLines();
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
    Finish(editor_.EditRow(row, *replacement));
}

// ---------------------------------------------------------------------------------------------
// Recording: what the window itself receives (keys while it has the focus, mouse buttons pressed
// on it), in order, on the UI thread, and on X11 the whole desktop's keys and buttons.

DelayHeader EventListView::Spacing() const {
    DelayHeader header;
    header.mode = delayMode_;
    const uint ms = c_.delayEdit ? c_.delayEdit->text().toUInt() : 0;
    header.fixedMs = static_cast<std::uint16_t>(ms >= 1 && ms <= 65535 ? ms : 50);
    return header;
}

void EventListView::ShowDelayChoice(bool insertBox, DelayMode mode) {
    const std::array<SkinLabel*, 3>& leds = insertBox ? c_.insertDelayLeds : c_.delayLeds;
    const DelayMode modes[] = {DelayMode::Record, DelayMode::Fixed, DelayMode::None};
    for (std::size_t i = 0; i < 3; ++i) {
        if (leds[i]) window_.SkinOf().SetPicture(leds[i], modes[i] == mode ? "RdS_E" : "RdS_D");
    }
}

void EventListView::ChooseDelay(bool insertBox, DelayMode mode) {
    if (editor_.Recording()) return;
    (insertBox ? insertDelayMode_ : delayMode_) = mode;
    ShowDelayChoice(insertBox, mode);
}

void EventListView::Wait(bool waiting) {
    SetEnabled(c_.waiting, !waiting);
}

void EventListView::StartOrStop() {
    page_.CloseMenus();
    if (editor_.Recording()) {
        if (!editor_.InsertRecording()) StopRecording();
        return;
    }
    if (insertOpen_ || !editor_.BeginRecording(Spacing())) return;
    ShowRows();
    Wait(true);
    c_.delayBox->setEnabled(false);
    c_.startButton->setText(window_.Text("Str401"));
    BeginCapture(false);
}

void EventListView::BeginCapture(bool inserting) {
    capturing_ = true;
    capturingInsert_ = inserting;
    clock_.start();
    lastEvent_ = nullptr;
    // The window's own events are always watched: on X11 they are only swallowed (the keys typed
    // for the macro do not act on the window) and the desktop's raw events are recorded.
    qApp->installEventFilter(this);
    global_.Start([this](const GlobalInputCapture::Event& e) { CaptureGlobal(e); });
}

void EventListView::StopRecording() {
    // The editor may have stopped by itself (the macro is full): the capture stops here.
    if (!capturing_) return;
    capturing_ = false;
    qApp->removeEventFilter(this);
    global_.Stop();
    const bool inserting = capturingInsert_;
    const EventListResult kept = editor_.EndRecording();
    if (inserting) {
        // The recorded lines stay in the box until OK keeps them or Cancel drops them.
        c_.insertStartButton->setText(window_.Text("Str400"));
        SetInsertBoxInputs(true);
        return;
    }
    Wait(false);
    c_.delayBox->setEnabled(true);
    c_.startButton->setText(window_.Text("Str400"));
    Tell(kept);
    Refresh();
}

bool EventListView::eventFilter(QObject* watched, QEvent* e) {
    return editor_.Recording() && Capture(watched, e);
}

bool EventListView::Capture(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    if ((!key && !button) || !watched->isWidgetType()) return false;
    if (key && !editor_.RecordsKeys()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != window_.Window()) return false;
    // The desktop's raw events have these already.
    if (global_.Running()) return key;
    // A click a child widget did not take is passed on to its parents as a new event: only the
    // widget under the pointer counts.
    if (button && w->childAt(static_cast<QMouseEvent*>(e)->position().toPoint())) return false;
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
        verdict = editor_.RecordKey(*recorded, type == QEvent::KeyPress, now);
    } else {
        // The click on a record button (the one that stops the recording) is not part of the
        // macro.
        if (IsOrInside(w, c_.recordButtons)) return false;
        const std::uint8_t bit = ButtonBitOf(static_cast<QMouseEvent*>(e)->button());
        if (bit == 0) return false;
        verdict = editor_.RecordButton(bit, type == QEvent::MouseButtonPress, now);
    }
    Captured(verdict);
    return key;  // keys typed for the macro do not act on the window
}

void EventListView::CaptureGlobal(const GlobalInputCapture::Event& e) {
    if (!editor_.Recording()) return;
    const auto now = static_cast<std::uint64_t>(clock_.elapsed());
    MacroRecorder::Verdict verdict = MacroRecorder::Verdict::Ignored;
    if (e.key) {
        if (!editor_.RecordsKeys()) return;
        const std::optional<TKeyboardHookKey> key = KeyOfNativeScanCode(e.code);
        const std::optional<RecordedKey> recorded =
            key ? RecordedKeyOf(*key) : std::optional<RecordedKey>();
        if (!recorded) return;
        verdict = editor_.RecordKey(*recorded, e.press, now);
    } else {
        const std::uint8_t bit = MacroButtonOfXButton(e.code);
        if (bit == 0) return;
        if (bit == kMacroButtonLeft && PointerOver(c_.recordButtons)) return;
        verdict = editor_.RecordButton(bit, e.press, now);
    }
    Captured(verdict);
}

void EventListView::Captured(MacroRecorder::Verdict verdict) {
    if (verdict == MacroRecorder::Verdict::Stop || !editor_.Recording()) {
        StopRecording();
    } else if (verdict == MacroRecorder::Verdict::Recorded) {
        ShowRows();
        const int row = editor_.LastRecordedRow();
        if (row >= 0 && row < c_.list->count()) {
            c_.list->setCurrentRow(row);
            c_.list->scrollToItem(c_.list->currentItem());
        } else {
            c_.list->scrollToBottom();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The insert box: a delay, a recorded key sequence, a pointer move or a repeat block put before
// or after the selected row. OK keeps what it inserted, Cancel drops it.

void EventListView::OpenInsertBox() {
    page_.CloseMenus();
    const int row = SelectedRow();
    if (!editor_.HasMacro() || row < 0 || insertOpen_ || editor_.Recording()) return;
    insertOpen_ = true;
    insertRow_ = row;
    const QModelIndex top = c_.list->indexAt(QPoint(1, 1));
    insertTopRow_ = top.isValid() ? top.row() : 0;
    editor_.BeginInsert();
    Wait(true);
    c_.startButton->setEnabled(false);
    SetVisible(c_.hiddenByInsert, false);
    SetVisible(c_.shownByInsert, true);
    if (c_.insertBox) c_.insertBox->raise();
    {
        const QSignalBlocker block(c_.insertCombo);
        c_.insertCombo->setCurrentIndex(0);
    }
    InsertChoiceChanged(0);
}

InsertChoice EventListView::ChoiceAt(int index) const {
    const std::vector<InsertChoice> choices = editor_.InsertChoices();
    return choices[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(choices.size()) - 1))];
}

void EventListView::InsertChoiceChanged(int index) {
    if (!insertOpen_) return;
    const InsertChoice choice = ChoiceAt(index);
    const bool delay = choice == InsertChoice::DelayFront || choice == InsertChoice::DelayBack;
    const bool key = IsKeyChoice(choice);
    const bool move = choice == InsertChoice::MoveFront || choice == InsertChoice::MoveBack;
    const bool repeat = choice == InsertChoice::RepeatStart || choice == InsertChoice::RepeatStop;
    SetVisible(c_.delayFields, delay);
    SetVisible(c_.keyFields, key);
    SetVisible(c_.moveFields, move);
    SetVisible(c_.repeatFields, repeat);
    c_.repeatEdit->setEnabled(choice == InsertChoice::RepeatStart);
    c_.okButton->setText(window_.Text(key ? "Str421" : "Str420"));
    window_.SkinOf().SetPicture(c_.insertPicture, key    ? "InsertKeyBase"
                                                  : move ? "InsertXYBase"
                                                         : "InsertDelayBase");
    if (key) {
        insertDelayMode_ = DelayMode::Record;
        ShowDelayChoice(true, insertDelayMode_);
        c_.insertStartButton->setText(window_.Text("Str400"));
    }
}

void EventListView::SetInsertBoxInputs(bool enabled) {
    SetEnabled({c_.insertCombo, c_.okButton, c_.cancelButton}, enabled);
}

void EventListView::InsertStartOrStop() {
    if (!insertOpen_) return;
    if (editor_.Recording()) {
        if (editor_.InsertRecording()) StopRecording();
        return;
    }
    const InsertChoice choice = ChoiceAt(c_.insertCombo->currentIndex());
    if (!IsKeyChoice(choice)) return;
    const int row = SelectedRow() >= 0 ? SelectedRow() : insertRow_;
    DelayHeader spacing = Spacing();
    spacing.mode = insertDelayMode_;
    if (!editor_.BeginInsertRecording(row, choice == InsertChoice::KeyBack, spacing)) return;
    SetInsertBoxInputs(false);
    c_.insertStartButton->setText(window_.Text("Str401"));
    BeginCapture(true);
}

void EventListView::InsertOk() {
    if (!insertOpen_ || editor_.Recording()) return;
    const InsertChoice choice = ChoiceAt(c_.insertCombo->currentIndex());
    const int row = SelectedRow() >= 0 ? SelectedRow() : insertRow_;
    std::uint16_t value = 0;
    MacroEvent move;
    switch (choice) {
        case InsertChoice::DelayFront:
        case InsertChoice::DelayBack:
            value = static_cast<std::uint16_t>(c_.insertDelayEdit->text().toUInt());
            break;
        case InsertChoice::MoveFront:
        case InsertChoice::MoveBack:
            move = MacroEvent::Move(static_cast<std::int8_t>(c_.xEdit->text().toInt()),
                                    static_cast<std::int8_t>(c_.yEdit->text().toInt()));
            break;
        case InsertChoice::RepeatStart:
        case InsertChoice::RepeatStop:
            value = static_cast<std::uint16_t>(c_.repeatEdit->text().toUInt());
            break;
        case InsertChoice::KeyFront:
        case InsertChoice::KeyBack:
            break;
    }
    const EventListResult inserted = editor_.InsertRow(choice, row, value, move);
    if (inserted.outcome == EventListResult::Outcome::Ignored) return;
    // Refused: the box stays open; another choice may still fit, or Cancel leaves the macro.
    EventListResult kept = inserted;
    if (inserted.ok()) kept = editor_.EndInsert(true);
    if (!kept.ok()) {
        Tell(kept);
        return;
    }
    CloseInsertBox();
    Refresh();
    if (inserted.selected >= 0 && inserted.selected < c_.list->count()) {
        c_.list->setCurrentRow(inserted.selected);
    }
}

void EventListView::InsertCancel() {
    if (!insertOpen_ || editor_.Recording()) return;
    editor_.EndInsert(false);
    CloseInsertBox();
    Refresh();
    if (insertTopRow_ < c_.list->count()) {
        c_.list->scrollToItem(c_.list->item(insertTopRow_), QAbstractItemView::PositionAtTop);
    }
    if (insertRow_ >= 0 && insertRow_ < c_.list->count()) c_.list->setCurrentRow(insertRow_);
}

void EventListView::CloseInsertBox() {
    insertOpen_ = false;
    for (const auto* widgets :
         {&c_.shownByInsert, &c_.delayFields, &c_.keyFields, &c_.moveFields, &c_.repeatFields}) {
        SetVisible(*widgets, false);
    }
    SetVisible(c_.hiddenByInsert, true);
    Wait(false);
    c_.startButton->setEnabled(true);
}

}  // namespace tkmv
