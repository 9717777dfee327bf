/*
 * Ties the fire page's controls to the recoil editor and redraws them from it. The constructor
 * connects the preset cards, the keep-left-key toggle, each stage's six edits (each with a
 * validator and a RecoilEditor member function), the colour options, and the confirm, import and
 * exit buttons, then draws the page. Each typed text goes to editor_, and the corrected text it
 * returns is written back into the edit. Show rebuilds every control from editor_ with showing_
 * set, so edit handlers ignore changes made while it runs. The key page opens this page through
 * OpenFor, which keeps the target key until Confirm or Exit clears it.
 */
#include "fire/ui/fire_page_view.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegion>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <array>

#include "image/transfer/device_session.h"
#include "pages/page_editors.h"
#include "skin/language.h"
#include "skin/org_options.h"
#include "skin/ui/choosers.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// Page number passed to ShowOnlyPage.
constexpr int kRecoilPage = 6;

// Signals are blocked so filling an edit does not look like typing; null edits are skipped.
void SetNumber(QLineEdit* edit, int value) {
    if (!edit) return;
    const QSignalBlocker block(edit);
    edit->setText(QString::number(value));
}

// Only the palette's Window colour changes.
void Paint(QFrame* swatch, const Colour& c) {
    if (!swatch) return;
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    swatch->setPalette(p);
}

}  // namespace

FirePageView::FirePageView(WindowServices& window, const Controls& controls,
                           KeyPageView& keyPage)
    : window_(window),
      c_(controls),
      keys_(keyPage.Editor()),
      editor_(window.Editors().Recoil()) {
    // The key page calls back here with the key whose fire macro is to be opened.
    keyPage.SetFireMacroOpener([this](const KeyTarget& t) { OpenFor(t); });
    const FirePageControls& c = c_.firePage;
    // Both the caption and the picture of card p choose preset p; each lambda captures its own p.
    for (int p = 1; p <= kWeaponPresetCount; ++p) {
        for (SkinLabel* w : {c.fireButtons[static_cast<std::size_t>(p - 1)],
                             c.firePictures[static_cast<std::size_t>(p - 1)]}) {
            if (!w) continue;
            w->setCursor(Qt::PointingHandCursor);
            // Using w as the context ends the connection when w is destroyed.
            QObject::connect(w, &SkinLabel::clicked, w, [this, p] { Choose(p); });
        }
    }
    for (SkinLabel* w : {c.fireSelLeftLabel, c.fireSelLeftPicture}) {
        if (!w) continue;
        QObject::connect(w, &SkinLabel::clicked, w, [this] {
            // Flips the option and redraws only its picture.
            editor_.SetKeepLeftKey(!editor_.KeepLeftKey());
            ShowKeepLeftKey();
        });
    }
    // The validators are parented to the window and shared by all three stages: counts allow up to
    // 3 digits, steps allow an optional "-" (so "-12" is allowed), and delays allow up to 5
    // digits.
    const auto* counts =
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), window_.Window());
    const auto* steps =
        new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,3}"), window_.Window());
    const auto* delays =
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), window_.Window());
    for (int s = 1; s <= 3; ++s) {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        // Connects one edit to stage s: typed text goes through edit_fn, and the result is handed
        // to Edited.
        const auto bind = [this, s](QLineEdit* edit, const QValidator* validator,
                                    std::string (RecoilEditor::*edit_fn)(int, const std::string&)) {
            if (!edit) return;
            edit->setValidator(validator);
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, s, edit, edit_fn](const QString& text) {
                                 // Ignores changes made while Show fills the edits.
                                 if (showing_) return;
                                 Edited(edit, (editor_.*edit_fn)(s, text.toStdString()));
                             });
        };
        bind(c.fireCntEdits[i], counts, &RecoilEditor::EditCount);
        bind(c.fireXEdits[i], steps, &RecoilEditor::EditX);
        bind(c.fireYEdits[i], steps, &RecoilEditor::EditY);
        bind(c.fireXOffsetEdits[i], steps, &RecoilEditor::EditXOffset);
        bind(c.fireYOffsetEdits[i], steps, &RecoilEditor::EditYOffset);
        bind(c.fireTimeEdits[i], delays, &RecoilEditor::EditDelay);
        if (SkinLabel* option = c.fireColorOptions[i]) {
            option->setCursor(Qt::PointingHandCursor);
            QObject::connect(option, &SkinLabel::clicked, option, [this, s] { PickColour(s); });
        }
    }
    if (c.fireConfirmButton) {
        QObject::connect(c.fireConfirmButton, &SkinLabel::clicked, c.fireConfirmButton,
                         [this] { Confirm(); });
    }
    if (QPushButton* import = c_.importButton) {
        QObject::connect(import, &QPushButton::clicked, import, [this] {
            // op lives for the whole ImportArea call.
            ImageTransfer::Operation op(window_.Session().Transfer(), "Import fire macro");
            ImportArea();
        });
    }
    if (c.fireExitButton) {
        QObject::connect(c.fireExitButton, &SkinLabel::clicked, c.fireExitButton,
                         [this] { Exit(); });
    }
    Show();
}

// The mask is the union of the page's visible, non-window child widgets, without the background,
// and it reflects their visibility at the time of the call.
void FirePageView::MaskPage(QWidget* page, const QWidget* background) {
    if (!page) return;
    QRegion shown;
    for (QObject* o : page->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || w == background) continue;
        shown += w->geometry();
    }
    page->setMask(shown);
}

void FirePageView::OpenFor(const KeyTarget& target) {
    target_ = target;
    ShowOnlyThisPage();
    // Each opening starts on preset 1.
    Choose(1);
}

void FirePageView::ShowOnlyThisPage() {
    window_.ShowOnlyPage(kRecoilPage);
}

void FirePageView::ImageShown() {
    editor_.Refresh();
    Show();
}

void FirePageView::LanguageChanged() {
    Show();
}

void FirePageView::Choose(int preset) {
    editor_.ChoosePreset(preset);
    Show();
}

void FirePageView::Show() {
    showing_ = true;
    const FirePageControls& c = c_.firePage;
    Skin& skin = window_.SkinOf();
    const int preset = editor_.Preset();
    for (int p = 1; p <= kWeaponPresetCount; ++p) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        if (c.fireButtons[i]) {
            c.fireButtons[i]->setText(QString::fromStdString(editor_.PresetName(p)));
        }
        if (c.firePictures[i]) {
            // Picture name "Gun<p>_0<n>": chosen preset 3 shows "Gun3_02", the others "Gun<p>_01".
            skin.SetPicture(c.firePictures[i],
                            QStringLiteral("Gun%1_0%2").arg(p).arg(p == preset ? 2 : 1));
        }
    }
    const std::vector<RecoilStageView> stages = editor_.Stages();
    for (int s = 1; s <= 3; ++s) {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        // Fewer than three stages hide the later rows, but stage 1 is never hidden. Hidden rows
        // are still filled from a default RecoilStageView, so with two stages row 3 is hidden and
        // reset.
        const bool shown = s <= static_cast<int>(stages.size());
        const RecoilStageView v = shown ? stages[i] : RecoilStageView{};
        for (QLineEdit* edit : {c.fireCntEdits[i], c.fireXEdits[i], c.fireYEdits[i],
                                c.fireXOffsetEdits[i], c.fireYOffsetEdits[i], c.fireTimeEdits[i]}) {
            if (edit && s > 1) edit->setVisible(shown);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{
                 c.fireColorPictures[i], c.fireColorSwatches[i], c.fireColorOptions[i]}) {
            if (w && s > 1) w->setVisible(shown);
        }
        SetNumber(c.fireCntEdits[i], v.count);
        SetNumber(c.fireXEdits[i], v.x);
        SetNumber(c.fireYEdits[i], v.y);
        SetNumber(c.fireXOffsetEdits[i], v.xOffset);
        SetNumber(c.fireYOffsetEdits[i], v.yOffset);
        SetNumber(c.fireTimeEdits[i], v.delay);
        Paint(c.fireColorSwatches[i], v.colour);
    }
    // The fire mode pictures say what a gun key does, part by part; the last one names the
    // presets of two and three stages.
    constexpr std::array<const char*, 5> kModeTips = {"Tip043", "Tip044", "Tip045", "Tip046",
                                                      "Tip047"};
    for (std::size_t m = 0; m < kModeTips.size(); ++m) {
        SkinLabel* picture = c.gunModePictures[m];
        if (!picture) continue;
        QString tip = window_.Text(kModeTips[m]);
        // The last tip takes the names of presets 6 and 7 as its two arguments.
        if (m == kModeTips.size() - 1) {
            tip = tip.arg(QString::fromStdString(editor_.PresetName(6)),
                          QString::fromStdString(editor_.PresetName(7)));
        }
        picture->setToolTip(tip);
    }
    ShowKeepLeftKey();
    showing_ = false;
}

void FirePageView::ShowKeepLeftKey() {
    const FirePageControls& c = c_.firePage;
    if (c.fireSelLeftPicture) {
        window_.SkinOf().SetPicture(c.fireSelLeftPicture,
                                    editor_.KeepLeftKey() ? "CbS_E" : "CbS_D");
    }
}

void FirePageView::Edited(QLineEdit* edit, const std::string& corrected) {
    const QString text = QString::fromStdString(corrected);
    // Equal text is left alone so the cursor does not jump; otherwise the text is replaced with
    // signals blocked.
    if (edit->text() == text) return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

void FirePageView::PickColour(int stage) {
    const std::vector<RecoilStageView> stages = editor_.Stages();
    // An out-of-range stage or a cancelled dialog changes nothing.
    if (stage < 1 || stage > static_cast<int>(stages.size())) return;
    const Colour now = stages[static_cast<std::size_t>(stage - 1)].colour;
    const std::optional<QColor> chosen = window_.Colours().Choose(QColor(now.r, now.g, now.b));
    if (!chosen) return;
    editor_.SetColour(stage, Colour{static_cast<std::uint8_t>(chosen->red()),
                                    static_cast<std::uint8_t>(chosen->green()),
                                    static_cast<std::uint8_t>(chosen->blue())});
    window_.RedrawViews();
}

void FirePageView::Confirm() {
    const int profile = window_.CurrentProfile();
    // A key is passed only when the page was opened from a key-page key; otherwise nullopt.
    const std::optional<int> button = target_ && target_->kind == KeyTarget::Kind::KeyPage
                                          ? std::optional<int>(target_->slot)
                                          : std::nullopt;
    ImageTransfer::Operation op(window_.Session().Transfer(), "Confirm recoil macro");
    const ConfirmResult r = editor_.Confirm(profile, button);
    // The target is cleared whatever the result.
    target_.reset();
    window_.ShowKeyPage();
    window_.RedrawViews();
    // In the other profiles the button is only named (the mouse keeps its function).
    if (button && !r.stored) {
        // Key slots count from 1, so slot 2 labels keys[1].
        if (SkinLabel* label =
                c_.keyPage.keys[static_cast<std::size_t>(*button - 1)]) {
            label->setText(QString::fromStdString(r.caption));
        }
    }
}

void FirePageView::ImportArea() {
    const std::optional<QString> path = window_.Files().Open(
        {window_.Text("FireImportTitle"), window_.Text("FireFileFilter"),
         QStringLiteral("OpenDialog1"), QString()});
    if (!path) return;
    // Pages stay covered only while the import runs. On an error, the message is shown and the
    // page is not redrawn.
    window_.CoverPages(true);
    const std::string error = editor_.ImportFile(path->toStdString());
    window_.CoverPages(false);
    if (!error.empty()) {
        window_.ShowMessageText(QString::fromStdString(error));
        return;
    }
    Show();
}

void FirePageView::Exit() {
    // Leaving forgets the target without confirming anything.
    target_.reset();
    window_.ShowKeyPage();
}

}  // namespace tkmv
