// The engineer page's view: the option combo boxes, the sensor and LED register edits, the direct
// XDATA access, the USB identity edits and the factory restore, bound to the engineer editor and
// the transfer. The page is redrawn from the image after every read (with the handlers kept from
// echoing it to the mouse).
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <memory>
#include <vector>

#include "engineer/engineer_editor.h"
#include "engineer/engineer_unlock.h"
#include "engineer/ui/engineer_page.h"
#include "engineer/ui/support_page.h"
#include "image/transfer/device_session.h"
#include "skin/ui/page_view.h"
#include "skin/ui/shell_controls.h"

namespace tkmv {

class EngineerPageView : public PageView {
  public:
    // The engineer page and the support page (its file buttons), the page widget gbPage7, the
    // key page's background Img_Base_1 (a double-click there unlocks too) and the navigation
    // buttons Btn_Engineer_1..5 that open the page in engineer mode.
    struct Controls {
        const EngineerPageControls& page;
        const SupportPageControls& supportPage;
        QWidget* pageWidget;
        SkinLabel* background;
        std::array<NavButton, 5> engineerNav;
    };

    EngineerPageView(WindowServices& window, const Controls& controls);
    // The edits outlive the view (the window closes after its views are gone, and an edit that
    // loses the focus then finishes its editing): their connections to the view end with it.
    ~EngineerPageView() override;

    EngineerEditor& Editor() { return editor_; }
    const EngineerUnlock& Unlock() const { return unlock_; }
    // The lock is shared with the recoil page's background, which also asks for the code.
    EngineerUnlock& Unlock() { return unlock_; }

    void ImageShown() override;
    // Update needs a new Load File after the support page was opened again.
    void SupportShown() override;

  private:
    class SessionEvents;
    void Show();
    // The option combo boxes in the order of EngineerOptions(); the register edits in register
    // order.
    std::vector<QComboBox*> OptionCombos() const;
    std::vector<QLineEdit*> RegisterEdits() const;
    // A failure goes to the hint line; a clamped text back into its edit.
    void Finish(const EngineerResult& result, QLineEdit* edit = nullptr);
    void Restore();
    void SetPushButtonsEnabled(bool enabled);
    // A double-click on Img_Base_1 or Img_Logo4: counts, asks for the access code, or locks.
    void UnlockDoubleClick();
    // Shows or hides the engineer tabs, the factory buttons, the LED type choice and the
    // navigation buttons Btn_Engineer_1..5 that open this page.
    void ShowEngineerMode(bool shown);
    // Captions and choice-box items from the engineer caption table, in the caption set of the
    // locale (QLocale(): the system's unless a default was set).
    void ApplyCaptions();
    // Btn_PatchCode, the support page's Btn_LoadBIN and Btn_Program, Btn_WebLink, Btn_Close.
    void ConnectFileButtons();
    void LoadPatchCode();
    void LoadFirmwareFile();
    void ProgramFirmware();

    WindowServices& window_;
    const Controls c_;
    EngineerEditor& editor_;  // from the window's PageEditors
    EngineerUnlock unlock_;
    bool showing_ = false;
    std::vector<QMetaObject::Connection> editConnections_;
    // The factory restore's run and a replaced patch code, told by the session.
    std::unique_ptr<SessionObserver> observer_;
    ObserverRegistration registration_;
};

}  // namespace tkmv
