// The hidden recoil-macro editor of the recoil page: the ten recoil macros' names and the event
// list of the selected one (recording of the left button, the row menu with the insert box),
// bound to the core's recoil-macro editor. The controls are shown while the access flag is on: a
// double-click on the recoil page background counts towards the access-code dialog (the counter
// is shared with the engineer unlock) or, with the flag on, clears it.
#pragma once

#include <QObject>

#include "engineer/engineer_unlock.h"
#include "fire/recoil_macro_editor.h"
#include "fire/ui/fire_page.h"
#include "macros/ui/event_list_view.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class RecoilMacroView : public QObject, public PageView {
    Q_OBJECT
  public:
    // The recoil page, and its background (Img_Base_6), whose double-click asks for the access
    // code.
    struct Controls {
        const FirePageControls& firePage;
        SkinLabel* background;
    };

    RecoilMacroView(WindowServices& window, const Controls& controls, RecoilEditor& recoil,
                    EngineerUnlock& unlock);

    RecoilMacroEditor& Editor() { return editor_; }
    bool Shown() const { return shown_; }

    void ImageShown() override;
    void LanguageChanged() override;
    void CloseMenus() override;

  private:
    // Img_Base_6DblClick.
    void BackgroundDoubleClick();
    void ShowControls(bool shown);
    void ShowNames(int select);
    void Rename();

    WindowServices& window_;
    const Controls c_;
    RecoilEditor& recoil_;
    RecoilMacroEditor editor_;
    EngineerUnlock& unlock_;
    EventListView list_;
    bool shown_ = false;
};

}  // namespace tkmv
