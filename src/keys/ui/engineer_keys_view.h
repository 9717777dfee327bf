// The engineer key table: the button editors btn_Key101..btn_Key312 of the three profiles and the
// combination slot editors btn_ComboKey001..btn_ComboKey009. They show the key editor's texts
// and open the function menu for their target.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tkmv {

class KeyEditor;
class WindowServices;
struct EngineerGunTabControls;

class EngineerKeysView : public QObject {
    Q_OBJECT
  public:
    // `open` is called with the clicked editor (TLShowPnlMain_OnClick).
    EngineerKeysView(WindowServices& window, const EngineerGunTabControls& gunTab,
                     const KeyEditor& editor,
                     std::function<void(QWidget* editor)> open);

    // TLRefreshProfile1Keys..3 and the combination slots: every editor shows its slot's text.
    void ShowTexts();

  private:
    WindowServices& window_;
    const EngineerGunTabControls& gunTab_;
    const KeyEditor& editor_;
};

}  // namespace tkmv
