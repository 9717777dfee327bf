// The six input dialogs of the key and macro pages. Each is opened by its page, collects one value
// and hands it back through Run() (or Open() and Result() for callers that keep their own loop):
// an empty optional when the dialog was closed, the value when it was confirmed.
//
//   TForm2 dlg(env);                       // env: DialogEnvironment of the main window
//   ShowDisableAll();                      // the opener covers its page ...
//   const auto answer = dlg.Run();         // ... the dialog runs modally ...
//   HideDisableAll();                      // ... and the opener uncovers the page.
//   if (answer) ApplyCode(answer->code);
#pragma once

#include <optional>
#include <utility>

#include "keys/assembly_key.h"
#include "keys/keyboard_keys.h"
#include "keys/value_input.h"
#include "skin/ui/input_dialog.h"

namespace tkmv {

// ---- TForm2: assembly key ----

struct AssemblyKeyAnswer {
    QString text;  // the edit's text ("Ctrl+Shift+A"), empty for no keys and no modifiers
    KeyCode code{};  // a keyboard key function code; all zero when empty
};

// Modifier boxes CB_Ctrl, CB_Shift, CB_Alt, CB_Win and up to two keys typed into the read-only
// edit Edt_Assembly (title lbl_Assembly, background Img_Assembly).
class TForm2 : public InputDialog {
    Q_OBJECT
  public:
    explicit TForm2(const DialogEnvironment& env);

    std::optional<AssemblyKeyAnswer> Run();
    // The answer once confirmed; empty before, after clear and after close.
    const std::optional<AssemblyKeyAnswer>& Result() const { return result_; }
    const AssemblyKey& State() const { return state_; }

    // A key pressed in the edit.
    // A key pressed in the edit with the modifiers `held` (AssemblyModifier bits).
    void Edt_AssemblyKeyDown(TKeyboardHookKey key, std::uint8_t held = 0);

  protected:
    void OnConfirm() override;
    void OnClear() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void ModifierClicked(AssemblyModifier modifier, bool checked);
    void ShowState();

    AssemblyKey state_;
    QLineEdit* edit_ = nullptr;
    QCheckBox* boxes_[4] = {};
    std::optional<AssemblyKeyAnswer> result_;
};

// ---- TForm3: macro name ----

// Edt_MacroName, at most 8 characters.
class TForm3 : public InputDialog {
    Q_OBJECT
  public:
    explicit TForm3(const DialogEnvironment& env);
    std::optional<QString> Run();
    const std::optional<QString>& Result() const { return result_; }

  protected:
    void OnConfirm() override;
    void OnClear() override;

  private:
    QLineEdit* edit_ = nullptr;
    std::optional<QString> result_;
};

// ---- TForm4: one key of a macro ----

struct KeyEventAnswer {
    QString name;       // the edit's text: the last key's name (empty after clear)
    QString eventText;  // the last key's macro line text, e.g. "A CODE:8204" (kept by clear)
};

// Edt_EditKey, read-only: a key pressed replaces it with the key's name. `kind` is the row being
// edited (press or release), which gives the event text's "82" or "02".
class TForm4 : public InputDialog {
    Q_OBJECT
  public:
    TForm4(const DialogEnvironment& env, KeyEventKind kind);
    std::optional<KeyEventAnswer> Run();
    const std::optional<KeyEventAnswer>& Result() const { return result_; }

    void Edt_EditKeyKeyDown(TKeyboardHookKey key);

  protected:
    void OnConfirm() override;
    void OnClear() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    KeyEventKind kind_;
    QLineEdit* edit_ = nullptr;
    QString eventText_;
    // The edit and event text before a Ctrl key was taken, while Ctrl may start a chord.
    std::optional<std::pair<QString, QString>> beforeCtrl_;
    std::optional<KeyEventAnswer> result_;
};

// ---- TForm5: delay, TForm7: repeat count ----

// Edt_EditTime, digits only, 1..65535 (TForm5) or 1..254 (TForm7); starts as "0".
class TForm5 : public InputDialog {
    Q_OBJECT
  public:
    explicit TForm5(const DialogEnvironment& env);
    std::optional<QString> Run();
    const std::optional<QString>& Result() const { return result_; }

  protected:
    TForm5(const DialogEnvironment& env, const QString& objectName, const char* titleKey,
           ValueEdit kind);
    void OnConfirm() override;
    void OnClear() override;

  private:
    QLineEdit* edit_ = nullptr;
    std::optional<QString> result_;
};

class TForm7 : public TForm5 {
    Q_OBJECT
  public:
    explicit TForm7(const DialogEnvironment& env);
};

// ---- TForm6: pointer move ----

struct PointerMoveAnswer {
    QString x;  // "-128".."127", or "-" when only the sign was typed
    QString y;
};

// Edt_EditX and Edt_EditY, digits and "-", -128..127; both start as "0".
class TForm6 : public InputDialog {
    Q_OBJECT
  public:
    explicit TForm6(const DialogEnvironment& env);
    std::optional<PointerMoveAnswer> Run();
    const std::optional<PointerMoveAnswer>& Result() const { return result_; }

  protected:
    void OnConfirm() override;
    void OnClear() override;

  private:
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
    std::optional<PointerMoveAnswer> result_;
};

}  // namespace tkmv
