/*
 * Connects, for each of the kFireKeyCount fire keys, the advanced page's repeat, interval and hold
 * controls and the engineer operator tab's count, time and hold controls to one RapidFireEditor.
 * Each edit handler passes the input to the editor, writes back the text the editor returns, and
 * calls Finish, which redraws every view with editing_ set. Show writes the editor's definitions
 * into both sets of controls with showing_ set, so the handlers ignore what it causes. ImageShown
 * reloads the editor from the current profile only when the redraw did not come from an edit here.
 */
#include "fire/ui/rapid_fire_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "image/transfer/device_session.h"
#include "pages/page_editors.h"
#include "skin/ui/skin.h"

namespace tkmv {

namespace {

// An unchanged edit is left alone; otherwise its signals are blocked while the text is set, so
// writing back a corrected value runs none of its handlers.
void SetText(QLineEdit* edit, const QString& text) {
    if (!edit || edit->text() == text) return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

}  // namespace

RapidFireView::~RapidFireView() {
    // Only the editingFinished connections are stored, so only those are cut here.
    for (const QMetaObject::Connection& c : editConnections_) QObject::disconnect(c);
}

RapidFireView::RapidFireView(WindowServices& window, const Controls& controls)
    : window_(window), c_(controls), editor_(window.Editors().RapidFire()) {
    const AdvancedPageControls& a = c_.advancedPage;
    const EngineerOperatorTabControls& e = c_.operatorTab;
    for (int n = 1; n <= kFireKeyCount; ++n) {
        // `n` is the editor's 1-based key number; `i` indexes the 0-based control arrays.
        const std::size_t i = static_cast<std::size_t>(n - 1);
        if (QLineEdit* repeat = a.repeatEdits[i]) {
            // The validator lets through at most two digits, and also an empty text, which reaches
            // TypeRepeat as it is.
            repeat->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), repeat));
            QObject::connect(
                repeat, &QLineEdit::textEdited, repeat, [this, n, repeat](const QString& text) {
                    if (showing_) return;
                    SetText(repeat,
                            QString::fromStdString(editor_.TypeRepeat(n, text.toStdString())));
                    Finish();
                });
            editConnections_.push_back(QObject::connect(
                repeat, &QLineEdit::editingFinished, repeat, [this, n, repeat] {
                    if (showing_) return;
                    // Leaving the edit passes its whole text to LeaveRepeat and shows the text it
                    // returns.
                    SetText(repeat, QString::fromStdString(
                                        editor_.LeaveRepeat(n, repeat->text().toStdString())));
                    Finish();
                }));
        }
        if (QLineEdit* delay = a.delayTimeEdits[i]) {
            delay->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), delay));
            QObject::connect(
                delay, &QLineEdit::textEdited, delay, [this, n, delay](const QString& text) {
                    if (showing_) return;
                    SetText(delay,
                            QString::fromStdString(editor_.TypeInterval(n, text.toStdString())));
                    Finish();
                });
        }
        // The label and the picture of a key both toggle its hold; these clicks have no showing_
        // check, and the toggle runs between CoverPages(true) and CoverPages(false).
        for (SkinLabel* w : {a.fireContinueLabels[i], a.fireContinuePictures[i]}) {
            if (!w) continue;
            w->setCursor(Qt::PointingHandCursor);
            QObject::connect(w, &SkinLabel::clicked, w, [this, n] {
                window_.CoverPages(true);
                editor_.ToggleHold(n);
                window_.CoverPages(false);
                Finish();
            });
        }
        if (QComboBox* count = e.fireCounts[i]) {
            QObject::connect(count, &QComboBox::activated, count, [this, n](int item) {
                if (showing_) return;
                // The chosen item index goes to the editor unchanged.
                editor_.SetCountItem(n, item);
                Finish();
            });
        }
        if (QLineEdit* time = e.fireTimes[i]) {
            time->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), time));
            QObject::connect(
                time, &QLineEdit::textEdited, time, [this, n, time](const QString& text) {
                    if (showing_) return;
                    SetText(time, QString::fromStdString(
                                      editor_.TypeEngineerInterval(n, text.toStdString())));
                    Finish();
                });
        }
        if (QCheckBox* hold = e.fireContinues[i]) {
            QObject::connect(hold, &QCheckBox::clicked, hold, [this, n](bool on) {
                if (showing_) return;
                editor_.SetHold(n, on);
                Finish();
            });
        }
    }
}

void RapidFireView::ImageShown() {
    // During Finish's redraw editing_ is true, so the editor keeps its edited values instead of
    // reloading them from the profile.
    if (!editing_) editor_.Refresh(window_.CurrentProfile());
    Show();
}

void RapidFireView::ProfileShown(int profile) {
    // A profile change always reloads the editor before showing.
    editor_.Refresh(profile);
    Show();
}

void RapidFireView::EngineerShown() {
    Show();
}

void RapidFireView::Finish() {
    // editing_ is true only for the length of the redraw.
    editing_ = true;
    window_.RedrawViews();
    editing_ = false;
}

void RapidFireView::Show() {
    showing_ = true;
    const AdvancedPageControls& a = c_.advancedPage;
    const EngineerOperatorTabControls& e = c_.operatorTab;
    for (int n = 1; n <= kFireKeyCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const FireKeyDef& d = editor_.Defs()[i];
        const QString repeat = QString::number(d.repeat);
        const QString interval = QString::number(d.interval);
        // An edit being typed keeps its text while it says the shown number.
        if (a.repeatEdits[i] && !a.repeatEdits[i]->hasFocus()) SetText(a.repeatEdits[i], repeat);
        if (a.delayTimeEdits[i] && !a.delayTimeEdits[i]->hasFocus()) {
            SetText(a.delayTimeEdits[i], interval);
        }
        if (a.fireContinuePictures[i]) {
            // The hold picture shows "CbS_E" when hold is on and "CbS_D" when off.
            window_.SkinOf().SetPicture(a.fireContinuePictures[i], d.hold ? "CbS_E" : "CbS_D");
        }
        if (QComboBox* count = e.fireCounts[i]) {
            const QSignalBlocker block(count);
            count->setCurrentIndex(editor_.CountItem(n));
        }
        // The engineer time edit shows the same interval as the advanced delay edit, with the same
        // focus rule.
        if (e.fireTimes[i] && !e.fireTimes[i]->hasFocus()) SetText(e.fireTimes[i], interval);
        if (QCheckBox* hold = e.fireContinues[i]) {
            const QSignalBlocker block(hold);
            // The engineer checkbox follows EngineerHold(n), not the definition's hold flag.
            hold->setChecked(editor_.EngineerHold(n));
        }
    }
    showing_ = false;
}

}  // namespace tkmv
