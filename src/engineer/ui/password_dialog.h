// dlgPass: the access-code dialog of engineer mode on the skinned dialog base, captioned
// "Password", with one hidden-text edit. Laid out like the macro name dialog.
#pragma once

#include <optional>

#include "skin/ui/input_dialog.h"

namespace tkmv {

class PasswordDialog : public InputDialog {
  public:
    explicit PasswordDialog(const DialogEnvironment& env);
    // The text when confirmed; nothing when closed.
    std::optional<QString> Run();

  protected:
    void OnConfirm() override;
    void OnClear() override;

  private:
    QLineEdit* edit_ = nullptr;
    std::optional<QString> result_;
};

}  // namespace tkmv
