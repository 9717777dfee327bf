/*
 * Binds the advanced page's three speed bars and its acceleration label to a PointerEditor, which
 * owns the backend, and redraws every bar and switch from the editor's view. A click calls one
 * editor setter and passes the resulting ApplyResult to Finish. Finish redraws first, then shows
 * the result's message when nothing was applied. ImageShown refreshes the editor before drawing.
 * Each redraw also hands the editor's double-click time to the application's style hints.
 */
#include "settings/ui/pointer_view.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "skin/org_options.h"
#include "skin/ui/skin.h"

namespace tkmv {

PointerView::PointerView(WindowServices& window, const AdvancedPageControls& page,
                         std::unique_ptr<host::PointerBackend> backend)
    : window_(window), page_(page), editor_(std::move(backend)) {
    // Wires each cell of one bar to a setter passed as a member-function pointer. Cell i (0-based)
    // sets level i + 1, so the levels run from 1 to kLevelCount. A null cell is skipped.
    const auto connectBar = [this](const SpeedBarControls& bar,
                                   host::ApplyResult (host::PointerEditor::*set)(int)) {
        for (int i = 0; i < host::kLevelCount; ++i) {
            SkinLabel* cell = bar.cells[static_cast<std::size_t>(i)];
            if (!cell) continue;
            // The cell is the connection's context object, so the connection ends when the cell is
            // destroyed.
            QObject::connect(cell, &SkinLabel::clicked, cell,
                             [this, set, level = i + 1] { Finish((editor_.*set)(level)); });
        }
    };
    connectBar(page.spd, &host::PointerEditor::SetSpeedLevel);
    connectBar(page.dbSpd, &host::PointerEditor::SetDoubleClickLevel);
    connectBar(page.scrSpd, &host::PointerEditor::SetScrollLevel);
    // Only the label is connected for acceleration. The one-screen switch gets no click handler in
    // this constructor.
    if (page.isControlLabel) {
        QObject::connect(page.isControlLabel, &SkinLabel::clicked, page.isControlLabel,
                         [this] { Finish(editor_.ToggleAcceleration()); });
    }
}

// Refresh runs before Show so the redraw uses the editor's refreshed view rather than its previous
// one.
void PointerView::ImageShown() {
    editor_.Refresh();
    Show();
}

// The redraw also happens on failure, so the bars return to whatever the editor's view holds after
// a rejected change.
void PointerView::Finish(const host::ApplyResult& result) {
    Show();
    if (!result.applied) window_.ShowMessageText(QString::fromStdString(result.message));
}

void PointerView::Show() {
    const AdvancedPageControls& page = page_;
    const host::PointerView& v = editor_.View();
    Skin& skin = window_.SkinOf();
    // Lever style lights only the level's cell; progress style every cell up to it.
    const bool lever = window_.Options().DpiBarStyle;
    const auto drawBar = [&](const SpeedBarControls& bar, const host::BarState& state,
                             const QString& unit) {
        // For a disabled bar the tooltip is the hint. Otherwise it is the value plus the unit, so
        // 500 and " ms" give "500 ms". With no value the tooltip is empty.
        const QString tip = !state.enabled ? QString::fromStdString(state.hint)
                            : state.value  ? QString("%1%2").arg(*state.value).arg(unit)
                                           : QString();
        for (int i = 1; i <= host::kLevelCount; ++i) {
            SkinLabel* cell = bar.cells[static_cast<std::size_t>(i - 1)];
            SkinLabel* label = bar.labels[static_cast<std::size_t>(i - 1)];
            // At level 3, lever style lights cell 3 only, while progress style lights cells 1 to
            // 3. With no level, no cell is lit.
            const bool lit = state.level && (lever ? i == *state.level : i <= *state.level);
            if (cell) {
                skin.SetPicture(cell, lit ? "Bar1_E" : "Bar1_D");
                cell->setEnabled(state.enabled);
                cell->setToolTip(tip);
            }
            if (label) label->setEnabled(state.enabled);
        }
        // What the bar shows, for the keyboard and assistive technology.
        if (SkinLabel* first = bar.cells[0]) {
            // A bar with no level reports 0 to its first cell.
            first->setBarValue(
                state.level.value_or(0),
                state.value ? QString("%1%2").arg(*state.value).arg(unit) : QString());
        }
    };
    // Pointer speed has no unit, so its tooltip is the bare number.
    drawBar(page.spd, v.speed, {});
    drawBar(page.dbSpd, v.doubleClick, " ms");
    drawBar(page.scrSpd, v.scroll, " lines");

    const auto drawSwitch = [&](SkinLabel* picture, SkinLabel* label, QCheckBox* check,
                                const host::SwitchState& state) {
        // A switch has no value text, so its tooltip is only the hint when it is disabled.
        const QString tip = state.enabled ? QString() : QString::fromStdString(state.hint);
        if (picture) {
            skin.SetPicture(picture, state.on ? "CbS_E" : "CbS_D");
            picture->setEnabled(state.enabled);
            picture->setToolTip(tip);
        }
        if (label) {
            label->setEnabled(state.enabled);
            label->setToolTip(tip);
        }
        if (check) {
            check->setChecked(state.on);
            check->setEnabled(state.enabled);
        }
    };
    drawSwitch(page.isControlPicture, page.isControlLabel, page.isControlCheck, v.acceleration);
    drawSwitch(page.isScreenPicture, page.isScreenLabel, page.isScreenCheck, v.oneScreen);

    // The window's own double-clicks follow the desktop's time.
    if (const std::optional<int> ms = editor_.DoubleClickMs())
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(*ms);
}

}  // namespace tkmv
