#include "engineer/ui/password_dialog.h"

#include <QPointer>

namespace tkmv {

namespace {

// The macro name dialog's layout keys: the skin has no layout of its own for this dialog.
constexpr InputDialog::LayoutKeys kLayout{"Size_L", "Color_L",  "Color_L_MN",
                                          "MN_Cfm", "MN_Clear", "MN_Close"};

}  // namespace

PasswordDialog::PasswordDialog(const DialogEnvironment& env)
    : InputDialog(env, QStringLiteral("dlgPass"), QStringLiteral("Img_Msg"), kLayout) {
    setWindowTitle(LanguageText("PassTitle"));
    AddTitle(QStringLiteral("lbl_Password"), "PassTitle", "MNT");
    edit_ = AddEdit(QStringLiteral("edt_Password"), "MNC");
    edit_->setEchoMode(QLineEdit::Password);
    SetButtonTexts("Str511", "Str512");
    SetKeysConfirmAndClose(true);
    ApplyLayout();
}

std::optional<QString> PasswordDialog::Run() {
    const QPointer<PasswordDialog> self(this);
    Exec();
    return self ? result_ : std::nullopt;
}

void PasswordDialog::OnConfirm() {
    result_ = edit_->text();
}

void PasswordDialog::OnClear() {
    edit_->clear();
}

}  // namespace tkmv
