/*
 * Binds the key page and the engineer key table to the core key editor. The constructor wires the
 * function menu's handlers to the private assignment methods, and each of these hands its
 * EditResult to Finish for the redraw and any message. ImageShown, ProfileShown, LanguageChanged
 * and EngineerShown refresh the labels and size the menu panels for the page being shown. The
 * assigning handlers run inside an ImageTransfer::Operation named by AssignWords.
 */
#include "keys/ui/key_page_view.h"

#include <QListWidget>

#include "image/transfer/device_session.h"
#include "keys/key_code.h"
#include "keys/ui/input_dialogs.h"
#include "macros/device_macro_area.h"
#include "pages/page_editors.h"
#include "skin/language.h"
#include "skin/org_options.h"
#include "skin/ui/page_dialogs.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// Menu panel heights: entries are 24 pixels apart, and a panel's height cuts off the entries
// below it.
constexpr int kMainShort = 170, kMainFull = 194;
constexpr int kSpecialShort = 242, kSpecialFull = 314;
// kProfileOne shows just the first entry; kProfileFull leaves room for four rows 24 pixels apart
// (26 + 3 × 24 = 98).
constexpr int kProfileOne = 26, kProfileFull = 98;
constexpr int kEntryStep = 24;

}  // namespace

namespace {

// The words the history of the mouse names an assignment by.
std::string AssignWords(const KeyTarget& t) {
    // A combination slot is named by its slot alone, e.g. "Assign combination key 3"; other
    // targets add the profile, e.g. "Assign profile 2 button 5".
    if (t.kind == KeyTarget::Kind::Combo) return "Assign combination key " + std::to_string(t.slot);
    return "Assign profile " + std::to_string(t.profile) + " button " + std::to_string(t.slot);
}

}  // namespace

KeyPageView::KeyPageView(WindowServices& window, const Controls& controls)
    : window_(window),
      c_(controls),
      editor_(window.Editors().Keys()) {
    FunctionMenuView::Handlers handlers;
    // An entry is marked as held when its menu code equals the target's current code; an entry
    // without a code is never held.
    handlers.holds = [this](const KeyTarget& t, int id) {
        const std::optional<KeyCode> code = editor_.MenuCode(id, t);
        return code && *code == editor_.Code(t);
    };
    handlers.chosen = [this](const KeyTarget& t, int id) {
        // The operation object lives until the handler returns, so the whole assignment, redraw
        // included, runs inside one named transfer operation.
        ImageTransfer::Operation op(window_.Session().Transfer(), AssignWords(t));
        Choose(t, id);
    };
    // No operation here: AssignUserDefined opens its own only after the dialog has returned an
    // answer, so a cancelled dialog starts none.
    handlers.userDefined = [this](const KeyTarget& t) { AssignUserDefined(t); };
    handlers.macroChosen = [this](const KeyTarget& t, int row) {
        ImageTransfer::Operation op(window_.Session().Transfer(), AssignWords(t));
        AssignMacro(t, row);
    };
    handlers.scriptChosen = [this](const KeyTarget& t, int row) {
        // Without a row callback, or when it gives no code for the row, the operation is still
        // opened but nothing is assigned.
        const std::optional<KeyCode> code = gunKeyOfRow_ ? gunKeyOfRow_(row) : std::nullopt;
        ImageTransfer::Operation op(window_.Session().Transfer(), AssignWords(t));
        if (code) Finish(editor_.AssignCode(t, *code));
    };
    handlers.fireMacro = [this](const KeyTarget& t) {
        if (fireMacro_) fireMacro_(t);
    };
    menus_ = std::make_unique<FunctionMenuView>(
        window_, FunctionMenuView::Controls{c_.functionMenus, c_.keyPage, c_.engineerPage},
        std::move(handlers));
    // The engineer editors open the same menus as the key labels, placed at the editor that was
    // clicked.
    engineerKeys_ = std::make_unique<EngineerKeysView>(
        window_, c_.gunTab, editor_, [this](QWidget* editor) { menus_->OpenAtEngineerEditor(editor); });
    const KeyPageControls& page = c_.keyPage;
    for (int k = 1; k <= kSlotsPerProfile; ++k) {
        // Null labels are skipped; each click opens the menu for its 1-based slot k.
        if (SkinLabel* label = page.keys[static_cast<std::size_t>(k - 1)]) {
            QObject::connect(label, &SkinLabel::clicked, menus_.get(),
                             [this, k] { menus_->OpenAtKeyLabel(k); });
        }
    }
}

void KeyPageView::ImageShown() {
    // The editor reloads before the macro list and labels are drawn, so both show the new image.
    editor_.Refresh();
    ShowMacroNames();
    ShowKeyLabels();
    engineerKeys_->ShowTexts();
}

void KeyPageView::ProfileShown(int profile) {
    SizeMenusForProfile(profile);
    ShowKeyLabels();
    engineerKeys_->ShowTexts();
}

void KeyPageView::LanguageChanged() {
    ShowKeyLabels();
    engineerKeys_->ShowTexts();
}

void KeyPageView::ShowKeyLabels() {
    const int profile = window_.CurrentProfile();
    // A current profile outside 1..kProfileCount leaves the labels as they were.
    if (profile < 1 || profile > kProfileCount) return;
    const auto texts = editor_.KeyTexts(profile);
    const KeyPageControls& page = c_.keyPage;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SkinLabel* key = page.keys[i];
        if (!key) continue;
        const QString text = QString::fromStdString(texts[i]);
        key->setText(text);
        // A rapid-fire key tells its shots and interval ("Fire Key1: 12 shots, 45 ms").
        const KeyEditor::FireKeyOfCode fire =
            editor_.FireKeyOf(editor_.Code({KeyTarget::Kind::KeyPage, profile, static_cast<int>(i) + 1}));
        // A key whose fire.key is 0 gets no tooltip; otherwise Tip040 takes the label text, the
        // repeat count and the delay, in that order.
        key->setToolTip(fire.key == 0 ? QString()
                                      : window_.Text("Tip040")
                                            .arg(text)
                                            .arg(fire.repeat)
                                            .arg(fire.delayMs));
    }
}

void KeyPageView::SizeMenusForProfile(int profile) {
    const Controls& c = c_;
    const FunctionMenuControls& m = c.functionMenus;
    // Only profile 2 with the gun display option uses the full panels and may show the eighth
    // combination option.
    const bool gun = profile == 2 && window_.Options().GunDisplayEnable;
    m.main.frame->resize(m.main.frame->width(), gun ? kMainFull : kMainShort);
    m.special.frame->resize(m.special.frame->width(), gun ? kSpecialFull : kSpecialShort);
    // A key page offers one profile entry (the engineer page shows all four).
    m.profile.frame->resize(m.profile.frame->width(), kProfileOne);
    const bool showGunKey = gun && window_.SkinOf().Values().ComboKey8Enabled;
    c.keyPage.comboOptions[7]->setVisible(showGunKey);
    c.keyPage.comboPictures[7]->setVisible(showGunKey);
    // The profile menu offers the switch to the other of the first two profiles.
    SkinLabel* toOffice = m.profile.Entry(menu::Key_Profile1);
    SkinLabel* toGame = m.profile.Entry(menu::Key_Profile2);
    // For any other profile, both entries keep their visibility and position from before.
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
    const FunctionMenuControls& m = c_.functionMenus;
    m.main.frame->resize(m.main.frame->width(), kMainFull);
    m.special.frame->resize(m.special.frame->width(), kSpecialFull);
    m.profile.frame->resize(m.profile.frame->width(), kProfileFull);
    // All four profile entries in their own rows.
    for (int row = 0; row < 2; ++row) {
        SkinLabel* entry = m.profile.Entry(row == 0 ? menu::Key_Profile1 : menu::Key_Profile2);
        entry->show();
        entry->move(entry->x(), 1 + kEntryStep * row);
    }
    engineerKeys_->ShowTexts();
}

void KeyPageView::CloseMenus() {
    menus_->Close();
}

// ---------------------------------------------------------------------------------------------
// Assignments

void KeyPageView::TakeProfileOptions() {
    const EngineerOperatorTabControls& op = c_.operatorTab;
    ProfileSwitchOptions& o = editor_.Context().profileOptions;
    o.returnToZero = op.rtz->currentIndex() == 1;
    o.adjustXY = op.axy->currentIndex() == 1;
    o.changeColor = op.cc->currentIndex() == 1;
    for (std::size_t p = 0; p < o.profileColorItem.size(); ++p) {
        // A combo box with no selection reports -1, which is stored as item 0.
        o.profileColorItem[p] = std::max(0, op.profileColors[p]->currentIndex());
    }
    // ledTypeSync is set only for a Sync light type, read from the LED mode of the session's
    // current image.
    o.ledTypeSync = LightTypeFromLedMode(window_.Session().Image().LEDMode()) == LightType::Sync;
}

void KeyPageView::Choose(const KeyTarget& target, int menuId) {
    // The operator tab's profile options are copied only for combination slots, right before the
    // editor assigns the entry.
    if (target.kind == KeyTarget::Kind::Combo) TakeProfileOptions();
    Finish(editor_.AssignMenuEntry(target, menuId));
}

void KeyPageView::AssignUserDefined(const KeyTarget& target) {
    // On the engineer page the entry does nothing; the only left button of profile 1 keeps its
    // function without a word.
    if (target.kind != KeyTarget::Kind::KeyPage) return;
    // Buttons the editor refuses return before the dialog opens.
    if (!editor_.CanAssignUserDefined(target.profile, target.slot)) return;
    const std::optional<AssemblyKeyAnswer> answer =
        RunPageDialog(window_, new TForm2(DialogEnvironmentOf(window_)));
    // A dialog closed without an answer assigns nothing.
    if (!answer) return;
    ImageTransfer::Operation op(window_.Session().Transfer(), AssignWords(target));
    Finish(editor_.AssignCode(target, answer->code));
}

namespace {

std::vector<DeviceMacro> DeviceMacrosOf(ConfigImage& image) {
    // The list is parsed afresh from the image's macro area on every call; a parse issue only
    // shortens it to the records read before the issue.
    return ParseMacroArea(ConstMacroAreaSpan(image.Piece(kDeviceMacroArea).first<kMacroAreaSize>()))
        .macros;
}

}  // namespace

void KeyPageView::ShowMacroNames() {
    QListWidget* list = c_.functionMenus.nameList;
    if (!list) return;
    // Cleared first so names from an earlier image do not remain; each UTF-16 name is copied by
    // its length.
    list->clear();
    for (const DeviceMacro& m : DeviceMacrosOf(window_.Session().Image())) {
        const std::u16string name = m.Name();
        list->addItem(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    }
}

void KeyPageView::AssignMacro(const KeyTarget& target, int row) {
    const std::vector<DeviceMacro> macros = DeviceMacrosOf(window_.Session().Image());
    // The row is checked against a fresh parse rather than the list widget, so a row beyond the
    // current macros assigns nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= macros.size()) return;
    Finish(editor_.AssignCode(target, MacroKeyCode(macros[static_cast<std::size_t>(row)].address)));
}

void KeyPageView::Finish(const EditResult& result) {
    // An ignored edit changes nothing on screen; every other outcome redraws all views, and a
    // refusal that carries a message shows it after the redraw.
    if (result.outcome == EditResult::Outcome::Ignored) return;
    window_.RedrawViews();
    if (result.outcome == EditResult::Outcome::Refused && !result.message.empty()) {
        window_.ShowMessageText(QString::fromStdString(result.message));
    }
}

}  // namespace tkmv
