// The program's icon in the desktop's tray (StatusNotifierItem through Qt where the desktop has
// one, the older system tray otherwise): it shows the mouse's profile and CPI level, and its menu
// switches them, opens the window, turns the notices and the background start on and off, and
// quits.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "image/transfer/device_session.h"

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;

namespace tkmv {

class TForm1;

class Tray : public QObject, public SessionObserver {
    Q_OBJECT
  public:
    struct Hooks {
        // Runs an action that talks to the mouse once the window is not talking to it.
        std::function<void(std::function<void()>)> whenIdle;
        // The window's settings on the desktop (desktop.toml).
        std::filesystem::path settings;
    };
    Tray(TForm1& form, Hooks hooks, QObject* parent = nullptr);
    ~Tray() override;

    // Shows the icon; false (and nothing shown) when the desktop has no tray.
    bool Show();
    QSystemTrayIcon* Icon() const { return icon_; }
    QMenu* Menu() const { return menu_; }
    // "Game Mode\nCPI 1600, level 2 of 4": what the icon's tooltip says.
    QString StateText() const;

    // Brings the tooltip, the icon's dot and the menu's marks up to date.
    void Refresh();

    // ---- SessionObserver ----
    void ImageChanged(const ImageChange&) override { RefreshSoon(); }
    void ReadShown() override { RefreshSoon(); }
    void NoMouse() override { RefreshSoon(); }
    void MouseRemoved() override { RefreshSoon(); }
    void CpiLevelChanged(std::uint8_t) override { RefreshSoon(); }
    void ProfileChanged(int) override { RefreshSoon(); }

  signals:
    void quitRequested();

  private:
    void RefreshSoon();
    void BuildMenu();
    void FillLevels();
    // The text of `key` in the window's language.
    QString Text(std::string_view key) const;
    void LanguageChanged();

    TForm1& form_;
    Hooks hooks_;
    ObserverRegistration registration_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* levels_ = nullptr;
    QActionGroup* profileGroup_ = nullptr;
    QAction* open_ = nullptr;
    QAction* profiles_[3] = {};
    QAction* notices_ = nullptr;
    QAction* background_ = nullptr;
    QAction* quit_ = nullptr;
    bool refreshQueued_ = false;
};

}  // namespace tkmv
