// TForm1: the borderless, skinned main window. It builds its pages (through the skin's page
// builder), applies skin and language, shows the built-in defaults while no mouse is attached,
// drives the device link (poll, identity check, whole-image read, status listener) and handles
// navigation, profiles, the reset, save and load buttons and the language switch.
#pragma once

#include <QBitmap>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/window_controls.h"
#include "device/clock.h"
#include "device/device_link.h"
#include "device/hid_backend.h"
#include "device/prime_thread.h"
#include "image/image.h"
#include "image/transfer/device_session.h"
#include "image/transfer/image_transfer.h"
#include "pages/page_editors.h"
#include "settings/host/pointer_settings.h"
#include "skin/language.h"
#include "skin/org_options.h"
#include "skin/ui/choosers.h"
#include "skin/ui/page_view.h"

class QSystemTrayIcon;
class QFileDialog;

namespace tkmv {

class DesktopView;
class NoMouseNotice;
class Skin;
class TFormLoadingUI;

struct TForm1Options {
    // Running on the built-in virtual mouse: the title and a badge on the window say so.
    bool virtualMouse = false;
    // Draw the overlay and the dialogs as layers inside the window. Unset: decided by the
    // platform (layers on Wayland and the offscreen and minimal platforms).
    std::optional<bool> layered;
    // Start the status listener thread (TPrimeThread) at the end of start-up.
    bool startListener = true;
    // Start the 3500 ms device poll DevTimer.
    bool startPollTimer = true;
    // Create the tray icon when the system has a tray.
    bool trayIcon = true;
    // The desktop's pointer settings shown on the advanced page. Unset: the current desktop's.
    std::function<std::unique_ptr<host::PointerBackend>()> pointerSettings;
};

class TForm1 : public QWidget, public WindowServices {
    Q_OBJECT
  public:
    static constexpr int kDevTimerIntervalMs = 3500;
    // The first look for the mouse follows the first paint, or comes this long after start.
    static constexpr int kFirstLookAtLatestMs = 300;

    TForm1(HidBackend& backend, Clock& clock, TForm1Options options = {},
           QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- State read by the pages ----
    int LangIndex() const override { return langIndex_; }
    bool BusyReading() const { return session_->Link().BusyReading(); }
    const QString& MemType() const { return memType_; }
    QString DevMemType() const { return QString::fromStdString(session_->Link().DevMemType()); }
    // The light type of the connected mouse; none before a read.
    std::optional<LightType> LedType() const { return ledType_; }
    const OrgOptions& Options() const override { return org_; }
    const QString& ExeDir() const { return exeDir_; }
    const QString& TitleText() const { return titleText_; }
    int DefaultManuID() const { return session_->Link().Config().defaultManuId; }
    int DefaultProdID() const { return session_->Link().Config().defaultProdId; }
    // The no-device mark of the page logic: set by RefreshErrorAP, cleared by a read.
    bool NoDeviceMark() const { return noDevice_; }
    // The profile (1..3) whose key page is shown.
    int CurrentProfile() const override { return currentProfile_; }
    bool Layered() const override { return layered_; }
    bool VirtualMouse() const { return options_.virtualMouse; }
    // A device operation (poll, read, write sequence, reset...) is running.
    bool InDeviceOperation() const override { return opDepth_ > 0; }
    // Runs `operation` (a store, a restore) as the window's own buttons run theirs: input, the
    // poll and closing wait for it.
    void RunDeviceOperation(const std::function<void()>& operation) override;

    ConfigImage& Image() { return session_->Image(); }
    DeviceLink& Link() { return session_->Link(); }
    ImageTransfer& Transfer() { return session_->Transfer(); }
    DeviceSession& Session() override { return *session_; }
    PageEditors& Editors() override { return *editors_; }
    const MainWindowControls& Controls() const { return controls_; }
    // The views of the pages, in registration order.
    const std::vector<std::unique_ptr<PageView>>& Views() const { return views_; }
    tkmv::Skin& SkinOf() override { return *skin_; }
    const Languages& Langs() const override { return languages_; }
    QTimer& DevTimer() { return devTimer_; }
    TFormLoadingUI* LoadingUI() const { return loading_; }
    TPrimeThread* Listener() const { return prime_.get(); }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    // The notice over the pages while no mouse is connected (hidden otherwise).
    NoMouseNotice* Notice() const { return notice_; }
    // The "VIRTUAL MOUSE" badge (nullptr on a real mouse).
    QWidget* Badge() const { return badge_; }
    // The support page's Desktop dialog; the program's desktop side gives it its hooks.
    DesktopView* Desktop() const { return desktopView_; }

    // Every text shown with the message dialog (and the identity box) since start, in order.
    const QStringList& MessagesShown() const { return messages_; }
    // Skin errors reported so far (each once).
    const QStringList& SkinErrors() const { return skinErrors_; }
    // Whether the macro editor is in insert mode (the macro page shows its insert box then).
    std::function<bool()> macroInsertMode;

    // ---- Shell operations ----
    void RefreshFormMessagDialog(const QString& text);
    void ShowDisableAll();
    void HideDisableAll();
    void DisableMainButtonControl() { ShowDisableAll(); }
    void EnableMainButtonControl() { HideDisableAll(); }
    void ShowLoadingOverlay();
    void HideLoadingOverlay();
    void InitNoDevice();
    void RefreshErrorAP();
    void RefreshAPPage();
    // The hint handler: the hint (status tip) of the control under the pointer goes into the hint
    // label lbl_Content; leaving the control clears it.
    void ShowHint(const QString& hint);
    // Restores a minimised window and brings it to the front (a second start asks for it).
    void RestoreAndRaise();
    // While a command handed over by tkmvctl runs, its messages go to tkmvctl, which prints
    // them, and no message box waits for a click.
    void SetCallerTakesMessages(bool on) { callerTakesMessages_ = on; }

    // ---- Handlers ----
    void Btn_Main_0Click();
    void Btn_Switch_0Click();
    void Btn_Fixed_0Click();
    void Btn_Adv_0Click();
    void Btn_Breath_0Click();
    void Btn_Macro_0Click();
    void Btn_Update_0Click();
    void Btn_Engineer_0Click();
    void Btn_Confirm_0Click(int n);  // reset button 1..3
    void Btn_Save_0Click();
    void Btn_Load_0Click();
    void Btn_Lang_0Click(int n);  // language 1..3
    void Btn_Exit_0Click() { close(); }
    // The poll tick of DevTimer.
    void DevTimerTimer();

    // ---- WindowServices ----
    QWidget* Window() override { return this; }
    QString FontFamily() const override;
    bool EngineerShown() const override { return !controls_.shell.Page(7)->isHidden(); }
    QString Text(std::string_view key) override;
    void ShowMessageText(const QString& text) override { RefreshFormMessagDialog(text); }
    void CoverPages(bool covered) override { covered ? ShowDisableAll() : HideDisableAll(); }
    int RunModal(QWidget* dialog, const std::function<int()>& exec) override;
    FileChooser& Files() override;
    ColourChooser& Colours() override;
    void ShowKeyPage() override { SwitchProfile(currentProfile_); }
    void ReportSkinError(const QString& message) override;
    void RedrawViews() override;
    void ShowOnlyPage(int page) override;
    // Replaces the window's file dialogs (tests answer them with a ScriptedFileChooser).
    void SetFileChooser(std::unique_ptr<FileChooser> chooser) { files_ = std::move(chooser); }
    // Replaces the window's colour dialog (tests answer it with a ScriptedColourChooser).
    void SetColourChooser(std::unique_ptr<ColourChooser> chooser) { colours_ = std::move(chooser); }

    // ---- What the window shows of the session (see TForm1::Screen) ----
    // Processes pending window messages once (painting, animation; input waits).
    void ProcessMessages();
    void HideAllMenus();
    std::string LanguageText(std::string_view key);
    void ShowMessage(const std::string& text);
    // A message of the session or of an operation's result, in the current language.
    void ShowMessage(const UserMessage& message);
    std::string MessageTextOf(const UserMessage& message);
    void ShowIdentityRefusedBox(const std::string& text);
    void SetPollTimerEnabled(bool enabled);

    // ---- Views of the session's device events (the image is up to date when they run) ----
    void ClearDeviceViews();
    void ShowIdentityReadBack(std::uint8_t manufacturer, std::uint8_t product);

  signals:
    // The outermost device operation has ended.
    void deviceOperationFinished();
    // A modal dialog (message, identity box, file dialog) is about to run; tests and tools use it.
    void modalShown(QWidget* dialog);
    // The window took another language (its views have taken it).
    void languageChanged();

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    class DeviceOperation;
    friend class DeviceOperation;
    class Screen;
    class InputDeferral;
    friend class InputDeferral;

    template <typename T = QWidget>
    T* W(const QString& name) const {
        return findChild<T*>(name);
    }
    void FormCreate();
    void ConnectHandlers();
    void InstallDragging();
    void SizeToSkin();
    void ApplyWindowShape();
    void SetFamily(const QString& family, const QString& picture);
    void ResetNavigationPictures();
    bool NavigationGate(bool profileHandler);
    void SwitchProfile(int profile);
    void SwitchPage(int page);
    void ShowProfilePage(int profile);
    // The shown key page's profile becomes `profile`; the views follow.
    void NotifyProfileShown(int profile);
    void RegisterPageViews();
    void ShowMacroPageBoxes();
    void RefreshUI();
    void ReleaseFreeMemory();
    void PlaceBadge();
    // Shows the no-mouse notice (with its reason) while no mouse is connected after the first
    // look, hides it otherwise.
    void UpdateNoMouseNotice();
    void FlushSkinErrors();
    void OnListenerQueued();
    // The watch or the listener told of a device arriving or leaving: poll at once.
    void OnDeviceChange();
    void OnOperationEnd();
    QString LanguageQText(const char* key);
    std::optional<QString> AskFile(bool save);
    int WaitFrameCount();
    QPixmap WaitFrame(int i);

    TForm1Options options_;
    bool layered_ = false;
    Clock& clock_;
    std::unique_ptr<DeviceSession> session_;
    std::unique_ptr<Screen> screen_;
    ObserverRegistration screenRegistration_;
    std::unique_ptr<TPrimeThread> prime_;
    tkmv::Skin* skin_ = nullptr;
    TFormLoadingUI* loading_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer devTimer_;
    Languages languages_;
    OrgOptions org_;

    int langIndex_ = 1;
    QString memType_;
    std::optional<LightType> ledType_;
    QString exeDir_;
    QString titleText_;
    QString fontFamily_;
    bool webEnable_ = false;
    bool noDevice_ = true;
    bool engineerView_ = false;
    int currentProfile_ = 1;

    InputDeferral* deferral_ = nullptr;
    int opDepth_ = 0;
    int modalDepth_ = 0;
    bool pendingDrain_ = false;
    bool pendingDeviceChange_ = false;
    bool closeRequested_ = false;
    bool closing_ = false;
    bool callerTakesMessages_ = false;

    QBitmap shape_;
    QString shapeOf_;
    bool shapeApplied_ = false;

    bool dragging_ = false;
    QPoint dragOffset_;

    QStringList messages_;
    QStringList skinErrors_;
    QStringList pendingSkinErrors_;
    bool skinErrorFlushQueued_ = false;
    MainWindowControls controls_;
    // The editors outlive the views that bind them.
    std::unique_ptr<PageEditors> editors_;
    std::vector<std::unique_ptr<PageView>> views_;
    DesktopView* desktopView_ = nullptr;
    std::unique_ptr<FileChooser> files_;
    std::unique_ptr<ColourChooser> colours_;
    QWidget* badge_ = nullptr;
    NoMouseNotice* notice_ = nullptr;
    // The window has looked for the mouse at least once.
    bool looked_ = false;
    // The first look for the mouse runs once the window has painted.
    bool firstLookPending_ = false;
};

}  // namespace tkmv
