#include "keys/ui/key_page_view.h"

#include "image/transfer/device_session.h"
#include "skin/language.h"
#include "skin/org_options.h"
#include "skin/ui/pages.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

KeyEditorContext ContextOf(WindowServices& window) {
    KeyEditorContext c;
    c.text = [&window](std::string_view key) { return window.Langs().LanguageText(key); };
    c.devMemI2C = [&window] { return window.Session().Link().DevMemType() == "I2C"; };
    return c;
}

// Menu panel heights: entries are 24 pixels apart, and a panel's height cuts off the entries
// below it.
constexpr int kMainShort = 170, kMainFull = 194;
constexpr int kSpecialShort = 242, kSpecialFull = 314;
constexpr int kProfileFull = 98;

}  // namespace

KeyPageView::KeyPageView(WindowServices& window)
    : window_(window),
      editor_(window.Session().Image(), window.Session().Transfer(), ContextOf(window)) {}

void KeyPageView::ImageShown() {
    editor_.Refresh();
    ShowKeyLabels();
}

void KeyPageView::ProfileShown(int profile) {
    SizeMenusForProfile(profile);
    ShowKeyLabels();
}

void KeyPageView::LanguageChanged() {
    ShowKeyLabels();
}

void KeyPageView::ShowKeyLabels() {
    const int profile = window_.CurrentProfile();
    if (profile < 1 || profile > kProfileCount) return;
    const auto texts = editor_.KeyTexts(profile);
    const KeyPageControls& page = window_.Controls().keyPage;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (page.keys[i]) page.keys[i]->setText(QString::fromStdString(texts[i]));
    }
}

void KeyPageView::SizeMenusForProfile(int profile) {
    const MainWindowControls& c = window_.Controls();
    const FunctionMenuControls& m = c.functionMenus;
    const bool gun = profile == 2 && window_.Options().GunDisplayEnable;
    m.main.frame->resize(m.main.frame->width(), gun ? kMainFull : kMainShort);
    m.special.frame->resize(m.special.frame->width(), gun ? kSpecialFull : kSpecialShort);
    const bool showGunKey = gun && window_.SkinOf().Values().ComboKey8Enabled;
    c.keyPage.comboOptions[7]->setVisible(showGunKey);
    c.keyPage.comboPictures[7]->setVisible(showGunKey);
    // The profile menu offers the switch to the other of the first two profiles.
    SkinLabel* toOffice = m.profile.Entry(menu::Key_Profile1);
    SkinLabel* toGame = m.profile.Entry(menu::Key_Profile2);
    if (profile == 1) {
        toOffice->hide();
        toGame->show();
        toGame->move(toGame->x(), 1);
    } else if (profile == 2) {
        toOffice->show();
        toOffice->move(toOffice->x(), 1);
        toGame->hide();
    }
}

void KeyPageView::EngineerShown() {
    const FunctionMenuControls& m = window_.Controls().functionMenus;
    m.main.frame->resize(m.main.frame->width(), kMainFull);
    m.special.frame->resize(m.special.frame->width(), kSpecialFull);
    m.profile.frame->resize(m.profile.frame->width(), kProfileFull);
    for (int id : {menu::Key_Profile1, menu::Key_Profile2}) {
        SkinLabel* entry = m.profile.Entry(id);
        entry->show();
        entry->move(entry->x(), 25);
    }
}

void KeyPageView::CloseMenus() {
    for (const FunctionMenuPanel* panel : window_.Controls().functionMenus.Panels()) {
        panel->frame->hide();
    }
}

}  // namespace tkmv
