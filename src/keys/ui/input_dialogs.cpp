/*
 * Implements the six input dialogs on top of InputDialog. Each constructor adds its title, edits
 * and check boxes under a skin layout key group, sets the button texts and calls ApplyLayout last.
 * Run() drives the base Exec() and returns what OnConfirm() stored, while OnClear() empties the
 * edits. TForm2 and TForm4 take keys instead of text: their event filters take the edit's shortcut
 * overrides and key presses, skip auto-repeats and hand each key to their KeyDown method, which
 * updates the edit. TForm7 is a TForm5 built through its protected constructor with the
 * repeat-count title and value kind.
 */
#include "keys/ui/input_dialogs.h"

#include <QKeyEvent>
#include <QPointer>

#include "keys/ui/key_event.h"

namespace tkmv {
namespace {

// Qt reads the std::string as UTF-8.
QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

// Background of every dialog here except TForm2, which uses Img_Assembly.
const QString kBackground = QStringLiteral("Img_Msg");

// Skin layout keys: group K for the assembly key, L for name, key, delay and repeat, M for X/Y.
constexpr InputDialog::LayoutKeys kGroupK{"Size_K", "Color_K",  "Color_K_AK",
                                          "AK_Cfm", "AK_Clear", "AK_Close"};
// TForm3, TForm4, TForm5 and TForm7 use group L, TForm6 uses M and TForm2 uses K.
constexpr InputDialog::LayoutKeys kGroupL{"Size_L", "Color_L",  "Color_L_MN",
                                          "MN_Cfm", "MN_Clear", "MN_Close"};
constexpr InputDialog::LayoutKeys kGroupM{"Size_M",    "Color_M",     "Color_M_MN",
                                          "NewXY_Cfm", "NewXY_Clear", "NewXY_Close"};

// Ties each modifier to its check box name and its skin layout key.
struct ModifierBox {
    AssemblyModifier modifier;
    const char* name;
    const char* layout;
};
// An index into this table is also the index into TForm2's boxes_; both the constructor and
// ShowState rely on that.
constexpr ModifierBox kModifierBoxes[4] = {
    {AssemblyModifier::Ctrl, "CB_Ctrl", "MK_C"},
    {AssemblyModifier::Shift, "CB_Shift", "MK_S"},
    {AssemblyModifier::Alt, "CB_Alt", "MK_A"},
    {AssemblyModifier::Win, "CB_Win", "MK_W"},
};

// The modifiers held down with a key, as the assembly key's box bits.
std::uint8_t HeldModifiers(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers();
    std::uint8_t bits = 0;
    // The Meta modifier maps to the Win box. Holding Ctrl and Shift with A, for example, gives the
    // Ctrl bit ORed with the Shift bit.
    for (const auto& [qt, modifier] :
         {std::pair{Qt::ControlModifier, AssemblyModifier::Ctrl},
          std::pair{Qt::ShiftModifier, AssemblyModifier::Shift},
          std::pair{Qt::AltModifier, AssemblyModifier::Alt},
          std::pair{Qt::MetaModifier, AssemblyModifier::Win}}) {
        if (held & qt) bits |= static_cast<std::uint8_t>(modifier);
    }
    return bits;
}

// Keys pressed in a key-taking edit reach it whole: no shortcut of the window takes them first.
bool TakeShortcutOverride(QEvent* e) {
    // Accepting a ShortcutOverride makes Qt deliver the key to the edit as a KeyPress instead of
    // firing a matching shortcut. Returning true ends the filtering of that event.
    if (e->type() != QEvent::ShortcutOverride) return false;
    e->accept();
    return true;
}

}  // namespace

// ---- TForm2 ----

TForm2::TForm2(const DialogEnvironment& env)
    : InputDialog(env, QStringLiteral("Form2"), QStringLiteral("Img_Assembly"), kGroupK) {
    AddTitle(QStringLiteral("lbl_Assembly"), "Str500", "AKT");
    edit_ = AddEdit(QStringLiteral("Edt_Assembly"), "AKC");
    // Read-only, so the text comes only from ShowState, never from typing.
    edit_->setReadOnly(true);
    MarkKeyCapture(edit_);
    for (int i = 0; i < 4; ++i) {
        const ModifierBox& m = kModifierBoxes[i];
        boxes_[i] = AddCheckBox(QString::fromLatin1(m.name),
                                ToQ(std::string(AssemblyModifierName(m.modifier))), m.layout);
        // The modifier is captured by value, so each box's lambda reports its own modifier.
        connect(boxes_[i], &QCheckBox::clicked, this, [this, modifier = m.modifier](bool checked) {
            ModifierClicked(modifier, checked);
        });
    }
    SetButtonTexts("Str501", "Str502");
    // Every constructor calls ApplyLayout last, after all its controls are added.
    ApplyLayout();
}

std::optional<AssemblyKeyAnswer> TForm2::Run() {
    // The QPointer becomes null if the dialog is destroyed while Exec runs; Run then answers empty
    // without touching result_.
    const QPointer<TForm2> self(this);
    Exec();
    return self ? result_ : std::nullopt;
}

void TForm2::Edt_AssemblyKeyDown(TKeyboardHookKey key, std::uint8_t held) {
    // The state takes the key first; ShowState then copies the result to the edit and the boxes.
    state_.KeyPressed(key, held);
    ShowState();
}

void TForm2::ModifierClicked(AssemblyModifier modifier, bool checked) {
    state_.ModifierClicked(modifier, checked);
    ShowState();
    // A click moves focus to the check box. Giving focus back to the edit lets the next key reach
    // the edit's event filter.
    edit_->setFocus(Qt::OtherFocusReason);
}

void TForm2::ShowState() {
    edit_->setText(ToQ(state_.EditText()));
    // The boxes are set from state_, not left as clicked, so what they show is what state_ holds.
    for (int i = 0; i < 4; ++i) boxes_[i]->setChecked(state_.Checked(kModifierBoxes[i].modifier));
}

void TForm2::OnConfirm() {
    const AssemblyKeyResult r = state_.Confirm();
    result_ = AssemblyKeyAnswer{ToQ(r.text), r.code};
}

void TForm2::OnClear() {
    state_.Clear();
    // Clearing also drops a confirmed answer, so Result() is empty afterwards.
    result_.reset();
    ShowState();
}

bool TForm2::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edit_) {
        if (TakeShortcutOverride(e)) return true;
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            // Ctrl alone adds nothing here; Ctrl with Enter, Esc, W or Tab finishes or leaves.
            if (KeyCaptureChord(*key)) return true;
            // A key held down counts once.
            if (!key->isAutoRepeat())
                Edt_AssemblyKeyDown(KeyOfKeyEvent(*key), HeldModifiers(*key));
            // Every key press on the edit is consumed, auto-repeats included, so none reaches the
            // edit itself.
            return true;
        }
    }
    return InputDialog::eventFilter(watched, e);
}

// ---- TForm3 ----

TForm3::TForm3(const DialogEnvironment& env)
    : InputDialog(env, QStringLiteral("Form3"), kBackground, kGroupL) {
    AddTitle(QStringLiteral("lbl_MacroName"), "Str510", "MNT");
    edit_ = AddEdit(QStringLiteral("Edt_MacroName"), "MNC");
    edit_->setMaxLength(static_cast<int>(kMacroNameMaxUnits));
    // The length counts UTF-16 units; a pasted name never keeps half of a character.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText fires textChanged again. The second call finds the text already limited and
        // stops, so this comparison is what ends the loop.
        const QString limited = QString::fromStdU16String(LimitMacroName(text.toStdU16String()));
        if (limited != text) edit_->setText(limited);
    });
    SetButtonTexts("Str511", "Str512");
    // TForm3, TForm5 and TForm6 turn this on; the key-taking dialogs TForm2 and TForm4 do not.
    SetKeysConfirmAndClose(true);
    ApplyLayout();
}

std::optional<QString> TForm3::Run() {
    const QPointer<TForm3> self(this);
    Exec();
    return self ? result_ : std::nullopt;
}

void TForm3::OnConfirm() {
    result_ = edit_->text();
}

void TForm3::OnClear() {
    edit_->clear();
}

// ---- TForm4 ----

TForm4::TForm4(const DialogEnvironment& env, KeyEventKind kind)
    : InputDialog(env, QStringLiteral("Form4"), kBackground, kGroupL), kind_(kind) {
    AddTitle(QStringLiteral("lbl_EditKey"), "Str520", "MNT");
    edit_ = AddEdit(QStringLiteral("Edt_EditKey"), "MNC");
    edit_->setReadOnly(true);
    MarkKeyCapture(edit_);
    SetButtonTexts("Str511", "Str512");
    ApplyLayout();
}

std::optional<KeyEventAnswer> TForm4::Run() {
    const QPointer<TForm4> self(this);
    Exec();
    return self ? result_ : std::nullopt;
}

void TForm4::Edt_EditKeyKeyDown(TKeyboardHookKey key) {
    edit_->setText(ToQ(std::string(KeyName(key))));
    // The event text depends on kind_, the press or release row. It is kept apart from the shown
    // name, so OnClear can empty one and keep the other.
    eventText_ = ToQ(KeyEventText(key, kind_));
}

void TForm4::OnConfirm() {
    result_ = KeyEventAnswer{edit_->text(), eventText_};
}

void TForm4::OnClear() {
    // Only the edit: the event text of the last key stays.
    edit_->clear();
}

bool TForm4::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edit_) {
        if (TakeShortcutOverride(e)) return true;
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            // For example, A is pressed, then Ctrl: beforeCtrl_ holds A's name and event text
            // while the edit shows Ctrl's. A chord such as Ctrl+Enter then brings A back before
            // the chord is handled.
            if (IsKeyCaptureChord(*key)) {
                // The Ctrl pressed for the chord was taken as the key: the one before it comes
                // back.
                if (beforeCtrl_) {
                    edit_->setText(beforeCtrl_->first);
                    eventText_ = beforeCtrl_->second;
                    beforeCtrl_.reset();
                }
                return KeyCaptureChord(*key);
            }
            if (key->isAutoRepeat()) return true;
            if (key->key() == Qt::Key_Control) {
                // Only the first Ctrl is saved, so pressing Ctrl again does not replace A with
                // Ctrl's own name.
                if (!beforeCtrl_) beforeCtrl_.emplace(edit_->text(), eventText_);
            } else {
                // Any other key rules out a chord, so the saved pair is dropped.
                beforeCtrl_.reset();
            }
            // Ctrl itself is taken like any other key, which is why the key before it is saved
            // first.
            Edt_EditKeyKeyDown(KeyOfKeyEvent(*key));
            return true;
        }
    }
    return InputDialog::eventFilter(watched, e);
}

// ---- TForm5 and TForm7 ----

TForm5::TForm5(const DialogEnvironment& env)
    : TForm5(env, QStringLiteral("Form5"), "Str521", ValueEdit::Delay) {}

// Shared by TForm5 and TForm7; only the object name, title key and ValueEdit kind differ.
TForm5::TForm5(const DialogEnvironment& env, const QString& objectName, const char* titleKey,
               ValueEdit kind)
    : InputDialog(env, objectName, kBackground, kGroupL) {
    AddTitle(QStringLiteral("lbl_EditTime"), titleKey, "MNT");
    edit_ = AddValueEdit(QStringLiteral("Edt_EditTime"), "MNC", kind);
    SetButtonTexts("Str511", "Str512");
    SetKeysConfirmAndClose(true);
    ApplyLayout();
}

std::optional<QString> TForm5::Run() {
    const QPointer<TForm5> self(this);
    Exec();
    return self ? result_ : std::nullopt;
}

void TForm5::OnConfirm() {
    result_ = edit_->text();
}

void TForm5::OnClear() {
    // The correction of the change then shows "1".
    edit_->clear();
}

TForm7::TForm7(const DialogEnvironment& env)
    : TForm5(env, QStringLiteral("Form7"), "Str524", ValueEdit::Repeat) {}

// ---- TForm6 ----

TForm6::TForm6(const DialogEnvironment& env)
    : InputDialog(env, QStringLiteral("Form6"), kBackground, kGroupM) {
    AddTitle(QStringLiteral("lbl_EditX"), "Str522", "NewX");
    AddTitle(QStringLiteral("lbl_EditY"), "Str523", "NewY");
    // Both edits use the PointerMove value kind, each with its own layout key.
    x_ = AddValueEdit(QStringLiteral("Edt_EditX"), "NewXVal", ValueEdit::PointerMove);
    y_ = AddValueEdit(QStringLiteral("Edt_EditY"), "NewYVal", ValueEdit::PointerMove);
    SetButtonTexts("Str511", "Str512");
    SetKeysConfirmAndClose(true);
    ApplyLayout();
}

std::optional<PointerMoveAnswer> TForm6::Run() {
    const QPointer<TForm6> self(this);
    Exec();
    return self ? result_ : std::nullopt;
}

void TForm6::OnConfirm() {
    // Both texts are taken as typed, for example "-" alone when only the sign was entered.
    result_ = PointerMoveAnswer{x_->text(), y_->text()};
}

void TForm6::OnClear() {
    // The corrections of the change then show "0".
    x_->clear();
    y_->clear();
}

}  // namespace tkmv
