// The skinned input dialogs of the key and macro pages share one base: a borderless window (or,
// where the platform does not place windows, a layer inside the main window) showing the skin
// picture "Msg", cut to the picture's shape (its maroon key colour is see-through), centred over
// the main window. Its title, edits, confirm, clear and close buttons are placed, sized and
// coloured from the skin layout of the current language index, captioned from the current
// language and written in the language's font.
//
// The opener shows its page cover, opens a dialog, reads the dialog's result and hides the cover
// again: a dialog never touches the window's controls.
#pragma once

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keys/value_input.h"

namespace tkmv {

class Languages;
class Skin;
class SkinLabel;

// What a dialog takes from the main window.
struct DialogEnvironment {
    // The main window: the dialog is centred over it (and drawn inside it when layered).
    QWidget* owner = nullptr;
    // The pictures ("Msg", "BtnS_01".., "ExitS_01"..).
    Skin* skin = nullptr;
    // The language texts; the current language (LangIndex) also selects the layout "org1".."org3".
    const Languages* languages = nullptr;
    // The current language's font family (LanguageFontFamily of its "FontName").
    QString fontFamily;
    // Draw the dialog as a layer inside `owner` (Wayland, offscreen) instead of its own window.
    bool layered = false;
    // Problems with the layout (a missing key, a key that is no number); each is told once.
    std::function<void(const QString&)> onSkinError;
};

// The top-left corner that centres a `dialog`-sized window over `owner`: owner left + (owner width
// - dialog width) / 2, the same for the top, halves rounded toward zero.
QPoint CentredOver(const QRect& owner, const QSize& dialog);

class InputDialog : public QWidget {
    Q_OBJECT
  public:
    ~InputDialog() override;

    // Shows the dialog centred over the owner with the focus in its (first) edit and returns at
    // once; `finished` tells when confirm or close has ended it.
    void Open();
    // Shows the dialog and returns when confirm or close has ended it: true when confirmed.
    bool Exec();
    bool IsFinished() const { return finished_; }
    bool Confirmed() const { return confirmed_; }

    // The skin layout keys of one kind of dialog.
    struct LayoutKeys {
        const char* size;        // font size S: title S + 5, edits S + 3, boxes S, buttons S + 1
        const char* textColour;  // title, check boxes and button captions
        const char* editColour;  // the edits' text
        const char* confirm;     // confirm button: prefix + "_X", "_Y"
        const char* clear;
        const char* close;
    };

    // The skin layout section the dialog was laid out from ("org1".."org3").
    const QString& LayoutSection() const { return section_; }

  signals:
    void finished(bool confirmed);

  protected:
    InputDialog(const DialogEnvironment& env, const QString& objectName,
                const QString& backgroundName, const LayoutKeys& keys);

    // Controls of the subclass, placed by ApplyLayout from the keys prefix + "_X", "_Y" (and
    // prefix + "_W", the width, for edits).
    QLabel* AddTitle(const QString& objectName, const char* textKey, const char* layoutPrefix);
    QLineEdit* AddEdit(const QString& objectName, const char* layoutPrefix);
    // An edit of numbers: it starts as "0", drops typed characters it does not take and corrects
    // itself after every change (CorrectValue).
    QLineEdit* AddValueEdit(const QString& objectName, const char* layoutPrefix, ValueEdit kind);
    QCheckBox* AddCheckBox(const QString& objectName, const QString& caption,
                           const char* layoutPrefix);
    // Captions of the confirm and clear buttons.
    void SetButtonTexts(const char* confirmKey, const char* clearKey);
    // Reads the layout, sets fonts and colours; run once the subclass has added its controls.
    void ApplyLayout();

    // Confirm and clear clicked (after their button picture changed): the subclass keeps its
    // result on confirm, the base then ends the dialog; clear leaves the dialog open.
    virtual void OnConfirm() = 0;
    virtual void OnClear() = 0;
    // Return and Enter confirm and Escape closes, in the dialogs whose edits do not take keys.
    void SetKeysConfirmAndClose(bool on) { keysConfirmAndClose_ = on; }

    // An edit that takes every key as its value (Tab and Escape included) and the keyboard's way
    // out of it: Ctrl+Enter confirms, Ctrl+Esc or Ctrl+W closes, Ctrl+Tab (Ctrl+Shift+Tab) moves
    // the focus on to the boxes and buttons, where Tab, Enter and Escape work as in the other
    // dialogs. MarkKeyCapture tells the way out in the edit's and the dialog's tooltip and
    // accessible description; KeyCaptureChord handles a key pressed in the edit, true when it was
    // one of these.
    void MarkKeyCapture(QLineEdit* edit);
    bool KeyCaptureChord(const QKeyEvent& key);
    static bool IsKeyCaptureChord(const QKeyEvent& key);

    QString LanguageText(const char* key) const;
    QLineEdit* FirstEdit() const { return edits_.empty() ? nullptr : edits_.front().edit; }

    void closeEvent(QCloseEvent* e) override;
    // Enter or Return confirms and Escape closes when the focused box or button leaves them.
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Tab keeps to the dialog's edits (as a layer the dialog shares the window's focus chain).
    bool focusNextPrevChild(bool next) override;

  private:
    struct Button {
        SkinLabel* image = nullptr;
        SkinLabel* caption = nullptr;
        QString prefix;  // picture prefix: "BtnS_0" or "ExitS_0"
        const char* layout = nullptr;
    };
    struct Placed {
        QWidget* widget;
        std::string prefix;
    };
    struct Edit {
        QLineEdit* edit;
        std::string prefix;
        std::optional<ValueEdit> kind;  // set for edits of numbers
    };

    Button MakeButton(const QString& imageName, const QString& captionName, const QString& prefix,
                      const char* layout);
    void SetButtonPicture(const Button& b, int state);
    void ConfirmClicked();
    void ClearClicked();
    void CloseClicked();
    void Finish(bool confirmed);
    void Place();

    DialogEnvironment env_;
    LayoutKeys keys_;
    QString section_;
    SkinLabel* background_ = nullptr;
    Button confirm_, clear_, close_;
    std::vector<Placed> titles_;
    std::vector<Edit> edits_;
    std::vector<Placed> boxes_;
    bool finished_ = false;
    bool confirmed_ = false;
    bool keysConfirmAndClose_ = false;
};

}  // namespace tkmv
