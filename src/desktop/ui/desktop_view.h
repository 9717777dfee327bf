// The program on the desktop in the window: the support page's Desktop button opens a dialog
// with the notices switch, the background start, the profiles that follow the application in
// front (application -> profile, what happens when no rule matches, "add the application in
// front") and a line that says whether following works on this desktop. Every change is saved
// at once through the core's DesktopEditor; a file that is not TOML is reported in the dialog and
// replaced only when the user agrees to it (its text is kept beside it as "<file>.broken").
#pragma once

#include <QDialog>
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_editor.h"
#include "skin/ui/page_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tkmv {

class SkinLabel;

// What the dialog needs of the program's desktop side (the shell's follower), given by the shell.
struct DesktopViewHooks {
    // The ids of the last application in front other than this program; empty: none known.
    std::function<std::vector<std::string>()> lastApplication;
    // Whether the application in front is followed: none when this window does not follow it,
    // an empty text when it does, otherwise why the desktop offers no way.
    std::optional<std::string> followingProblem;
    // desktop.toml and applications.toml; empty: the user's.
    std::filesystem::path settings;
    std::filesystem::path rules;
};

// The dialog itself ("dlgDesktop"). It shows what its editor read and changes through it.
class DesktopDialog : public QDialog {
    Q_OBJECT
  public:
    DesktopDialog(WindowServices& window, DesktopViewHooks hooks);

    desktop::DesktopEditor& Editor() { return editor_; }

    // Shows the files' state again (after an edit, or when the dialog comes to the front).
    void Redraw();
    // The rule id "add the application in front" would add (empty: none known).
    std::string FrontApplication() const;

  protected:
    bool event(QEvent* e) override;

  private:
    QString T(const char* key) const;
    QString ProfileName(int profile) const;
    void Build();
    void FillProfiles(QComboBox* box) const;
    // Runs an edit of the settings (`rulesFile` false) or of the rules; a broken file is
    // replaced only when the user agrees.
    void Edit(bool rulesFile,
              const std::function<desktop::ConfigEdit(desktop::BrokenFile)>& change);
    bool AgreeToReplace(const std::filesystem::path& file);
    void AddRule(const std::string& app);

    WindowServices& window_;
    DesktopViewHooks hooks_;
    desktop::DesktopEditor editor_;
    QCheckBox* notices_ = nullptr;
    QCheckBox* background_ = nullptr;
    QLabel* following_ = nullptr;
    QTableWidget* rules_ = nullptr;
    QLabel* noRules_ = nullptr;
    QPushButton* addFront_ = nullptr;
    QLineEdit* appId_ = nullptr;
    QComboBox* addProfile_ = nullptr;
    QPushButton* add_ = nullptr;
    QComboBox* noMatch_ = nullptr;
    QLabel* problems_ = nullptr;
    QLabel* status_ = nullptr;
    bool redrawing_ = false;
};

class DesktopView : public QObject, public PageView {
    Q_OBJECT
  public:
    // `desktopButton`: the support page's Desktop button, which opens the dialog.
    DesktopView(WindowServices& window, SkinLabel* desktopButton);

    // The shell's desktop side tells what it follows (before the dialog opens).
    void SetHooks(DesktopViewHooks hooks) { hooks_ = std::move(hooks); }
    const DesktopViewHooks& Hooks() const { return hooks_; }
    // Opens the dialog and returns when it is closed.
    void OpenDialog();

    void LanguageChanged() override;

  private:
    WindowServices& window_;
    SkinLabel* button_;
    DesktopViewHooks hooks_;
};

}  // namespace tkmv
