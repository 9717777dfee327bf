#include "fire/ui/recoil_macro_view.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <array>

#include "engineer/ui/password_dialog.h"
#include "keys/ui/input_dialogs.h"
#include "keys/ui/page_dialogs.h"
#include "keys/value_input.h"
#include "macros/library_editor.h"
#include "macros/ui/event_rows.h"
#include "skin/ui/pages.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

constexpr std::uint8_t kLeftButtonBit = 0x01;

// CB_InsertFire offers no key insertion.
constexpr std::array<InsertChoice, 6> kInsertChoices = {
    InsertChoice::DelayFront, InsertChoice::DelayBack,   InsertChoice::MoveFront,
    InsertChoice::MoveBack,   InsertChoice::RepeatStart, InsertChoice::RepeatStop};
constexpr std::array<const char*, 6> kInsertTexts = {"Str410", "Str411", "Str450",
                                                     "Str451", "Str456", "Str457"};

int SelectedRow(const QListWidget* list) {
    return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentRow()
                                                                            : -1;
}

void BindValueEdit(QLineEdit* edit, ValueEdit kind, const char* start) {
    if (!edit) return;
    edit->setText(QString::fromLatin1(start));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, kind](const QString& text) {
        const QString corrected = QString::fromStdString(CorrectValue(kind, text.toStdString()));
        if (corrected != text) edit->setText(corrected);
    });
}

QString FromUtf16(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

RecoilMacroView::RecoilMacroView(WindowServices& window, RecoilEditor& recoil,
                                 EngineerUnlock& unlock)
    : window_(window), recoil_(recoil), editor_(recoil), unlock_(unlock) {
    const FirePageControls& c = window_.Controls().firePage;
    auto on = [this](SkinLabel* button, void (RecoilMacroView::*handler)()) {
        if (button) {
            QObject::connect(button, &SkinLabel::clicked, this,
                             [this, handler] { (this->*handler)(); });
        }
    };
    if (SkinLabel* background = window_.Controls().shell.backgrounds[5]) {
        QObject::connect(background, &SkinLabel::doubleClicked, this,
                         [this] { BackgroundDoubleClick(); });
    }
    on(c.newFireNameButton, &RecoilMacroView::Rename);
    on(c.fireDelButton, &RecoilMacroView::DeleteRow);
    on(c.fireInsertButton, &RecoilMacroView::OpenInsertBox);
    on(c.fireStartButton, &RecoilMacroView::StartOrStop);
    on(c.fireOkButton, &RecoilMacroView::InsertOk);
    on(c.fireCancelButton, &RecoilMacroView::InsertCancel);
    QObject::connect(c.fireRecDelayOption, &SkinLabel::clicked, this,
                     [this] { ChooseDelay(DelayMode::Record); });
    QObject::connect(c.fireDelayTimeOption, &SkinLabel::clicked, this,
                     [this] { ChooseDelay(DelayMode::Fixed); });
    QObject::connect(c.fireNoDelayOption, &SkinLabel::clicked, this,
                     [this] { ChooseDelay(DelayMode::None); });
    QObject::connect(c.insertFireCombo, &QComboBox::currentIndexChanged, this,
                     [this](int index) { InsertChoiceChanged(index); });
    QObject::connect(c.fireMacroNameList, &QListWidget::itemSelectionChanged, this, [this] {
        editor_.Select(SelectedRow(window_.Controls().firePage.fireMacroNameList) + 1);
        ShowRows();
    });
    for (QListWidget* list : {c.fireMacroNameList, c.fireMacroList}) {
        list->viewport()->installEventFilter(this);
    }
    BindValueEdit(c.fireDelayEdit, ValueEdit::Delay, "50");
    BindValueEdit(c.insertFireDelayEdit, ValueEdit::Delay, "50");
    BindValueEdit(c.fireXAxisValueEdit, ValueEdit::PointerMove, "12");
    BindValueEdit(c.fireYAxisValueEdit, ValueEdit::PointerMove, "12");
    BindValueEdit(c.fireRepeatEdit, ValueEdit::Repeat, "10");
    c.fireMacroList->setIconSize(QSize(16, 16));
    LanguageChanged();
    ShowNames(-1);
    CloseInsertBox();
    ShowControls(false);
}

// ---------------------------------------------------------------------------------------------
// Showing

void RecoilMacroView::BackgroundDoubleClick() {
    switch (unlock_.DoubleClick()) {
        case EngineerUnlock::Click::Ignored:
            return;
        case EngineerUnlock::Click::Locked:
            ShowControls(false);
            return;
        case EngineerUnlock::Click::AskCode:
            break;
    }
    const std::optional<QString> answer =
        RunPageDialog(window_, new PasswordDialog(DialogEnvironmentOf(window_)));
    if (answer) unlock_.Enter(answer->toStdString(), false);
    ShowControls(unlock_.FlagOn());
}

void RecoilMacroView::ShowControls(bool shown) {
    if (!shown && editor_.Recording()) StopRecording();
    if (!shown && insertOpen_) InsertCancel();
    shown_ = shown;
    const FirePageControls& c = window_.Controls().firePage;
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.fireStartPicture, c.fireStartButton, c.fireMacroNameList,
                                         c.fireMacroList, c.fireDelayBox, c.fireDelayPicture}) {
        if (w) w->setVisible(shown);
    }
    if (shown && c.fireDelayBox) c.fireDelayBox->raise();
    CloseMenus();
}

void RecoilMacroView::ImageShown() {
    if (editor_.Recording() || insertOpen_) return;
    ShowNames(SelectedRow(window_.Controls().firePage.fireMacroNameList));
}

void RecoilMacroView::LanguageChanged() {
    const FirePageControls& c = window_.Controls().firePage;
    const QSignalBlocker block(c.insertFireCombo);
    const int index = c.insertFireCombo->currentIndex();
    c.insertFireCombo->clear();
    for (const char* key : kInsertTexts) c.insertFireCombo->addItem(window_.Text(key));
    c.insertFireCombo->setCurrentIndex(std::max(0, index));
    c.fireStartButton->setText(window_.Text(editor_.Recording() ? "Str401" : "Str400"));
}

void RecoilMacroView::CloseMenus() {
    const FirePageControls& c = window_.Controls().firePage;
    for (QWidget* panel : {c.devFireMacroPanel, c.devFireContentPanel}) {
        if (panel) panel->hide();
    }
}

void RecoilMacroView::ShowNames(int select) {
    const FirePageControls& c = window_.Controls().firePage;
    {
        const QSignalBlocker block(c.fireMacroNameList);
        c.fireMacroNameList->clear();
        for (int k = 1; k <= kFireMacroCount; ++k) {
            c.fireMacroNameList->addItem(FromUtf16(recoil_.Name(k)));
        }
        c.fireMacroNameList->setCurrentRow(select >= 0 && select < kFireMacroCount ? select : -1);
    }
    editor_.Select(select + 1);
    ShowRows();
}

void RecoilMacroView::ShowRows() {
    const FirePageControls& c = window_.Controls().firePage;
    c.fireMacroList->clear();
    const std::vector<std::string> rows = editor_.Rows();
    const auto& events = editor_.Lines().Events();
    for (std::size_t i = 0; i < rows.size() && i < events.size(); ++i) {
        c.fireMacroList->addItem(
            new QListWidgetItem(EventIcon(LineType(events[i])), QString::fromStdString(rows[i])));
    }
}

void RecoilMacroView::Tell(std::string_view key) {
    QString text = window_.Text(key);
    if (text.isEmpty()) text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    window_.ShowMessageText(text);
}

// ---------------------------------------------------------------------------------------------
// Names and rows

void RecoilMacroView::Rename() {
    CloseMenus();
    const int macro = editor_.Selected();
    if (macro == 0) return;
    const std::optional<QString> name =
        RunPageDialog(window_, new TForm3(DialogEnvironmentOf(window_)));
    if (!name || name->isEmpty()) return;
    if (!recoil_.Rename(macro, name->toStdU16String())) {
        Tell(kStrMacroExists);
        return;
    }
    ShowNames(macro - 1);
}

void RecoilMacroView::DeleteRow() {
    CloseMenus();
    const int row = SelectedRow(window_.Controls().firePage.fireMacroList);
    if (editor_.Selected() == 0 || row < 0) return;
    const LineEditResult r = editor_.Delete(row);
    if (!r.ok()) {
        if (!r.MessageKey().empty()) Tell(r.MessageKey());
        return;
    }
    ShowRows();
    QListWidget* list = window_.Controls().firePage.fireMacroList;
    if (r.selected >= 0 && r.selected < list->count()) list->setCurrentRow(r.selected);
}

bool RecoilMacroView::eventFilter(QObject* watched, QEvent* e) {
    if (editor_.Recording()) return Capture(watched, e);
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* list = qobject_cast<QListWidget*>(watched->parent());
    if (!list) return false;
    return ListMouse(list, static_cast<QMouseEvent*>(e));
}

bool RecoilMacroView::ListMouse(QListWidget* list, QMouseEvent* me) {
    const FirePageControls& c = window_.Controls().firePage;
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
        return true;
    }
    if (!item || !item->isSelected() || insertOpen_) return true;
    const QPoint at = me->globalPosition().toPoint();
    if (list == c.fireMacroNameList) {
        ShowPopupMenu(c.devFireMacroPanel, at);
    } else if (editor_.Selected() != 0) {
        ShowPopupMenu(c.devFireContentPanel, at);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Recording of the left button

DelayHeader RecoilMacroView::Spacing() const {
    DelayHeader header;
    header.mode = delayMode_;
    const uint ms = window_.Controls().firePage.fireDelayEdit->text().toUInt();
    header.fixedMs = static_cast<std::uint16_t>(ms >= 1 && ms <= 65535 ? ms : 50);
    return header;
}

void RecoilMacroView::ChooseDelay(DelayMode mode) {
    if (editor_.Recording()) return;
    delayMode_ = mode;
    const FirePageControls& c = window_.Controls().firePage;
    const std::pair<SkinLabel*, DelayMode> leds[] = {{c.fireRecDelayLed, DelayMode::Record},
                                                     {c.fireDelayTimeLed, DelayMode::Fixed},
                                                     {c.fireNoDelayLed, DelayMode::None}};
    for (const auto& [led, ledMode] : leds) {
        if (led) window_.SkinOf().SetPicture(led, ledMode == mode ? "RdS_E" : "RdS_D");
    }
}

void RecoilMacroView::EnableLists(bool enabled) {
    const FirePageControls& c = window_.Controls().firePage;
    c.fireMacroNameList->setEnabled(enabled);
    c.fireMacroList->setEnabled(enabled);
}

void RecoilMacroView::StartOrStop() {
    CloseMenus();
    if (editor_.Recording()) {
        StopRecording();
        return;
    }
    if (insertOpen_ || editor_.Selected() == 0) return;
    const FirePageControls& c = window_.Controls().firePage;
    editor_.StartRecording(Spacing());
    ShowRows();
    EnableLists(false);
    c.fireDelayBox->setEnabled(false);
    c.fireStartButton->setText(window_.Text("Str401"));
    clock_.start();
    qApp->installEventFilter(this);
    global_.Start([this](const GlobalInputCapture::Event& e) { CaptureGlobal(e); });
}

void RecoilMacroView::StopRecording() {
    qApp->removeEventFilter(this);
    global_.Stop();
    editor_.StopRecording();
    const FirePageControls& c = window_.Controls().firePage;
    EnableLists(true);
    c.fireDelayBox->setEnabled(true);
    c.fireStartButton->setText(window_.Text("Str400"));
    ShowRows();
}

bool RecoilMacroView::Capture(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != window_.Window() || global_.Running()) return false;
    // An event passed on to a parent widget is seen again: only the widget it was sent to counts.
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton || w->childAt(me->position().toPoint())) return false;
    // The click on the record button (the one that stops the recording) is not part of it.
    if (IsOrInside(w, {window_.Controls().firePage.fireStartButton})) return false;
    Captured(editor_.LeftButton(type == QEvent::MouseButtonPress,
                                static_cast<std::uint64_t>(clock_.elapsed())));
    return false;
}

void RecoilMacroView::CaptureGlobal(const GlobalInputCapture::Event& e) {
    if (!editor_.Recording() || e.key) return;
    if (MacroButtonOfXButton(e.code) != kLeftButtonBit || PointerOnRecordButton()) return;
    Captured(editor_.LeftButton(e.press, static_cast<std::uint64_t>(clock_.elapsed())));
}

bool RecoilMacroView::PointerOnRecordButton() const {
    return PointerOver({window_.Controls().firePage.fireStartButton});
}

void RecoilMacroView::Captured(MacroRecorder::Verdict verdict) {
    if (verdict == MacroRecorder::Verdict::Stop || !editor_.Recording()) {
        StopRecording();
    } else if (verdict == MacroRecorder::Verdict::Recorded) {
        ShowRows();
        window_.Controls().firePage.fireMacroList->scrollToBottom();
    }
}

// ---------------------------------------------------------------------------------------------
// The insert box

void RecoilMacroView::OpenInsertBox() {
    CloseMenus();
    const FirePageControls& c = window_.Controls().firePage;
    const int row = SelectedRow(c.fireMacroList);
    if (editor_.Selected() == 0 || row < 0 || insertOpen_ || editor_.Recording()) return;
    insertOpen_ = true;
    insertRow_ = row;
    insertBefore_ = recoil_.Bodies()[static_cast<std::size_t>(editor_.Selected() - 1)];
    EnableLists(false);
    c.fireStartButton->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.fireRecDelayLed, c.fireRecDelayOption, c.fireDelayTimeLed, c.fireDelayTimeOption,
             c.fireNoDelayLed, c.fireNoDelayOption, c.fireDelayEdit, c.fireDelayPicture}) {
        if (w) w->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{c.insertFireCombo, c.fireOkButton,
                                                      c.fireOkPicture, c.fireCancelButton,
                                                      c.fireCancelPicture, c.fireInsertPicture}) {
        if (w) w->show();
    }
    {
        const QSignalBlocker block(c.insertFireCombo);
        c.insertFireCombo->setCurrentIndex(0);
    }
    InsertChoiceChanged(0);
}

void RecoilMacroView::InsertChoiceChanged(int index) {
    if (!insertOpen_) return;
    const FirePageControls& c = window_.Controls().firePage;
    const InsertChoice choice = kInsertChoices[static_cast<std::size_t>(std::clamp(index, 0, 5))];
    const bool delay = choice == InsertChoice::DelayFront || choice == InsertChoice::DelayBack;
    const bool move = choice == InsertChoice::MoveFront || choice == InsertChoice::MoveBack;
    const bool repeat = choice == InsertChoice::RepeatStart || choice == InsertChoice::RepeatStop;
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.insertFireDelayEdit, c.fireDelayLabel, c.firesALabel}) {
        if (w) w->setVisible(delay);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.fireXAxisValueEdit, c.fireXAxisValueLabel,
                                         c.fireYAxisValueEdit, c.fireYAxisValueLabel}) {
        if (w) w->setVisible(move);
    }
    c.fireRepeatEdit->setVisible(repeat);
    c.fireRepeatLabel->setVisible(repeat);
    c.fireRepeatEdit->setEnabled(choice == InsertChoice::RepeatStart);
    c.fireOkButton->setText(window_.Text("Str420"));
    window_.SkinOf().SetPicture(c.fireInsertPicture, move ? "InsertXYBase" : "InsertDelayBase");
}

void RecoilMacroView::InsertOk() {
    if (!insertOpen_) return;
    const FirePageControls& c = window_.Controls().firePage;
    const InsertChoice choice = kInsertChoices[static_cast<std::size_t>(
        std::clamp(c.insertFireCombo->currentIndex(), 0, 5))];
    const int row = SelectedRow(c.fireMacroList) >= 0 ? SelectedRow(c.fireMacroList) : insertRow_;
    LineEditResult r;
    switch (choice) {
        case InsertChoice::DelayFront:
        case InsertChoice::DelayBack:
            r = editor_.Insert(choice, row,
                               static_cast<std::uint16_t>(c.insertFireDelayEdit->text().toUInt()));
            break;
        case InsertChoice::MoveFront:
        case InsertChoice::MoveBack:
            r = editor_.Insert(
                choice, row, 0,
                MacroEvent::Move(static_cast<std::int8_t>(c.fireXAxisValueEdit->text().toInt()),
                                 static_cast<std::int8_t>(c.fireYAxisValueEdit->text().toInt())));
            break;
        default:
            r = editor_.Insert(choice, row,
                               static_cast<std::uint16_t>(c.fireRepeatEdit->text().toUInt()));
            break;
    }
    if (r.outcome == LineEditResult::Outcome::NoRow) return;
    if (!r.ok()) {
        // The box stays open: another choice may still fit.
        if (!r.MessageKey().empty()) Tell(r.MessageKey());
        return;
    }
    CloseInsertBox();
    ShowRows();
    if (r.selected >= 0 && r.selected < c.fireMacroList->count()) {
        c.fireMacroList->setCurrentRow(r.selected);
    }
}

void RecoilMacroView::InsertCancel() {
    if (!insertOpen_) return;
    const int macro = editor_.Selected();
    recoil_.SetBody(macro, insertBefore_);
    CloseInsertBox();
    editor_.Select(macro);
    ShowRows();
    QListWidget* list = window_.Controls().firePage.fireMacroList;
    if (insertRow_ >= 0 && insertRow_ < list->count()) list->setCurrentRow(insertRow_);
}

void RecoilMacroView::CloseInsertBox() {
    const FirePageControls& c = window_.Controls().firePage;
    insertOpen_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.insertFireCombo, c.insertFireDelayEdit, c.fireXAxisValueEdit, c.fireXAxisValueLabel,
             c.fireYAxisValueEdit, c.fireYAxisValueLabel, c.fireRepeatEdit, c.fireRepeatLabel,
             c.fireOkButton, c.fireOkPicture, c.fireCancelButton, c.fireCancelPicture,
             c.fireInsertPicture}) {
        if (w) w->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.fireRecDelayLed, c.fireRecDelayOption, c.fireDelayTimeLed, c.fireDelayTimeOption,
             c.fireNoDelayLed, c.fireNoDelayOption, c.fireDelayEdit, c.fireDelayLabel,
             c.firesALabel, c.fireDelayPicture}) {
        if (w) w->show();
    }
    EnableLists(true);
    c.fireStartButton->setEnabled(true);
}

}  // namespace tkmv
