/*
 * Shows and edits the desktop settings and the per-application profile rules in a modal dialog
 * opened from a skin button. DesktopDialog builds its widgets once in Build, and Redraw refills
 * them from its DesktopEditor. Every control's signal goes through Edit, which picks the settings
 * or rules file and asks before replacing a file that cannot be used. Edit then runs the editor's
 * change, shows the outcome in the status line and redraws. While Redraw sets values, the
 * redrawing_ flag stops the signals this fires from writing them back. DesktopView sets the
 * button's text in the current language and runs a new dialog on each click.
 */
#include "desktop/ui/desktop_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "skin/ui/modal_box.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

namespace {

// How many of the files' problems the dialog lists (the rest: `tkmvctl desktop app list`).
constexpr int kShownProblems = 5;

// The dialog's own widgets in the dark panel (PanelStyleSheet); the switches are pills that
// light up.
const QString kDesktopStyle = QStringLiteral(
    "#%1 QPushButton { padding: 5px 14px; }"
    "#%1 QLabel#lbl_DesktopTitle { font-size: 15px; font-weight: bold; }"
    "#%1 QLabel#lbl_DesktopRules, #%1 QLabel#lbl_DesktopNoMatch { color: #1EC8FF; }"
    "#%1 QLabel#lbl_DesktopProblems { color: #FFB648; }"
    "#%1 QLabel#lbl_DesktopFollowing, #%1 QLabel#lbl_DesktopStatus { color: #9AA3B0; }"
    "#%1 QCheckBox { color: #E6EAF0; spacing: 10px; }"
    "#%1 QCheckBox::indicator { width: 34px; height: 18px; border-radius: 9px;"
    " background: #2C333F; border: 1px solid #3A4250; }"
    "#%1 QCheckBox::indicator:checked { background: #1EC8FF; border-color: #1EC8FF; }"
    "#%1 QTableWidget QPushButton { background: #2C333F; color: #E6EAF0;"
    " padding: 2px 10px; margin: 3px 6px; }"
    "#%1 QTableWidget QComboBox { margin: 3px 4px; }"
    "#%1 QTableWidget QPushButton:hover { background: #3A4250; }"
    "#%1 QComboBox, #%1 QLineEdit { background: #14181F; color: #E6EAF0;"
    " border: 1px solid #2C333F; border-radius: 4px; padding: 3px 6px; }"
    "#%1 QComboBox QAbstractItemView { background: #14181F; color: #E6EAF0;"
    " selection-background-color: #1EC8FF; selection-color: #0B0E12; }"
    "#%1 QTableWidget { background: #14181F; color: #E6EAF0; border: 1px solid #2C333F;"
    " gridline-color: #2C333F; }"
    "#%1 QHeaderView::section { background: #1E232C; color: #9AA3B0; border: none;"
    " padding: 4px; }");

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Gives a control its name (and, where its meaning is not written on it, its tooltip).
void Name(QWidget* w, const QString& name, const QString& tip = QString()) {
    w->setAccessibleName(name);
    // An empty tip leaves any tooltip the widget already has.
    if (!tip.isEmpty()) w->setToolTip(tip);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog

DesktopDialog::DesktopDialog(WindowServices& window, DesktopViewHooks hooks)
    : QDialog(window.Window()),
      window_(window),
      hooks_(std::move(hooks)),
      editor_(hooks_.settings.empty() ? desktop::DesktopSettingsPath() : hooks_.settings,
              hooks_.rules.empty() ? desktop::AppRulesPath() : hooks_.rules) {
    setObjectName(QStringLiteral("dlgDesktop"));
    ApplyDialogTheme(this, window_.FontFamily());
    // Build must come first: Redraw fills the widgets Build makes.
    Build();
    Redraw();
}

QString DesktopDialog::T(const char* key) const {
    return window_.Text(key);
}

QString DesktopDialog::ProfileName(int profile) const {
    static constexpr const char* kKeys[] = {"Str251", "Str252", "Str253"};
    // Example: profile 2 gives "2 · " followed by the text of Str252. The profile must be 1..3 to
    // index kKeys.
    return QStringLiteral("%1 · %2").arg(profile).arg(T(kKeys[profile - 1]));
}

void DesktopDialog::FillProfiles(QComboBox* box) const {
    // Each item's data is its profile number, which AddRule reads back. Its index is that number
    // minus one, which Redraw relies on when it selects a rule's profile.
    for (int p = 1; p <= 3; ++p) box->addItem(ProfileName(p), p);
}

void DesktopDialog::Build() {
    setWindowTitle(T("DeskTitle"));
    QVBoxLayout* column = AddDialogPanel(this, QStringLiteral("Pnl_Desktop"), kDesktopStyle);
    QWidget* panel = column->parentWidget();
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);

    auto* title = new QLabel(T("DeskTitle"), panel);
    title->setObjectName(QStringLiteral("lbl_DesktopTitle"));
    column->addWidget(title);

    notices_ = new QCheckBox(T("DeskNotices"), panel);
    notices_->setObjectName(QStringLiteral("chk_DesktopNotices"));
    Name(notices_, T("DeskNotices"), T("DeskNoticesTip"));
    column->addWidget(notices_);
    connect(notices_, &QCheckBox::toggled, this, [this](bool on) {
        // Redraw's setChecked also fires toggled, and this check keeps that from writing the file
        // again.
        if (redrawing_) return;
        // false: this switch is stored in the settings file, not the rules file.
        Edit(false, [this, on](desktop::BrokenFile b) { return editor_.SetNotices(on, b); });
    });
    background_ = new QCheckBox(T("DeskBackground"), panel);
    background_->setObjectName(QStringLiteral("chk_DesktopBackground"));
    Name(background_, T("DeskBackground"), T("DeskBackgroundTip"));
    column->addWidget(background_);
    connect(background_, &QCheckBox::toggled, this, [this](bool on) {
        if (redrawing_) return;
        Edit(false,
             [this, on](desktop::BrokenFile b) { return editor_.SetBackgroundStart(on, b); });
    });

    column->addSpacing(6);
    auto* rulesTitle = new QLabel(T("DeskRules"), panel);
    rulesTitle->setObjectName(QStringLiteral("lbl_DesktopRules"));
    rulesTitle->setToolTip(T("DeskRulesTip"));
    column->addWidget(rulesTitle);
    following_ = new QLabel(panel);
    following_->setObjectName(QStringLiteral("lbl_DesktopFollowing"));
    following_->setWordWrap(true);
    // Plain text, because the text comes from the following report and not from the dialog's own
    // strings.
    following_->setTextFormat(Qt::PlainText);
    column->addWidget(following_);

    // Three columns: the application id, a profile box and a remove button.
    rules_ = new QTableWidget(0, 3, panel);
    rules_->setObjectName(QStringLiteral("tbl_DesktopRules"));
    rules_->setHorizontalHeaderLabels({T("DeskColApp"), T("DeskColProfile"), QString()});
    rules_->verticalHeader()->hide();
    rules_->verticalHeader()->setDefaultSectionSize(34);
    rules_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rules_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    rules_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    rules_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Cells are never edited in place. Changes go through the cell widgets Redraw puts in columns
    // 1 and 2.
    rules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rules_->setSelectionMode(QAbstractItemView::NoSelection);
    rules_->setMinimumSize(520, 150);
    Name(rules_, T("DeskRules"), T("DeskRulesTip"));
    column->addWidget(rules_);
    noRules_ = new QLabel(T("DeskNoRules"), panel);
    noRules_->setObjectName(QStringLiteral("lbl_DesktopNoRules"));
    column->addWidget(noRules_);

    addFront_ = new QPushButton(panel);
    addFront_->setObjectName(QStringLiteral("Btn_DesktopAddFront"));
    column->addWidget(addFront_, 0, Qt::AlignLeft);
    connect(addFront_, &QPushButton::clicked, this, [this] {
        // An empty id means no application is known. Redraw also disables the button then.
        const std::string app = FrontApplication();
        if (!app.empty()) AddRule(app);
    });

    auto* addRow = new QHBoxLayout();
    appId_ = new QLineEdit(panel);
    appId_->setObjectName(QStringLiteral("edt_DesktopAppId"));
    appId_->setMaxLength(static_cast<int>(desktop::kMaxAppIdLength));
    appId_->setPlaceholderText(T("DeskAppId"));
    Name(appId_, T("DeskAppId"), T("DeskAppIdTip"));
    addRow->addWidget(appId_, 1);
    addProfile_ = new QComboBox(panel);
    addProfile_->setObjectName(QStringLiteral("cmb_DesktopAddProfile"));
    FillProfiles(addProfile_);
    // CurrentProfile is clamped to 1..3 so the index is 0..2 even for an unknown profile.
    addProfile_->setCurrentIndex(std::clamp(window_.CurrentProfile(), 1, 3) - 1);
    Name(addProfile_, T("DeskColProfile"), T("DeskAddTip"));
    addRow->addWidget(addProfile_);
    add_ = new QPushButton(T("DeskAdd"), panel);
    add_->setObjectName(QStringLiteral("Btn_DesktopAdd"));
    Name(add_, T("DeskAdd"), T("DeskAddTip"));
    addRow->addWidget(add_);
    column->addLayout(addRow);
    const auto addTyped = [this] {
        const QString typed = appId_->text().trimmed();
        if (typed.isEmpty()) return;
        AddRule(typed.toStdString());
        // The field is cleared only after a successful save, so a refused id stays for correction.
        // Edit sets the "ok" property this reads.
        if (status_->property("ok").toBool()) appId_->clear();
    };
    connect(add_, &QPushButton::clicked, this, addTyped);
    connect(appId_, &QLineEdit::returnPressed, this, addTyped);
    connect(appId_, &QLineEdit::textChanged, this,
            [this](const QString& text) { add_->setEnabled(!text.trimmed().isEmpty()); });
    // Starts disabled because the field starts empty; textChanged keeps it in step afterwards.
    add_->setEnabled(false);

    auto* noMatchRow = new QHBoxLayout();
    auto* noMatchLabel = new QLabel(T("DeskNoMatch"), panel);
    noMatchLabel->setObjectName(QStringLiteral("lbl_DesktopNoMatch"));
    noMatchRow->addWidget(noMatchLabel);
    noMatch_ = new QComboBox(panel);
    noMatch_->setObjectName(QStringLiteral("cmb_DesktopNoMatch"));
    // Data 0 means keep the current profile, and 1..3 switch to that profile, so each item's index
    // equals its data.
    noMatch_->addItem(T("DeskKeep"), 0);
    for (int p = 1; p <= 3; ++p) noMatch_->addItem(T("DeskSwitchTo").arg(ProfileName(p)), p);
    Name(noMatch_, T("DeskNoMatch"), T("DeskNoMatchTip"));
    noMatchLabel->setBuddy(noMatch_);
    noMatchRow->addWidget(noMatch_, 1);
    column->addLayout(noMatchRow);
    connect(noMatch_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // index is -1 when the box has no current item.
        if (redrawing_ || index < 0) return;
        const int p = noMatch_->itemData(index).toInt();
        // true: the no-match choice is stored in the rules file.
        Edit(true, [this, p](desktop::BrokenFile b) {
            // 0 becomes nullopt: no switch when no rule matches.
            return editor_.SetNoMatch(p > 0 ? std::optional<int>(p) : std::nullopt, b);
        });
    });

    problems_ = new QLabel(panel);
    problems_->setObjectName(QStringLiteral("lbl_DesktopProblems"));
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    problems_->setMaximumWidth(560);
    column->addWidget(problems_);
    status_ = new QLabel(panel);
    status_->setObjectName(QStringLiteral("lbl_DesktopStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    status_->setMaximumWidth(560);
    column->addWidget(status_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(T("DeskClose"), panel);
    close->setObjectName(QStringLiteral("Btn_DesktopClose"));
    Name(close, T("DeskClose"));
    buttons->addWidget(close);
    column->addLayout(buttons);
    // Closing only accepts the dialog; every change was already saved by Edit.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

std::string DesktopDialog::FrontApplication() const {
    if (!hooks_.lastApplication) return {};
    // The hook's last application is turned into the id a rule would use; no hook gives an empty
    // id.
    return desktop::DesktopEditor::RuleIdOf(hooks_.lastApplication());
}

void DesktopDialog::Redraw() {
    redrawing_ = true;
    notices_->setChecked(editor_.NoticesOn());
    background_->setChecked(editor_.BackgroundStart());

    // Three states: no report at all, an empty problem (following works), or the reason following
    // is off.
    if (!hooks_.followingProblem) {
        following_->setText(T("DeskFollowUnknown"));
    } else if (hooks_.followingProblem->empty()) {
        following_->setText(T("DeskFollowOn"));
    } else {
        following_->setText(T("DeskFollowOff").arg(Q(*hooks_.followingProblem)));
    }

    const std::vector<desktop::AppRule>& rules = editor_.Rules();
    // Setting the rows and cell widgets again replaces the boxes and buttons of the previous
    // redraw, which is why their signals below queue the edit.
    rules_->setRowCount(static_cast<int>(rules.size()));
    for (int row = 0; row < static_cast<int>(rules.size()); ++row) {
        const desktop::AppRule& rule = rules[static_cast<std::size_t>(row)];
        const QString app = Q(rule.app);
        auto* item = new QTableWidgetItem(app);
        item->setFlags(Qt::ItemIsEnabled);
        rules_->setItem(row, 0, item);
        auto* profile = new QComboBox();
        profile->setObjectName(QStringLiteral("cmb_DesktopRuleProfile_%1").arg(row));
        FillProfiles(profile);
        // Profile p sits at index p - 1, as FillProfiles adds the profiles.
        profile->setCurrentIndex(rule.profile - 1);
        Name(profile, T("DeskProfileName").arg(app), T("DeskProfileName").arg(app));
        // The id is captured by value, so the handler does not depend on the row, which can change
        // on the next redraw.
        connect(profile, &QComboBox::currentIndexChanged, this, [this, app = rule.app](int index) {
            if (redrawing_ || index < 0) return;
            // Queued: the edit redraws the table, which deletes this box.
            QMetaObject::invokeMethod(
                this,
                [this, app, p = index + 1] {
                    // &app refers to the queued lambda's own copy, which lives until Edit returns.
                    Edit(true, [this, &app, p](desktop::BrokenFile b) {
                        return editor_.SetRule(app, p, b);
                    });
                },
                Qt::QueuedConnection);
        });
        rules_->setCellWidget(row, 1, profile);
        auto* remove = new QPushButton(T("DeskRemove"));
        remove->setObjectName(QStringLiteral("Btn_DesktopRuleRemove_%1").arg(row));
        Name(remove, T("DeskRemoveName").arg(app), T("DeskRemoveName").arg(app));
        connect(remove, &QPushButton::clicked, this, [this, app = rule.app] {
            // Queued for the same reason as the profile box: Edit's redraw deletes this button.
            QMetaObject::invokeMethod(
                this,
                [this, app] {
                    Edit(true, [this, app](desktop::BrokenFile b) {
                        return editor_.RemoveRule(app, b);
                    });
                },
                Qt::QueuedConnection);
        });
        rules_->setCellWidget(row, 2, remove);
    }
    // Exactly one of the table and the "no rules" label is visible.
    rules_->setVisible(!rules.empty());
    noRules_->setVisible(rules.empty());

    const std::optional<int> noMatch = editor_.NoMatch();
    // The index equals the no-match profile, 0 for "keep", matching the items added in Build.
    noMatch_->setCurrentIndex(noMatch ? *noMatch : 0);

    const std::string front = FrontApplication();
    if (front.empty()) {
        addFront_->setText(T("DeskAddFrontNone"));
        Name(addFront_, T("DeskAddFrontNone"), T("DeskAddFrontNoneTip"));
    } else {
        addFront_->setText(T("DeskAddFront").arg(Q(front)));
        Name(addFront_, T("DeskAddFront").arg(Q(front)), T("DeskAddFrontTip"));
    }
    // Disabled when no application is known, so the click handler never gets an empty id from
    // here.
    addFront_->setEnabled(!front.empty());

    QStringList problems;
    const std::vector<std::string> all = editor_.Problems();
    for (int i = 0; i < static_cast<int>(all.size()) && i < kShownProblems; ++i)
        problems << Q(all[static_cast<std::size_t>(i)]);
    // Example: eight problems show the first five lines followed by "…".
    if (static_cast<int>(all.size()) > kShownProblems) problems << QStringLiteral("…");
    // When either file cannot be used, the list gets the DeskBroken wording instead of
    // DeskProblems.
    const bool unusable = editor_.SettingsUnusable() || editor_.RulesUnusable();
    problems_->setText(problems.isEmpty() ? QString()
                       : unusable         ? T("DeskBroken").arg(problems.join(QLatin1Char('\n')))
                                          : T("DeskProblems").arg(problems.join(QLatin1Char('\n'))));
    problems_->setVisible(!problems.isEmpty());
    // The status line stays hidden until Edit has put text in it.
    status_->setVisible(!status_->text().isEmpty());
    // Cleared last, so signals fired anywhere in this redraw are ignored.
    redrawing_ = false;
}

bool DesktopDialog::event(QEvent* e) {
    // Back from another application: it is the one "add the application in front" adds, and
    // tkmvctl may have changed the files meanwhile.
    if (e->type() == QEvent::WindowActivate) {
        // Reload comes before Redraw so that changes made outside the dialog are shown.
        editor_.Reload();
        Redraw();
    }
    return QDialog::event(e);
}

void DesktopDialog::AddRule(const std::string& app) {
    // The profile chosen beside the application id (at first the profile the key page shows).
    const int profile = addProfile_->currentData().toInt();
    Edit(true, [this, &app, profile](desktop::BrokenFile b) {
        return editor_.SetRule(app, profile, b);
    });
}

void DesktopDialog::Edit(bool rulesFile,
                         const std::function<desktop::ConfigEdit(desktop::BrokenFile)>& change) {
    const std::filesystem::path& file = rulesFile ? editor_.RulesFile() : editor_.SettingsFile();
    // For a usable file, Refuse means that if the file no longer parses during the edit, it is
    // left untouched.
    desktop::BrokenFile broken = desktop::BrokenFile::Refuse;
    if (rulesFile ? editor_.RulesUnusable() : editor_.SettingsUnusable()) {
        // Declining still redraws, which puts back the control the user changed; an unchecked
        // switch, for example, returns to its saved state.
        if (!AgreeToReplace(file)) {
            Redraw();
            return;
        }
        broken = desktop::BrokenFile::KeepAside;
    }
    const desktop::ConfigEdit edit = change(broken);
    // Success names the saved file and failure gives the error. A note, such as where a broken
    // file was kept, goes on a second line.
    QString text = edit.ok() ? T("DeskSaved").arg(Q(file)) : T("DeskNotSaved").arg(Q(edit.error));
    if (!edit.note.empty()) text += QLatin1Char('\n') + Q(edit.note);
    status_->setText(text);
    // addTyped reads this property to decide whether to clear the typed id.
    status_->setProperty("ok", edit.ok());
    // Redraw also shows the status line now that it has text.
    Redraw();
}

bool DesktopDialog::AgreeToReplace(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".broken";
    auto* ask = new QDialog(window_.Window());
    ask->setObjectName(QStringLiteral("dlgDesktopReplace"));
    ask->setWindowTitle(T("DeskTitle"));
    ApplyDialogTheme(ask, window_.FontFamily());
    QVBoxLayout* column =
        AddDialogPanel(ask, QStringLiteral("Pnl_DesktopReplace"), kDesktopStyle);
    QWidget* panel = column->parentWidget();
    column->setContentsMargins(18, 14, 18, 14);
    auto* text = new QLabel(T("DeskReplaceAsk").arg(Q(file), Q(aside)), panel);
    text->setObjectName(QStringLiteral("lbl_DesktopReplace"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setMinimumWidth(380);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* replace = new QPushButton(T("DeskReplace"), panel);
    replace->setObjectName(QStringLiteral("Btn_DesktopReplace"));
    Name(replace, T("DeskReplace"));
    auto* cancel = new QPushButton(T("DeskCancel"), panel);
    cancel->setObjectName(QStringLiteral("Btn_DesktopReplaceCancel"));
    Name(cancel, T("DeskCancel"));
    // Cancel is the default button, so Enter does not replace the file.
    cancel->setDefault(true);
    buttons->addWidget(replace);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(replace, &QPushButton::clicked, ask, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, ask, &QDialog::reject);
    // The guard tells whether ask still exists after the modal run, so deleteLater is called only
    // on a live dialog.
    const QPointer<QDialog> guard(ask);
    const int result =
        window_.RunModal(ask, [&] { return RunDialog(ask, window_.Window(), window_.Layered()); });
    if (guard) ask->deleteLater();
    // Only the Replace button accepts; closing the box any other way counts as declining.
    return result == QDialog::Accepted;
}

// ---------------------------------------------------------------------------------------------
// The view

DesktopView::DesktopView(WindowServices& window, SkinLabel* desktopButton)
    : window_(window), button_(desktopButton) {
    // Without a button the view has nothing to open the dialog from, and LanguageChanged does
    // nothing.
    if (button_) connect(button_, &SkinLabel::clicked, this, [this] { OpenDialog(); });
    LanguageChanged();
}

void DesktopView::LanguageChanged() {
    if (!button_) return;
    button_->setText(window_.Text("DeskButton"));
    button_->setAccessibleName(window_.Text("DeskButtonName"));
    button_->setToolTip(window_.Text("DeskButtonName"));
}

void DesktopView::OpenDialog() {
    // Each click builds a new dialog from a copy of hooks_, so it starts from the files as they
    // are now.
    auto* dialog = new DesktopDialog(window_, hooks_);
    const QPointer<QDialog> guard(dialog);
    window_.RunModal(dialog,
                     [&] { return RunDialog(dialog, window_.Window(), window_.Layered()); });
    // Deleted later only if the modal run left it alive, as the guard reports.
    if (guard) dialog->deleteLater();
}

}  // namespace tkmv
