/*
 * Connects every profile key button and combination slot button to one open callback that receives
 * the clicked button. On request, ShowTexts fills the buttons' texts from the KeyEditor. The view
 * only reads the editor, and null buttons are skipped on both paths.
 */
#include "keys/ui/engineer_keys_view.h"

#include <QPushButton>

#include "engineer/ui/engineer_page.h"
#include "keys/key_editor.h"
#include "skin/ui/page_view.h"

namespace tkmv {

EngineerKeysView::EngineerKeysView(WindowServices& window, const EngineerGunTabControls& gunTab,
                                   const KeyEditor& editor,
                                   std::function<void(QWidget* editor)> open)
    : window_(window), gunTab_(gunTab), editor_(editor) {
    const EngineerGunTabControls& gun = gunTab_;
    auto bind = [this, open](QPushButton* button) {
        if (!button) return;
        // The button is captured by value so each click reports its own editor.
        connect(button, &QAbstractButton::clicked, this, [open, button] { open(button); });
    };
    for (QPushButton* button : gun.profileKeys) bind(button);
    for (QPushButton* button : gun.comboKeys) bind(button);
}

void EngineerKeysView::ShowTexts() {
    const EngineerGunTabControls& gun = gunTab_;
    for (int p = 1; p <= kProfileCount; ++p) {
        const auto texts = editor_.KeyTexts(p);
        for (int k = 1; k <= kSlotsPerProfile; ++k) {
            // profileKeys holds the profiles one after another: profile 2, slot 3 is at index
            // kSlotsPerProfile + 2.
            QPushButton* button =
                gun.profileKeys[static_cast<std::size_t>((p - 1) * kSlotsPerProfile + k - 1)];
            if (button) button->setText(QString::fromStdString(texts[std::size_t(k - 1)]));
        }
    }
    const auto combo = editor_.ComboTexts();
    for (std::size_t j = 0; j < combo.size(); ++j) {
        if (gun.comboKeys[j]) gun.comboKeys[j]->setText(QString::fromStdString(combo[j]));
    }
}

}  // namespace tkmv
