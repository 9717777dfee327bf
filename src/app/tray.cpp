/*
 * The tray icon, its context menu and its tooltip, kept in step with the form and the session.
 * Session callbacks only call RefreshSoon, which queues a single Refresh on the event loop however
 * many changes come first. Opening the menu and a language change refresh at once. Refresh
 * retranslates every entry, marks the current profile, rebuilds the level submenu and rereads the
 * desktop settings; the icon part runs only once Show has created the icon. Menu actions that talk
 * to the mouse are passed to whenIdle and refresh when they are done.
 */
#include "app/tray.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/main_window.h"
#include "desktop/desktop_settings.h"
#include "desktop/notice_text.h"
#include "settings/cpi_editor.h"

namespace tkmv {

namespace {

constexpr int kIconSize = 64;

}  // namespace

Tray::Tray(TForm1& form, Hooks hooks, QObject* parent)
    : QObject(parent), form_(form), hooks_(std::move(hooks)) {
    BuildMenu();
    registration_ = form_.Session().Observe(*this);
}

Tray::~Tray() {
    // The menu is created without a parent and the tray icon does not take ownership of it, so it
    // is deleted here.
    delete menu_;
}

QString Tray::Text(std::string_view key) const {
    return QString::fromStdString(form_.Langs().LanguageText(form_.LangIndex(), key));
}

void Tray::LanguageChanged() {
    open_->setText(Text("TrayOpen"));
    for (int p = 1; p <= 3; ++p) {
        static constexpr std::string_view kKeys[] = {"Str251", "Str252", "Str253"};
        profiles_[p - 1]->setText(Text(kKeys[p - 1]));
    }
    levels_->setTitle(Text("TrayLevels"));
    notices_->setText(Text("DeskNotices"));
    background_->setText(Text("DeskBackground"));
    quit_->setText(Text("TrayQuit"));
}

void Tray::BuildMenu() {
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    open_ = menu_->addAction(QString());
    open_->setObjectName(QStringLiteral("TrayOpen"));
    connect(open_, &QAction::triggered, this, [this] { form_.RestoreAndRaise(); });
    menu_->addSeparator();

    profileGroup_ = new QActionGroup(this);
    for (int p = 1; p <= 3; ++p) {
        QAction* a = menu_->addAction(QString());
        a->setObjectName(QStringLiteral("TrayProfile%1").arg(p));
        a->setCheckable(true);
        profileGroup_->addAction(a);
        profiles_[p - 1] = a;
        connect(a, &QAction::triggered, this, [this, p] {
            // The profile buttons' own switch, with its writes.
            hooks_.whenIdle([this, p] {
                if (p == 1) form_.Btn_Main_0Click();
                if (p == 2) form_.Btn_Switch_0Click();
                if (p == 3) form_.Btn_Fixed_0Click();
                Refresh();
            });
        });
    }
    levels_ = menu_->addMenu(QString());
    levels_->setObjectName(QStringLiteral("TrayLevels"));
    menu_->addSeparator();

    notices_ = menu_->addAction(QString());
    notices_->setObjectName(QStringLiteral("TrayNotices"));
    notices_->setCheckable(true);
    connect(notices_, &QAction::triggered, this, [this](bool on) {
        // The setting is written to desktop.toml, then Refresh reads it back so the check mark
        // shows what was stored.
        desktop::SetNotices(hooks_.settings, on);
        Refresh();
    });
    background_ = menu_->addAction(QString());
    background_->setObjectName(QStringLiteral("TrayBackground"));
    background_->setCheckable(true);
    connect(background_, &QAction::triggered, this, [this](bool on) {
        desktop::SetBackgroundStart(hooks_.settings, on);
        Refresh();
    });
    menu_->addSeparator();
    quit_ = menu_->addAction(QString());
    quit_->setObjectName(QStringLiteral("TrayQuit"));
    connect(quit_, &QAction::triggered, this, &Tray::quitRequested);
    // Refreshing just before the menu opens keeps its marks current even when no session change
    // arrived.
    connect(menu_, &QMenu::aboutToShow, this, [this] { Refresh(); });
    // The menu and the tooltip follow the window's language at once, open or not.
    connect(&form_, &TForm1::languageChanged, this, [this] { Refresh(); });
    LanguageChanged();
}

void Tray::FillLevels() {
    // The submenu is rebuilt from scratch on every refresh; without a mouse it stays empty and
    // disabled.
    levels_->clear();
    const bool mouse = !form_.NoDeviceMark();
    levels_->setEnabled(mouse);
    if (!mouse) return;
    const ConfigImage& image = form_.Image();
    const int count = CpiLevelCountOf(image.CPISteps());
    // CurrentCPI is zero-based and levels are one-based: a CurrentCPI of 1 checks level 2.
    const int current = image.CurrentCPI() + 1;
    auto* group = new QActionGroup(levels_);
    for (int level = 1; level <= count; ++level) {
        const int cpi = CpiValueOfIndex(image.CpiLevelIndex(level));
        QAction* a = levels_->addAction(
            cpi > 0 ? Text("TrayLevel").arg(QString::number(level), QString::number(cpi))
                    : Text("TrayLevelOnly").arg(level));
        a->setObjectName(QStringLiteral("TrayLevel%1").arg(level));
        a->setCheckable(true);
        a->setChecked(level == current);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, level] {
            hooks_.whenIdle([this, level] {
                form_.Editors().Cpi().SetCurrentLevel(level);
                form_.RedrawViews();
                Refresh();
            });
        });
    }
}

QString Tray::StateText() const {
    if (form_.NoDeviceMark()) return Text("Str852");
    const desktop::NoticeText text = desktop::FormNotice(
        desktop::NoticeCause::Profile, desktop::NoticeStateOf(form_.Image()),
        [this](std::string_view key) {
            // A missing key yields an empty string instead of a fallback text.
            return form_.Langs().FindText(form_.LangIndex(), key).value_or(std::string());
        });
    QString state = QString::fromStdString(text.summary);
    // The body goes on a second line only when there is one.
    if (!text.body.empty()) state += QLatin1Char('\n') + QString::fromStdString(text.body);
    return state;
}

void Tray::RefreshSoon() {
    // The flag folds a burst of session changes into one Refresh.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        Refresh();
    });
}

void Tray::Refresh() {
    const bool mouse = !form_.NoDeviceMark();
    const ConfigImage& image = form_.Image();
    // Retranslating here is how the form's languageChanged signal reaches the menu texts.
    LanguageChanged();
    for (int p = 1; p <= 3; ++p) {
        profiles_[p - 1]->setEnabled(mouse);
        profiles_[p - 1]->setChecked(mouse && image.Profile() + 1 == p);
    }
    FillLevels();
    const desktop::DesktopSettings settings =
        desktop::ReadDesktopSettings(hooks_.settings).settings;
    // Passing false for the window's visibility makes the mark tell whether notices show while the
    // window is hidden.
    notices_->setChecked(desktop::NoticesWanted(settings, false));
    background_->setChecked(settings.backgroundStart);
    // Before Show creates the icon, only the menu is brought up to date.
    if (!icon_) return;
    const QString title = form_.TitleText().isEmpty() ? QStringLiteral("tkmv745x")
                                                      : form_.TitleText();
    icon_->setToolTip(title + QLatin1Char('\n') + StateText());
    // The program's icon with a dot in the current level's colour.
    QPixmap picture = form_.windowIcon().pixmap(kIconSize, kIconSize);
    // Without a window icon, the dot is drawn on a transparent square.
    if (picture.isNull()) {
        picture = QPixmap(kIconSize, kIconSize);
        picture.fill(Qt::transparent);
    }
    if (mouse) {
        const int level = image.CurrentCPI() + 1;
        // A level outside 1..kCpiLevelCount gets a default Colour instead of an out-of-range
        // lookup.
        const Colour c = level >= 1 && level <= kCpiLevelCount ? image.CpiColour(level) : Colour{};
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(11, 14, 18), 3));
        painter.setBrush(QColor(c.r, c.g, c.b));
        // d = 64 * 3 / 8 = 24: the dot is drawn at (38, 38), 2 px from the bottom-right corner,
        // with a 3 px dark outline.
        const int d = kIconSize * 3 / 8;
        painter.drawEllipse(kIconSize - d - 2, kIconSize - d - 2, d, d);
    }
    icon_->setIcon(QIcon(picture));
}

bool Tray::Show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    if (!icon_) {
        icon_ = new QSystemTrayIcon(form_.windowIcon(), this);
        icon_->setObjectName(QStringLiteral("TrayIcon"));
        icon_->setContextMenu(menu_);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Only a click or a double click opens the window; the context menu is left to
                    // the icon.
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        form_.RestoreAndRaise();
                });
    }
    Refresh();
    icon_->show();
    return true;
}

}  // namespace tkmv
