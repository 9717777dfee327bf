// The light view: the light page (effect buttons, speed bar, colour swatches) and the engineer's
// light controls (type, LED count, effect list and enable boxes, breathing and colour edits,
// button flash, current profile and its colour, profile colours and switch options), bound to
// the light editor. Only user actions (clicks, activated items, typed text) reach the editor;
// both sides are redrawn from its view after every read and every edit.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <array>

#include "engineer/ui/engineer_page.h"
#include "keys/key_editor.h"
#include "settings/light_editor.h"
#include "settings/ui/light_page.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class LightPageView : public PageView {
  public:
    // `keys` is the key page's editor: the switch keys this view rewrites are buttons of its.
    // The light page, and the engineer page: its operator tab's light box, the gun tab's offset,
    // and the package and key matrix a light type restores.
    struct Controls {
        const LightPageControls& lightPage;
        const EngineerPageControls& engineerPage;
    };

    LightPageView(WindowServices& window, const Controls& controls, KeyEditor* keys = nullptr);

    LightEditor& Editor() { return editor_; }

    void ImageShown() override;
    void EngineerShown() override { Show(); }
    void LanguageChanged() override { Show(); }

  private:
    void Show();
    void ShowPage();
    void ShowEngineer();
    // The speed bar for level L: one lit cell in the lever style, cells 1..L otherwise.
    void DrawSpeedBar(int level, bool enabled);
    void ChooseColour(int k);
    void TypeChosen(int item);
    void ProfileChosen();
    void SwitchOptionsChosen();
    // After an edit: a clamped text back into its edit, every view redrawn from the image.
    void Finish(const LightResult& result, QLineEdit* edit = nullptr);

    // The page picture names the RGB light's effects; for another type the name of the effect a
    // button stands for is written over the row.
    void CaptionButtons();

    WindowServices& window_;
    const Controls c_;
    LightEditor& editor_;  // from the window's PageEditors
    KeyEditor* keys_ = nullptr;
    std::array<QLabel*, kEffectButtonCount> captions_{};
    bool showing_ = false;
};

}  // namespace tkmv
