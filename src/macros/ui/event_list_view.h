// The event list of a macro as the macro page and the recoil page show it: the rows with their
// icons, the row menu (a right press selects, the release opens it), Delete and Edit, the delay
// choice and the insert box, and recording from the window (and the desktop where it can), all
// over the page's EventListEditor. Each page hands over its own controls.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <functional>
#include <vector>

#include "macros/event_list_editor.h"
#include "macros/ui/global_capture.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;

namespace tkmv {

class PageView;
class SkinLabel;
class WindowServices;

struct EventListControls {
    QListWidget* list = nullptr;
    // The row menu and its entries (a list without row dialogs has no Edit).
    QFrame* rowMenu = nullptr;
    SkinLabel* deleteButton = nullptr;
    SkinLabel* insertButton = nullptr;
    SkinLabel* editButton = nullptr;

    // Recording: the button that starts and stops it, the buttons whose clicks are not recorded,
    // and the lists and buttons that wait while it runs or the insert box is open.
    SkinLabel* startButton = nullptr;
    std::vector<const QWidget*> recordButtons;
    std::vector<QWidget*> waiting;
    // The delay choice (record, fixed, none) and the fixed delay; the box waits while recording.
    QFrame* delayBox = nullptr;
    std::array<SkinLabel*, 3> delayLeds{};
    std::array<SkinLabel*, 3> delayOptions{};
    QLineEdit* delayEdit = nullptr;

    // The insert box: what it hides and shows, its box (raised when it opens) and background.
    std::vector<QWidget*> hiddenByInsert;
    std::vector<QWidget*> shownByInsert;
    QWidget* insertBox = nullptr;
    SkinLabel* insertPicture = nullptr;
    QComboBox* insertCombo = nullptr;
    // The inputs of each kind of choice, shown with it.
    QLineEdit* insertDelayEdit = nullptr;
    std::vector<QWidget*> delayFields;
    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    std::vector<QWidget*> moveFields;
    QLineEdit* repeatEdit = nullptr;
    std::vector<QWidget*> repeatFields;
    // The key choices: insert-recording with its own delay choice.
    std::vector<QWidget*> keyFields;
    std::array<SkinLabel*, 3> insertDelayLeds{};
    std::array<SkinLabel*, 3> insertDelayOptions{};
    SkinLabel* insertStartButton = nullptr;
    SkinLabel* okButton = nullptr;
    SkinLabel* cancelButton = nullptr;
};

class EventListView : public QObject {
    Q_OBJECT
  public:
    // `page` closes all of the page's menus (a press on the list closes them).
    EventListView(WindowServices& window, PageView& page, EventListEditor& editor,
                  EventListControls controls);

    // The rows of the editor's shown lines, and the delay choice of their header.
    void Refresh();
    // The insert box's choices in the current language.
    void LanguageChanged();
    void CloseMenu();

    bool Recording() const { return editor_.Recording(); }
    bool InsertBoxOpen() const { return insertOpen_; }
    DelayHeader Spacing() const;

    void StopRecording();
    // Runs after the editor refused a change, before its message is shown (the macro page shows
    // the library again as the file holds it: a refused save still read it).
    void OnRefused(std::function<void()> refused) { refused_ = std::move(refused); }
    // Cancel: the box closes and what it inserted is dropped.
    void InsertCancel();
    // The box's controls put away (as after Cancel), without touching the macro.
    void CloseInsertBox();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void ShowRows();
    // Edit is off for a repeat end (it has no dialog).
    void EnableEdit();
    void DeleteRow();
    void EditRow();
    void Finish(const EventListResult& result);
    void Tell(const EventListResult& result);
    int SelectedRow() const;

    // The record button: starts a recording into the macro, or stops the running one.
    void StartOrStop();
    void BeginCapture(bool inserting);
    void ChooseDelay(bool insertBox, DelayMode mode);
    void ShowDelayChoice(bool insertBox, DelayMode mode);
    void Wait(bool waiting);
    // A key or mouse button event of the window while a recording runs; true when it was taken.
    bool Capture(QObject* watched, QEvent* e);
    // A key or button typed anywhere on the desktop (X11) while a recording runs.
    void CaptureGlobal(const GlobalInputCapture::Event& e);
    // After a captured event: the rows redrawn, or the recording stopped at its limit.
    void Captured(MacroRecorder::Verdict verdict);

    void OpenInsertBox();
    InsertChoice ChoiceAt(int index) const;
    void InsertChoiceChanged(int index);
    void InsertStartOrStop();
    void InsertOk();
    void SetInsertBoxInputs(bool enabled);

    WindowServices& window_;
    PageView& page_;
    EventListEditor& editor_;
    EventListControls c_;

    DelayMode delayMode_ = DelayMode::Record;
    DelayMode insertDelayMode_ = DelayMode::Record;
    bool insertOpen_ = false;
    int insertRow_ = -1;
    int insertTopRow_ = 0;
    bool capturing_ = false;
    bool capturingInsert_ = false;
    QElapsedTimer clock_;
    // The last event seen by the capture: a key passed on to a parent is seen again.
    GlobalInputCapture global_;
    const QEvent* lastEvent_ = nullptr;
    int lastEventType_ = 0;
    int lastEventWhat_ = 0;
    std::function<void()> refused_;
};

}  // namespace tkmv
