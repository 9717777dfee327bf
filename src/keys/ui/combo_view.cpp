/*
 * Binds the key page's eight combination option labels and the engineer gun tab's combination
 * controls to one KeyEditor, and shows that editor's ComboState in both. User actions reach editor
 * setters through OptionClicked, MaskChosen, OffsetTyped and RecoilOffsetTyped. Finish then turns
 * each EditResult into a redraw of all views or a message. The PageView callbacks only write state
 * back into the controls. The helpers they use leave a control alone when it already shows the
 * value or when the value is out of range.
 */
#include "keys/ui/combo_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <algorithm>

#include "image/transfer/device_session.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// The engineer's choices, as the page is designed (the item index is the editor's item).
const QStringList& LedModeFunItems() {
    // Item order matters: the activated handlers pass the chosen item's index to the editor, and
    // ShowItem selects by the same index.
    static const QStringList items = {"无", "'后退'+'右键'组合键"};
    return items;
}
const QStringList& FireFunItems() {
    static const QStringList items = {
        "无",          "长按'中键'",          "长按'CPI循环'",      "长按'CPI +'",
        "长按'CPI -'", "'后退'+'右键'组合键", "'前进'+'右键'组合键"};
    return items;
}
const QStringList& MaskItems() {
    // Nine items: item 0 is the first entry and items 1 to 8 are single bits, so item 3 is "0x04".
    // MaskChosen sends item indexes, not the numbers shown.
    static const QStringList items = {"0x00", "0x01", "0x02", "0x04", "0x08",
                                      "0x10", "0x20", "0x40", "0x80"};
    return items;
}
const char* const kGunFireModeCaption = "使能枪键进行游戏模式切换";

// A box that already has items keeps them, so items set elsewhere win over these lists; a null box
// is skipped.
void FillIfEmpty(QComboBox* box, const QStringList& items) {
    if (box && box->count() == 0) box->addItems(items);
}

void ShowItem(QComboBox* box, int item) {
    // An index outside the box's items, such as -1 or one past the last, leaves the current
    // selection as it was.
    if (box && item >= 0 && item < box->count()) box->setCurrentIndex(item);
}

// Sets the edit's text unless it already says the same number (an edit being typed keeps its
// text: "03" stays while 3 is shown, a lone "-" is replaced).
void ShowNumber(QLineEdit* edit, int value, int base) {
    if (!edit) return;
    bool ok = false;
    // Example: text "0F" with value 15 and base 16 parses to 15, so the edit keeps "0F". Text "-"
    // fails to parse and is replaced by "F".
    const int typed = edit->text().toInt(&ok, base);
    if (ok && typed == value) return;
    edit->setText(QString::number(value, base).toUpper());
}

// The caption of an option starts with spaces that leave room for its indicator; in some fonts
// they are narrower than the picture. Indents the caption so that it starts clear of it.
void KeepCaptionClearOf(SkinLabel* option, const SkinLabel* indicator) {
    if (!option || !indicator) return;
    constexpr int kGap = 4;
    const QString text = option->text();
    qsizetype spaces = 0;
    while (spaces < text.size() && text[spaces] == QLatin1Char(' ')) ++spaces;
    const int room = option->fontMetrics().horizontalAdvance(text.left(spaces));
    // Example: the leading spaces are 9 pixels wide, the indicator's right edge is at x 19 and the
    // caption at x 10. Then needed is 19 + 1 + 4 - 10 = 14 and the indent is 14 - 9 = 5. Spaces
    // that are already wide enough give an indent of 0.
    const int needed = indicator->geometry().right() + 1 + kGap - option->x();
    option->setIndent(std::max(0, needed - room));
}

}  // namespace

ComboView::ComboView(WindowServices& window, const Controls& controls, KeyEditor& editor)
    : window_(window), c_(controls), editor_(editor) {
    const KeyPageControls& page = c_.keyPage;
    // Options are numbered 1 to 8 while comboOptions is indexed from 0; each lambda keeps its own
    // option number.
    for (int i = 1; i <= 8; ++i) {
        SkinLabel* option = page.comboOptions[static_cast<std::size_t>(i - 1)];
        if (!option) continue;
        option->setCursor(Qt::PointingHandCursor);
        QObject::connect(option, &SkinLabel::clicked, option, [this, i] { OptionClicked(i); });
    }

    // Only user actions (activated, clicked, textEdited) reach the editor: showing the state in
    // these controls never sends anything.
    const EngineerGunTabControls& gun = c_.gunTab;
    FillIfEmpty(gun.changeLedModeFun, LedModeFunItems());
    FillIfEmpty(gun.changeFireFun, FireFunItems());
    // A choice in any of the seven mask boxes resends all of them, because MaskChosen reads every
    // box.
    for (QComboBox* box : {gun.midCom, gun.backCom, gun.forwardCom, gun.cpiCom, gun.cpiiCom,
                           gun.cpidCom, gun.gunCom}) {
        FillIfEmpty(box, MaskItems());
        if (box) QObject::connect(box, &QComboBox::activated, box, [this] { MaskChosen(); });
    }
    // The caption is set only when the check box has none.
    if (gun.isGunFireMode && gun.isGunFireMode->text().isEmpty()) {
        gun.isGunFireMode->setText(QString::fromUtf8(kGunFireModeCaption));
    }
    if (QComboBox* box = gun.changeLedModeFun) {
        QObject::connect(box, &QComboBox::activated, box,
                         [this](int item) { Finish(editor_.SetLedModeFun(item)); });
    }
    if (QComboBox* box = gun.changeFireFun) {
        QObject::connect(box, &QComboBox::activated, box,
                         [this](int item) { Finish(editor_.SetFireFun(item)); });
    }
    if (QCheckBox* box = gun.isGunFireMode) {
        QObject::connect(box, &QCheckBox::clicked, box,
                         [this](bool on) { Finish(editor_.SetGunFireMode(on)); });
    }
    if (QLineEdit* edit = gun.offSet) {
        // At most two hexadecimal digits, so OffsetTyped gets values from 0 to 255.
        edit->setMaxLength(2);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), edit));
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this](const QString& text) { OffsetTyped(text); });
    }
    // n counts from 1 to match the offset numbers of the editor and the image. The edit is
    // captured so the handler can put corrected text back.
    for (bool yAxis : {false, true}) {
        const auto& edits = yAxis ? gun.yOffsets : gun.xOffsets;
        for (int n = 1; n <= static_cast<int>(edits.size()); ++n) {
            QLineEdit* edit = edits[static_cast<std::size_t>(n - 1)];
            if (!edit) continue;
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[-0-9]*"), edit));
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, yAxis, n, edit](const QString& text) {
                                 RecoilOffsetTyped(yAxis, n, edit, text);
                             });
        }
    }
}

void ComboView::ImageShown() {
    // The key page view rebuilds the state too; the editor keeps it while the image holds the
    // codes it was made for, so the order of the views does not matter.
    editor_.Refresh();
    ShowOptions();
    ShowEngineerControls();
}

void ComboView::ProfileShown(int /*profile*/) {
    // A profile switch redraws only the option row; the engineer controls are left as shown.
    ShowOptions();
}

void ComboView::LanguageChanged() {
    // Recomputes each caption's indent, since the count of leading spaces comes from the caption's
    // current text.
    ShowOptions();
}

void ComboView::EngineerShown() {
    ShowEngineerControls();
}

void ComboView::ShowOptions() {
    const KeyPageControls& page = c_.keyPage;
    const ComboState& combo = editor_.Combo();
    for (std::size_t i = 0; i < page.comboPictures.size(); ++i) {
        SkinLabel* indicator = page.comboPictures[i];
        // The option number is the index + 1. The caption at the same index is re-indented each
        // time from the indicator's current geometry.
        window_.SkinOf().SetPicture(indicator,
                                    combo.OptionOn(static_cast<int>(i) + 1) ? "CbS_E" : "CbS_D");
        KeepCaptionClearOf(page.comboOptions[i], indicator);
    }
}

void ComboView::ShowEngineerControls() {
    const EngineerGunTabControls& gun = c_.gunTab;
    const ComboState& combo = editor_.Combo();
    ShowItem(gun.changeLedModeFun, combo.ledModeFun);
    ShowItem(gun.changeFireFun, combo.fireFun);
    if (gun.isGunFireMode) gun.isGunFireMode->setChecked(combo.gunFireMode);
    ShowItem(gun.midCom, combo.masks.middle);
    ShowItem(gun.backCom, combo.masks.back);
    ShowItem(gun.forwardCom, combo.masks.forward);
    ShowItem(gun.cpiCom, combo.masks.cpiCycle);
    ShowItem(gun.cpiiCom, combo.masks.cpiUp);
    ShowItem(gun.cpidCom, combo.masks.cpiDown);
    ShowItem(gun.gunCom, combo.gunMask);
    ShowNumber(gun.offSet, combo.offset, 16);
    // The recoil offsets come from the session's image, not from ComboState, and are shown in
    // decimal; the switch offset above is hexadecimal.
    const ConfigImage& image = window_.Session().Image();
    for (int n = 1; n <= kAdjustOffsetCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        ShowNumber(gun.xOffsets[i], image.XOffset(n), 10);
        ShowNumber(gun.yOffsets[i], image.YOffset(n), 10);
    }
}

void ComboView::OptionClicked(int option) {
    // op lives until the method returns, so it spans both the editor call and the redraw or
    // message from Finish.
    ImageTransfer::Operation op(window_.Session().Transfer(),
                                "Combination option " + std::to_string(option));
    Finish(editor_.ToggleComboOption(option, window_.CurrentProfile()));
}

void ComboView::MaskChosen() {
    const EngineerGunTabControls& gun = c_.gunTab;
    const auto item = [](const QComboBox* box) { return box ? box->currentIndex() : 0; };
    ComboMaskChoices masks;
    masks.middle = item(gun.midCom);
    masks.back = item(gun.backCom);
    masks.forward = item(gun.forwardCom);
    masks.cpiCycle = item(gun.cpiCom);
    masks.cpiUp = item(gun.cpiiCom);
    masks.cpiDown = item(gun.cpidCom);
    ImageTransfer::Operation op(window_.Session().Transfer(), "Combination key choices");
    Finish(editor_.SetComboMasks(masks, item(gun.gunCom)));
}

void ComboView::OffsetTyped(const QString& text) {
    // The validator lets through at most two hexadecimal digits; an empty edit counts as 0.
    editor_.SetComboOffset(text.isEmpty() ? 0 : text.toInt(nullptr, 16));
    window_.RedrawViews();
}

void ComboView::RecoilOffsetTyped(bool yAxis, int n, QLineEdit* edit, const QString& text) {
    // The editor returns the text the edit should show for what was typed. It replaces the typed
    // text only when the two differ, so accepted input keeps its cursor position.
    const QString shown =
        QString::fromStdString(editor_.SetRecoilOffset(yAxis, n, text.toStdString()));
    // setText does not emit textEdited: putting the corrected text back cannot loop.
    if (shown != text) edit->setText(shown);
}

void ComboView::Finish(const EditResult& result) {
    switch (result.outcome) {
        case EditResult::Outcome::Done:
            window_.RedrawViews();
            break;
        case EditResult::Outcome::Refused:
            if (!result.message.empty()) {
                window_.ShowMessageText(QString::fromStdString(result.message));
            }
            break;
        case EditResult::Outcome::Ignored:
            break;
    }
}

}  // namespace tkmv
