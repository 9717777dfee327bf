/*
 * Binds the light page and the engineer's light controls to the light editor. The constructor
 * connects each user action to an editor call, and the call's LightResult goes through Finish.
 * Finish puts a replacement text back into its edit, redraws this view for an ignored result, and
 * otherwise redraws all views. Show draws both pages from the editor's view with showing_ set, and
 * the handlers return early while it is set, so values written into widgets are not taken as user
 * edits. Switch options are rewritten through the key editor when one is given.
 */
#include "settings/ui/light_page_view.h"

#include <QLabel>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QTabWidget>

#include "image/transfer/device_session.h"
#include "pages/page_editors.h"
#include "skin/org_options.h"
#include "skin/ui/choosers.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// Rgb is item 0, Sync item 1, and any other type item 2; this is the inverse of TypeChosen's
// mapping.
int TypeItem(LightType type) {
    return type == LightType::Rgb ? 0 : type == LightType::Sync ? 1 : 2;
}

// An item at or past the end is ignored, while -1 reaches setCurrentIndex and clears the shown
// item.
void ShowIndex(QComboBox* box, int item) {
    if (box && item < box->count()) box->setCurrentIndex(item);
}

// Sets the edit's text unless it already says the same number, so that an edit being typed
// keeps its text ("007" while 7 is stored).
void ShowNumber(QLineEdit* edit, const std::string& text) {
    if (!edit) return;
    const QString wanted = QString::fromStdString(text);
    bool ok = false;
    // The texts are compared as numbers, so "007" against "7" leaves the edit alone; text that is
    // not a number is always replaced.
    const uint typed = edit->text().toUInt(&ok);
    if (ok && typed == wanted.toUInt()) return;
    edit->setText(wanted);
}

// The order matches kBreathingValues and the view's breathing texts index by index, so the three
// must stay aligned.
std::array<QLineEdit*, 5> BreathingEdits(const EngineerOperatorTabControls& op) {
    return {op.lower, op.upper, op.lowerTime, op.upperTime, op.stepTime};
}

// The order is red, green, blue, matching component numbers 0..2.
std::array<QLineEdit*, 3> ColourEditsOf(const RgbEdits& e) {
    return {e.r, e.g, e.b};
}

}  // namespace

// keys may be null; SwitchOptionsChosen then rewrites without it.
LightPageView::LightPageView(WindowServices& window, const Controls& controls, KeyEditor* keys)
    : window_(window),
      c_(controls),
      editor_(window.Editors().Light()),
      keys_(keys) {
    const LightPageControls& page = c_.lightPage;
    for (int k = 1; k <= kEffectButtonCount; ++k) {
        SkinLabel* label = page.ledLabels[static_cast<std::size_t>(k - 1)];
        if (!label) continue;
        label->setCursor(Qt::PointingHandCursor);
        QObject::connect(label, &SkinLabel::clicked, label, [this, k] {
            if (!showing_) Finish(editor_.SelectButton(k));
        });
    }
    // Speed levels count from 1: cell k sets level k.
    for (int level = 1; level <= kSpeedLevelCount; ++level) {
        SkinLabel* cell = page.fallPictures[static_cast<std::size_t>(level - 1)];
        if (!cell) continue;
        cell->setCursor(Qt::PointingHandCursor);
        QObject::connect(cell, &SkinLabel::clicked, cell, [this, level] {
            if (!showing_) Finish(editor_.SetSpeedLevel(level));
        });
    }
    for (int k = 1; k <= kBaseColourCount; ++k) {
        SkinLabel* label = page.colLabels[static_cast<std::size_t>(k - 1)];
        if (!label) continue;
        label->setCursor(Qt::PointingHandCursor);
        QObject::connect(label, &SkinLabel::clicked, label, [this, k] { ChooseColour(k); });
    }

    const EngineerOperatorTabControls& op = c_.engineerPage.operatorTab;
    if (op.ledMode) {
        QObject::connect(op.ledMode, &QComboBox::activated, op.ledMode,
                         [this](int item) { TypeChosen(item); });
    }
    if (op.ledNum) {
        QObject::connect(op.ledNum, &QComboBox::activated, op.ledNum,
                         [this](int item) { Finish(editor_.SetLedCount(item + 1)); });
    }
    if (op.breMode) {
        QObject::connect(op.breMode, &QComboBox::activated, op.breMode,
                         [this](int item) { Finish(editor_.SelectEffectItem(item)); });
    }
    // Any box click sends the state of all six boxes, with a missing box counted as unchecked.
    for (QCheckBox* box : op.modes) {
        if (!box) continue;
        QObject::connect(box, &QCheckBox::clicked, box, [this] {
            std::array<bool, 6> boxes{};
            const auto& modes = c_.engineerPage.operatorTab.modes;
            for (std::size_t c = 0; c < boxes.size(); ++c)
                boxes[c] = modes[c] && modes[c]->isChecked();
            Finish(editor_.SetEnabledEffects(boxes));
        });
    }
    const auto breathing = BreathingEdits(op);
    for (std::size_t i = 0; i < breathing.size(); ++i) {
        QLineEdit* edit = breathing[i];
        if (!edit) continue;
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, i](const QString& t) {
            // The edit is passed along so that a clamped value's text can go back into it.
            if (!showing_) Finish(editor_.SetBreathing(kBreathingValues[i], t.toStdString()), edit);
        });
    }
    for (int k = 1; k <= kBaseColourCount; ++k) {
        const auto edits = ColourEditsOf(op.ledColors[static_cast<std::size_t>(k - 1)]);
        for (int c = 0; c < 3; ++c) {
            QLineEdit* edit = edits[static_cast<std::size_t>(c)];
            if (!edit) continue;
            edit->setMaxLength(3);
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, edit, k, c](const QString& t) {
                                 if (showing_) return;
                                 Finish(editor_.SetColourComponent(k, c, t.toStdString()), edit);
                             });
        }
    }
    if (op.btnEft) {
        QObject::connect(op.btnEft, &QComboBox::activated, op.btnEft,
                         [this](int item) { Finish(editor_.SetButtonFlash(item)); });
    }
    // Both lists go to ProfileChosen, which reads the two of them together.
    for (QComboBox* box : {op.profile, op.profileColor}) {
        if (box) QObject::connect(box, &QComboBox::activated, box, [this] { ProfileChosen(); });
    }
    // Any of these sends the whole set of switch options, read afresh from the widgets.
    for (QComboBox* box :
         {op.profileColors[0], op.profileColors[1], op.profileColors[2], op.rtz, op.axy, op.cc}) {
        if (box) {
            QObject::connect(box, &QComboBox::activated, box, [this] { SwitchOptionsChosen(); });
        }
    }
    // Typing in the gun tab's offset rewrites the switch options as well.
    if (QLineEdit* offset = c_.engineerPage.gunTab.offSet) {
        QObject::connect(offset, &QLineEdit::textEdited, offset, [this] { SwitchOptionsChosen(); });
    }
}

void LightPageView::ImageShown() {
    editor_.Refresh();
    Show();
}

void LightPageView::Show() {
    // Set around both pages, so no handler acts on the values being written.
    showing_ = true;
    ShowPage();
    ShowEngineer();
    showing_ = false;
}

void LightPageView::ShowPage() {
    const LightPageControls& page = c_.lightPage;
    const LightView& v = editor_.View();
    Skin& skin = window_.SkinOf();
    for (int k = 1; k <= kEffectButtonCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        // A hidden effect button hides its picture too; the selected one shows RdS_E and the
        // others RdS_D.
        const bool shown = v.buttonShown[i];
        if (page.ledLabels[i]) page.ledLabels[i]->setVisible(shown);
        if (page.ledPictures[i]) {
            page.ledPictures[i]->setVisible(shown);
            skin.SetPicture(page.ledPictures[i], k == v.selectedButton ? "RdS_E" : "RdS_D");
        }
        if (page.ledRadios[i]) page.ledRadios[i]->setChecked(k == v.selectedButton);
    }
    CaptionButtons();
    DrawSpeedBar(v.speedLevel, v.speedBarEnabled);
    for (int k = 1; k <= kBaseColourCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const Colour c = v.colours[i];
        // The swatch colour goes into the palette's Window role, and swatches, labels and pictures
        // all follow colourGroupsShown.
        if (QFrame* swatch = page.colSwatches[i]) {
            QPalette p = swatch->palette();
            p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
            swatch->setPalette(p);
            swatch->setVisible(v.colourGroupsShown);
        }
        if (page.colLabels[i]) page.colLabels[i]->setVisible(v.colourGroupsShown);
        if (page.colPictures[i]) page.colPictures[i]->setVisible(v.colourGroupsShown);
    }
}

void LightPageView::CaptionButtons() {
    const LightPageControls& page = c_.lightPage;
    const LightView& v = editor_.View();
    // The page picture itself: the label holds it only while the page is shown.
    const QImage back =
        window_.SkinOf().Picture(QStringLiteral("L%1_Back3").arg(window_.LangIndex())).toImage();
    // The effect name starts right of the radio mark, as the picture's own names do.
    constexpr int kTextLeft = 24;
    for (int k = 1; k <= kEffectButtonCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        SkinLabel* button = page.ledLabels[i];
        if (!button) continue;
        QLabel*& caption = captions_[i];
        // Each caption is created once, parented to the button's parent, and kept in captions_ for
        // later calls.
        if (!caption) {
            caption = new QLabel(button->parentWidget());
            caption->setObjectName(QStringLiteral("lbl_LED%1Name").arg(k));
            caption->setAttribute(Qt::WA_TransparentForMouseEvents);
            caption->setAutoFillBackground(true);
        }
        const int code = EffectCodeOfButton(v.type, k);
        // Every row is written over, a row without an effect of the type with nothing.
        const bool shown = v.type != LightType::Rgb;
        caption->setVisible(shown);
        if (!shown) continue;
        // A button at x 10 with width 180 gives a caption from x 34 to 190.
        const QRect rect = button->geometry().adjusted(kTextLeft, 0, 0, 0);
        caption->setGeometry(rect);
        // The row's own colour, taken from the page picture beside the name.
        QPalette palette = caption->palette();
        // This colour stays when there is no page picture or the sampled point falls outside it.
        palette.setColor(QPalette::Window, QColor(0x1B, 0x1F, 0x27));
        if (page.pagePicture) {
            // The point is 2 px left of the caption, halfway down, in the picture's coordinates: a
            // caption at (40,100) of height 20 over a picture at (10,10) samples (28,100).
            const QPoint at =
                rect.topLeft() - page.pagePicture->pos() + QPoint(-2, rect.height() / 2);
            if (back.valid(at)) palette.setColor(QPalette::Window, back.pixelColor(at));
        }
        palette.setColor(QPalette::WindowText, QColor(0xDD, 0xE2, 0xEA));
        caption->setPalette(palette);
        caption->setFont(button->font());
        // A negative code means the button has no effect of this type: the caption stays, empty,
        // covering the row.
        caption->setText(code < 0 ? QString() : QString::fromStdString(EffectName(v.type, code)));
        // Raised so it is drawn above the button.
        caption->raise();
    }
}

void LightPageView::DrawSpeedBar(int level, bool enabled) {
    const LightPageControls& page = c_.lightPage;
    const bool lever = window_.Options().DpiBarStyle;
    for (int cell = 1; cell <= kSpeedLevelCount; ++cell) {
        SkinLabel* picture = page.fallPictures[static_cast<std::size_t>(cell - 1)];
        if (!picture) continue;
        const bool lit = lever ? cell == level : cell <= level;
        window_.SkinOf().SetPicture(picture, lit ? "Bar1_E" : "Bar1_D");
        // A disabled bar still shows which cells are lit.
        picture->setEnabled(enabled);
    }
    // The level the bar shows, for the keyboard and assistive technology.
    if (SkinLabel* first = page.fallPictures[0]) first->setBarValue(level, QString::number(level));
}

void LightPageView::ShowEngineer() {
    const EngineerOperatorTabControls& op = c_.engineerPage.operatorTab;
    const LightView& v = editor_.View();
    // The light type is shown as an item through TypeItem's mapping.
    ShowIndex(op.ledMode, TypeItem(v.type));
    if (op.ledNum) {
        op.ledNum->setVisible(v.ledCountShown);
        // Its caption ("LEDNum:") goes and comes with it.
        if (QWidget* box = op.ledNum->parentWidget()) {
            // The caption is the direct child label whose buddy is the LED count list.
            for (QLabel* caption : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                if (caption->buddy() == op.ledNum) caption->setVisible(v.ledCountShown);
            }
        }
        ShowIndex(op.ledNum, v.ledCountItem);
    }
    if (op.breMode) {
        // The effect list is rebuilt from effectItems on every Show, then its item is selected.
        op.breMode->clear();
        for (const std::string& item : v.effectItems) {
            op.breMode->addItem(QString::fromStdString(item));
        }
        op.breMode->setCurrentIndex(v.effectItem);
    }
    for (std::size_t c = 0; c < op.modes.size(); ++c) {
        QCheckBox* box = op.modes[c];
        if (!box) continue;
        box->setVisible(v.boxShown[c]);
        box->setChecked(v.boxChecked[c]);
        // Captions are written only for shown boxes.
        if (v.boxShown[c]) box->setText(QString::fromStdString(v.boxCaption[c]));
    }
    const auto breathing = BreathingEdits(op);
    // ShowNumber keeps text that is being typed when its number already matches.
    for (std::size_t i = 0; i < breathing.size(); ++i) ShowNumber(breathing[i], v.breathing[i]);
    for (int k = 1; k <= kBaseColourCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const auto edits = ColourEditsOf(op.ledColors[i]);
        const Colour c = v.colours[i];
        ShowNumber(edits[0], std::to_string(c.r));
        ShowNumber(edits[1], std::to_string(c.g));
        ShowNumber(edits[2], std::to_string(c.b));
    }
    if (op.ledColorGroup) op.ledColorGroup->setVisible(v.colourGroupsShown);
    // The CPI colour group also follows the light's colourGroupsShown flag.
    if (op.cpiColorGroup) op.cpiColorGroup->setVisible(v.colourGroupsShown);
    ShowIndex(op.btnEft, v.buttonFlashItem);
    ShowIndex(op.profile, v.profileItem);
    ShowIndex(op.profileColor, v.profileColourItem);
    for (std::size_t p = 0; p < op.profileColors.size(); ++p) {
        if (!op.profileColors[p]) continue;
        op.profileColors[p]->setVisible(v.profileColoursShown);
        ShowIndex(op.profileColors[p], v.profileColourItems[p]);
    }
    // Each flag maps to item 1 for true and 0 for false, the inverse of `on` in
    // SwitchOptionsChosen.
    ShowIndex(op.rtz, v.returnToZero ? 1 : 0);
    ShowIndex(op.axy, v.adjustXY ? 1 : 0);
    ShowIndex(op.cc, v.changeColour ? 1 : 0);
}

void LightPageView::ChooseColour(int k) {
    // Clicks made while the view is being drawn are ignored.
    if (showing_) return;
    const Colour c = editor_.View().colours[static_cast<std::size_t>(k - 1)];
    const std::optional<QColor> chosen = window_.Colours().Choose(QColor(c.r, c.g, c.b));
    if (!chosen) return;
    Finish(editor_.SetColour(
        k, {static_cast<std::uint8_t>(chosen->red()), static_cast<std::uint8_t>(chosen->green()),
            static_cast<std::uint8_t>(chosen->blue())}));
}

void LightPageView::TypeChosen(int item) {
    // Items outside 0..2 are ignored.
    if (showing_ || item < 0 || item > 2) return;
    const LightType type = item == 0 ? LightType::Rgb : item == 1 ? LightType::Sync : LightType::Nt;
    const EngineerPageControls& eng = c_.engineerPage;
    // The parameter tabs are disabled during the type change and enabled again before Finish
    // redraws.
    if (eng.parameterTabs) eng.parameterTabs->setEnabled(false);
    // The package and key matrix of the type, on screen only: the restore builds the image
    // with them.
    const int rgb = type == LightType::Rgb ? 1 : 0;
    // RGB selects item 1 in both lists, and any other type item 0.
    ShowIndex(eng.advancedTab.package, rgb);
    ShowIndex(eng.advancedTab.kbdType, rgb);
    const LightResult r = editor_.ChangeType(type);
    if (eng.parameterTabs) eng.parameterTabs->setEnabled(true);
    Finish(r);
}

namespace {

// The switch offset edit: hexadecimal, 0 when empty; above FFF it shows "FFF".
int OffsetOf(QLineEdit* edit) {
    if (!edit) return 0;
    bool ok = false;
    // The text is read as hexadecimal: "1A" gives 26, and text that does not parse gives 0 with
    // the edit left unchanged.
    const int v = edit->text().toInt(&ok, 16);
    if (!ok) return 0;
    // A value over the maximum is rewritten in the edit and the maximum is returned.
    if (v > kMaxSwitchOffset) {
        edit->setText(QStringLiteral("FFF"));
        return kMaxSwitchOffset;
    }
    return v;
}

}  // namespace

void LightPageView::ProfileChosen() {
    if (showing_) return;
    const EngineerOperatorTabControls& op = c_.engineerPage.operatorTab;
    const int offset = OffsetOf(c_.engineerPage.gunTab.offSet);
    // A missing list sends -1.
    Finish(editor_.SetCurrentProfile(op.profile ? op.profile->currentIndex() : -1,
                                     op.profileColor ? op.profileColor->currentIndex() : -1,
                                     offset));
}

void LightPageView::SwitchOptionsChosen() {
    if (showing_) return;
    const EngineerOperatorTabControls& op = c_.engineerPage.operatorTab;
    SwitchKeyOptions o;
    // A missing colour list sends -1.
    for (std::size_t p = 0; p < o.colourItems.size(); ++p) {
        o.colourItems[p] = op.profileColors[p] ? op.profileColors[p]->currentIndex() : -1;
    }
    // Item 1 means on; a missing box or any other item means off.
    const auto on = [](const QComboBox* box) { return box && box->currentIndex() == 1; };
    o.returnToZero = on(op.rtz);
    o.adjustXY = on(op.axy);
    o.changeColour = on(op.cc);
    o.offset = OffsetOf(c_.engineerPage.gunTab.offSet);
    // The key page's combination state does not read these codes: its choices stay as shown.
    LightResult r;
    const auto rewrite = [&] { r = editor_.SetSwitchKeyOptions(o); };
    // With a key editor the rewrite runs inside KeepStateThrough; without one it runs directly.
    if (keys_) {
        keys_->KeepStateThrough(rewrite);
    } else {
        rewrite();
    }
    Finish(r);
}

void LightPageView::Finish(const LightResult& result, QLineEdit* edit) {
    if (edit && !result.shownText.empty()) {
        // showing_ is set while the text goes back in, so no handler treats the write as typing.
        showing_ = true;
        edit->setText(QString::fromStdString(result.shownText));
        showing_ = false;
    }
    if (result.outcome == LightResult::Outcome::Ignored) {
        // A choice that sends nothing goes back to what the image holds.
        if (!edit) Show();
        return;
    }
    // Any other outcome has the window redraw every view from the image.
    window_.RedrawViews();
}

}  // namespace tkmv
