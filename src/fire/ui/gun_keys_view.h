// The engineer page's gun-key list (group gbSOS): the entries of "Fire Macro.bin", adding and
// deleting them, and loading one back into the group's choices. The key page's editor is told
// the list's codes so that buttons carrying them read as "Fire Macro" + N, and the key page's menu
// assigns a row of its copy of the list (LB_Script) to the button it was opened for.
#pragma once

#include <functional>

#include "engineer/ui/engineer_page.h"
#include "fire/gun_key_list.h"
#include "keys/key_editor.h"
#include "keys/ui/key_page_view.h"
#include "skin/ui/page_view.h"

namespace tkmv {

class GunKeysView : public PageView {
  public:
    // The engineer gun tab's list and settings, and the button menu's gun-key list (LB_Script).
    struct Controls {
        const EngineerGunTabControls& gunTab;
        QListWidget* scriptList;
    };

    GunKeysView(WindowServices& window, const Controls& controls, KeyPageView& keyPage);

    const GunKeyList& List() const { return list_; }

    void EngineerShown() override { ShowList(list_.Count()); }

  private:
    void ShowList(int select);
    void Add();
    void Delete();
    void Load(int row);
    // Changes the list as its file holds it now and saves it (see GunKeyList::Update).
    void Save(const std::function<bool(GunKeyList&)>& change);

    WindowServices& window_;
    const Controls c_;
    KeyEditor& keys_;
    GunKeyList list_;
};

}  // namespace tkmv
