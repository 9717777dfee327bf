/*
 * Binds the advanced page's CPI rows and aiming bar, and the engineer operator tab's CPI controls,
 * to the CPI editor. The constructor wires each click, combo choice and typed colour channel to a
 * single editor call. Each call's CpiResult goes through Finish, which shows a refusal's message
 * and then either has the window redraw every view (when button codes changed) or runs this view's
 * Draw. Draw reads only the editor's view state and writes it into both pages, blocking widget
 * signals while it sets values. typing_ is set only while a typed colour's result is being drawn.
 */
#include "settings/ui/cpi_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "image/transfer/device_session.h"
#include "pages/page_editors.h"
#include "skin/org_options.h"
#include "skin/ui/choosers.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// Both the WindowText and Text roles are set, so the colour shows whichever role the widget paints
// its text with; a null widget is skipped, since a row may lack the control.
void SetLabelColour(QWidget* w, const QColor& colour) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// The colour goes into the palette's Window role; a null swatch is skipped.
void SetSwatch(QWidget* swatch, Colour c) {
    if (!swatch) return;
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    swatch->setPalette(p);
}

// Channel 0 is red, 1 green, and any other value blue, so callers pass 0..2.
QLineEdit* Channel(const RgbEdits& edits, int channel) {
    return channel == 0 ? edits.r : channel == 1 ? edits.g : edits.b;
}

// Uses the same numbering as Channel, so edit c and component c always pair up.
std::uint8_t ChannelOf(Colour c, int channel) {
    return channel == 0 ? c.r : channel == 1 ? c.g : c.b;
}

}  // namespace

// editor_ refers to the window's CPI editor, which holds all the state; Connect runs once here, so
// each control is connected once per view.
CpiView::CpiView(WindowServices& window, const Controls& controls)
    : window_(window),
      c_(controls),
      editor_(window.Editors().Cpi()) {
    Connect();
}

void CpiView::Connect() {
    const AdvancedPageControls& page = c_.advancedPage;
    // The editor counts levels from 1, while the control arrays are indexed from 0, hence n - 1.
    for (int n = 1; n <= kCpiLevelCount; ++n) {
        const CpiLevelControls& level = page.dpi[static_cast<std::size_t>(n - 1)];
        for (int i = 0; i < kCpiValueCount; ++i) {
            SkinLabel* cell = level.cells[static_cast<std::size_t>(i)];
            if (!cell) continue;
            // A cell click sets level n to that cell's value index i, counted from 0: the third
            // cell of level 2 calls SetLevelValue(2, 2).
            QObject::connect(cell, &SkinLabel::clicked, cell,
                             [this, n, i] { Finish(editor_.SetLevelValue(n, i)); });
        }
        // The editor decides what a name click means; Draw's tooltip tells whether it adds or
        // removes a level.
        if (level.label) {
            QObject::connect(level.label, &SkinLabel::clicked, level.label,
                             [this, n] { Finish(editor_.ClickLevelLabel(n)); });
        }
        if (level.picture) {
            QObject::connect(level.picture, &SkinLabel::clicked, level.picture,
                             [this, n] { Finish(editor_.SetCurrentLevel(n)); });
        }
        // The colour label opens the chooser first; only a chosen colour reaches the editor.
        if (level.colLabel) {
            QObject::connect(level.colLabel, &SkinLabel::clicked, level.colLabel,
                             [this, n] { ChooseColour(n); });
        }
    }
    // The aiming bar's cells pass false, where the engineer's aiming list passes true.
    for (int i = 0; i < kCpiValueCount; ++i) {
        SkinLabel* cell = page.aimDpiCells[static_cast<std::size_t>(i)];
        if (!cell) continue;
        QObject::connect(cell, &SkinLabel::clicked, cell,
                         [this, i] { Finish(editor_.SetAimValue(i, false)); });
    }

    const EngineerOperatorTabControls& op = c_.operatorTab;
    if (op.cpiSteps) {
        // Combo items count from 0 and levels from 1: item 0 means one level.
        QObject::connect(op.cpiSteps, &QComboBox::activated, op.cpiSteps,
                         [this](int item) { Finish(editor_.SetLevelCount(item + 1)); });
    }
    // Item 0 is level 1, matching the CPI1.. names Draw puts in this list.
    if (op.currentCpi) {
        QObject::connect(op.currentCpi, &QComboBox::activated, op.currentCpi,
                         [this](int item) { Finish(editor_.SetCurrentLevel(item + 1)); });
    }
    for (int n = 1; n <= kCpiLevelCount; ++n) {
        QComboBox* combo = op.cpis[static_cast<std::size_t>(n - 1)];
        if (combo) {
            // The list item is passed as the value index, which is the same numbering the bar
            // cells use.
            QObject::connect(combo, &QComboBox::activated, combo,
                             [this, n](int item) { Finish(editor_.SetLevelValue(n, item)); });
        }
        for (int c = 0; c < 3; ++c) {
            QLineEdit* edit = Channel(op.cpiColors[static_cast<std::size_t>(n - 1)], c);
            if (!edit) continue;
            // Three characters hold any value from 0 to 255.
            edit->setMaxLength(3);
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, n, c, edit](const QString& t) {
                                 const CpiResult r = editor_.SetColourText(n, c, t.toStdString());
                                 // The edit being typed in keeps its text unless it was clamped.
                                 typing_ = edit;
                                 // While typing_ points at this edit, Draw skips rewriting its
                                 // text, so "07" stays as typed.
                                 Finish(r);
                                 // Cleared straight after, so later redraws refresh this edit
                                 // again.
                                 typing_ = nullptr;
                                 // A non-empty shownText is the editor's replacement for what was
                                 // typed; it is written with the edit's signals blocked.
                                 if (!r.shownText.empty()) {
                                     const QSignalBlocker block(edit);
                                     edit->setText(QString::fromStdString(r.shownText));
                                 }
                             });
        }
    }
    if (op.aim) {
        QObject::connect(op.aim, &QComboBox::activated, op.aim,
                         [this](int item) { Finish(editor_.SetAimValue(item, true)); });
    }
}

void CpiView::ImageShown() {
    // The editor's state is brought up to date first; Draw only reads it.
    editor_.Refresh();
    Draw();
}

void CpiView::LanguageChanged() {
    // The skin gave the level labels their first colour again, and the value texts are the
    // language's.
    editor_.Retranslate();
    Draw();
}

void CpiView::CpiLevelChanged(std::uint8_t level) {
    // The editor records the reported level as current before the redraw.
    editor_.ShowCurrentLevel(level);
    Draw();
}

void CpiView::Finish(const CpiResult& result) {
    // Only refusals that carry text show a message; a refusal without one still redraws, which
    // puts the controls back to the editor's state.
    if (result.outcome == CpiResult::Outcome::Refused && !result.message.empty()) {
        window_.ShowMessageText(QString::fromStdString(result.message));
    }
    // The aiming value changed the buttons' codes: the key page's labels show it too.
    if (result.codesChanged) {
        // In this case the window-wide redraw takes the place of this view's own Draw.
        window_.RedrawViews();
        return;
    }
    Draw();
}

void CpiView::ChooseColour(int level) {
    // No colour dialog opens while the device link is busy reading.
    if (window_.Session().Link().BusyReading()) return;
    const CpiLevelState& shown = editor_.View().levels[static_cast<std::size_t>(level - 1)];
    // An unused level takes no colour, so the click is ignored.
    if (!shown.active) return;
    const std::optional<QColor> chosen =
        window_.Colours().Choose(QColor(shown.colour.r, shown.colour.g, shown.colour.b));
    // An empty result means no colour was chosen, and nothing changes.
    if (!chosen) return;
    // QColor components are 0..255, so the casts to bytes keep their values.
    Finish(editor_.SetColour(level, {static_cast<std::uint8_t>(chosen->red()),
                                     static_cast<std::uint8_t>(chosen->green()),
                                     static_cast<std::uint8_t>(chosen->blue())}));
}

// Every control is set on every call, because Draw runs after each action and must bring back
// anything a refused edit left on screen.
void CpiView::Draw() {
    const CpiState& v = editor_.View();
    Skin& skin = window_.SkinOf();
    // The lever style is passed to CpiCellLit, which decides which cells light.
    const bool lever = window_.Options().DpiBarStyle;
    const AdvancedPageControls& page = c_.advancedPage;
    const EngineerOperatorTabControls& op = c_.operatorTab;
    // Each cell tells the value it stands for.
    std::array<QString, kCpiValueCount> cellTips;
    // Tooltip text keys count from 300: cell 1 reads "Str300", cell 2 "Str301", and so on, each
    // followed by " CPI".
    for (int cell = 1; cell <= kCpiValueCount; ++cell) {
        cellTips[static_cast<std::size_t>(cell - 1)] =
            window_.Text("Str" + std::to_string(299 + cell)) + QStringLiteral(" CPI");
    }
    // Used for both the level rows and the aiming bar: each cell gets the lit or unlit picture for
    // the selected cell, plus its value tooltip.
    const auto bar = [&skin, lever, &cellTips](const std::array<SkinLabel*, 12>& cells,
                                               int selected, const std::string& caption) {
        for (int cell = 1; cell <= kCpiValueCount; ++cell) {
            SkinLabel* c = cells[static_cast<std::size_t>(cell - 1)];
            if (!c) continue;
            skin.SetPicture(c, CpiCellLit(cell, selected, lever) ? "Bar2_E" : "Bar2_D");
            c->setToolTip(cellTips[static_cast<std::size_t>(cell - 1)]);
        }
        // What the bar shows, for the keyboard and assistive technology.
        if (cells[0]) cells[0]->setBarValue(selected, QString::fromStdString(caption));
    };
    for (int n = 1; n <= kCpiLevelCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const CpiLevelState& l = v.levels[i];
        const CpiLevelControls& row = page.dpi[i];
        // An unused level's cells, mark and swatch take no edits (the editor refuses them); they
        // keep their pictures, which a disabled picture would tint with the window's key colour.
        bar(row.cells, l.cell, l.caption);
        // A level name adds the first unused level or removes the last used one.
        if (row.label) {
            // With levels 1 to 3 in use, level 4's name adds a level (unused, with level 3 in use)
            // and level 3's name removes one (in use, with level 4 unused); the other names get no
            // tip.
            const bool adds = !l.active && (n == 1 || v.levels[i - 1].active);
            // n == kCpiLevelCount is tested first, so the last level never reads levels[i + 1]
            // past the end.
            const bool removes = l.active && n > 1 &&
                                 (n == kCpiLevelCount || !v.levels[i + 1].active);
            row.label->setToolTip(adds      ? window_.Text("Tip038")
                                  : removes ? window_.Text("Tip039")
                                            : QString());
        }
        SetLabelColour(row.label,
                       l.active ? skin.Values().CpiSelected : skin.Values().CpiNotSelected);
        if (row.valueLabel) row.valueLabel->setText(QString::fromStdString(l.caption));
        if (row.picture) {
            // current counts from 0 and n from 1, hence n - 1.
            skin.SetPicture(row.picture, v.current == n - 1 ? "CbS_E" : "CbS_D");
        }
        // Only the current row's radio is set here; no radio is unchecked.
        if (row.radio && v.current == n - 1) row.radio->setChecked(true);
        SetSwatch(row.colSwatch, l.colour);
        // The swatches and colour labels follow the editor's swatchesShown flag.
        if (row.colSwatch) row.colSwatch->setVisible(v.swatchesShown);
        if (row.colLabel) row.colLabel->setVisible(v.swatchesShown);

        // The engineer's row: level 1 always, the others while in use.
        const bool shown = n == 1 || l.active;
        if (op.cpiLabels[i]) op.cpiLabels[i]->setVisible(shown);
        if (QWidget* group = op.cpiColorGroup) {
            // The colour caption is found by its object name, e.g. lbl_CPIColor2 for level 2.
            if (auto* caption = group->findChild<QWidget*>(QStringLiteral("lbl_CPIColor%1").arg(n)))
                caption->setVisible(shown);
        }
        if (QComboBox* combo = op.cpis[i]) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(l.valueIndex);
            combo->setVisible(shown);
        }
        for (int c = 0; c < 3; ++c) {
            QLineEdit* edit = Channel(op.cpiColors[i], c);
            if (!edit) continue;
            edit->setVisible(shown);
            // The edit being typed in keeps its text; see typing_.
            if (edit == typing_) continue;
            const QSignalBlocker block(edit);
            // Each channel is written as a decimal number, 0..255.
            edit->setText(QString::number(ChannelOf(l.colour, c)));
        }
    }
    bar(page.aimDpiCells, v.aimCell, v.aimCaption);
    if (page.aimDpiValueLabel) page.aimDpiValueLabel->setText(QString::fromStdString(v.aimCaption));

    if (op.cpiSteps) {
        const QSignalBlocker block(op.cpiSteps);
        // This is the inverse of Connect's item + 1: three levels select item 2.
        op.cpiSteps->setCurrentIndex(v.count - 1);
    }
    if (op.currentCpi) {
        const QSignalBlocker block(op.currentCpi);
        // The list is rebuilt only when its length differs from the level count: going from 3 to 4
        // levels clears it and adds CPI1..CPI4.
        if (op.currentCpi->count() != v.count) {
            op.currentCpi->clear();
            for (int n = 1; n <= v.count; ++n)
                op.currentCpi->addItem(QStringLiteral("CPI%1").arg(n));
        }
        // A current level at or past the count selects no item (-1).
        op.currentCpi->setCurrentIndex(v.current < v.count ? v.current : -1);
    }
    if (op.aim) {
        const QSignalBlocker block(op.aim);
        // aimCell counts from 1 and the list's items from 0.
        op.aim->setCurrentIndex(v.aimCell - 1);
    }
}

}  // namespace tkmv
