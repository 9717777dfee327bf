#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/loading_overlay.h"
#include "app/no_mouse_notice.h"
#include "app/single_instance.h"
#include "app/window_controls.h"
#include "device/message_text.h"
#include "engineer/ui/engineer_page_view.h"
#include "fire/ui/fire_page_view.h"
#include "fire/ui/gun_keys_view.h"
#include "fire/ui/rapid_fire_view.h"
#include "fire/ui/recoil_macro_view.h"
#include "desktop/ui/desktop_view.h"
#include "history/ui/history_view.h"
#include "image/profile_file.h"
#include "keys/code_text.h"
#include "keys/image_code_text.h"
#include "keys/ui/combo_view.h"
#include "keys/ui/key_page_view.h"
#include "macros/ui/macro_page_view.h"
#include "pages/profile_files.h"
#include "settings/profile_switch.h"
#include "settings/ui/cpi_view.h"
#include "settings/ui/light_page_view.h"
#include "settings/ui/pointer_view.h"
#include "settings/ui/rate_view.h"
#include "skin/ui/accessibility.h"
#include "skin/ui/badge.h"
#include "skin/ui/language_ui.h"
#include "skin/ui/modal_box.h"
#include "skin/ui/skin.h"
#include "skin/ui/skin_label.h"
#include "textprofile/text_profile.h"

namespace tkmv {

namespace {

constexpr int kPageCount = 7;

// The desktop's pointer settings: the options' backend (tests), or the current desktop's.
std::unique_ptr<host::PointerBackend> MakePointerSettings(const TForm1Options& options) {
    if (options.pointerSettings) return options.pointerSettings();
    return host::MakeDesktopBackend([](const char* name) { return std::getenv(name); });
}

const QStringList kNavigationFamilies = {"Main",  "Switch", "Fixed",    "Adv",  "Breath",
                                         "Macro", "Update", "Engineer", "Save", "Load"};

// Wayland takes a window's mask as its input region only: what is painted outside it still shows.
// There the see-through parts of the shape are made so by painting them fully transparent.
bool PlatformShapesByAlpha() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool PlatformNeedsLayers() {
    const QString platform = QGuiApplication::platformName();
    return platform.startsWith(QLatin1String("wayland")) ||
           platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

// Holds back the user's clicks, keys and wheel turns aimed at this window while a device operation
// runs (and no dialog of it is open), and hands them back in their order when it has ended. The
// event loop of the operation excludes input coming from the window system as well; this also
// covers input that reaches the window by other ways.
class TForm1::InputDeferral : public QObject {
  public:
    explicit InputDeferral(TForm1& form) : QObject(&form), form_(form) {}

    void Replay() {
        const auto events = std::move(held_);
        held_.clear();
        for (const auto& [target, event] : events) {
            if (target) {
                QCoreApplication::postEvent(target, event);
            } else {
                delete event;
            }
        }
    }
    ~InputDeferral() override {
        for (auto& held : held_) delete held.second;
    }
    int Held() const { return static_cast<int>(held_.size()); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
                break;
            default:
                return false;
        }
        if (form_.opDepth_ == 0 || form_.modalDepth_ > 0 || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != &form_) return false;
        held_.emplace_back(QPointer<QObject>(watched), e->clone());
        return true;
    }

  private:
    TForm1& form_;
    std::vector<std::pair<QPointer<QObject>, QEvent*>> held_;
};

// Marks a device operation for its lifetime. While one runs, ProcessMessages handles only paint
// and animation work; poll ticks are skipped, listener refreshes and a close request wait for its
// end.
class TForm1::DeviceOperation {
  public:
    explicit DeviceOperation(TForm1& form) : form_(form) {
        if (form_.opDepth_++ == 0 && form_.deferral_) qApp->installEventFilter(form_.deferral_);
    }
    ~DeviceOperation() {
        if (--form_.opDepth_ == 0) {
            if (form_.deferral_) qApp->removeEventFilter(form_.deferral_);
            form_.OnOperationEnd();
        }
    }
    DeviceOperation(const DeviceOperation&) = delete;
    DeviceOperation& operator=(const DeviceOperation&) = delete;

  private:
    TForm1& form_;
};

// What the window shows of the session: the overlay, the covers, the poll, the message box and
// the pages (the image is up to date when these run).
class TForm1::Screen : public SessionObserver {
  public:
    explicit Screen(TForm1& form) : form_(form) {}

    void ImageChanged(const ImageChange& change) override {
        if (change.area == ImageChange::Area::Whole) {
            form_.RefreshUI();
        } else if (change.area == ImageChange::Area::DeviceMacrosCleared) {
            const MacroPageControls& m = form_.controls_.macroPage;
            m.macroNameList->clear();
            m.macroList->clear();
            m.macroMemo->clear();
            m.wrScriptMemo->clear();
        }
    }
    void ReadShown() override {
        form_.ShowOnlyPage(1);
        form_.noDevice_ = false;
        form_.UpdateNoMouseNotice();
    }
    void NoMouse() override { form_.RefreshErrorAP(); }
    void MouseRemoved() override { form_.ClearDeviceViews(); }
    void IdentityRead(std::uint8_t manufacturer, std::uint8_t product) override {
        form_.ShowIdentityReadBack(manufacturer, product);
    }
    void CpiLevelChanged(std::uint8_t level) override {
        for (auto& view : form_.views_) view->CpiLevelChanged(level);
    }
    void ProfileChanged(int profile) override { form_.ShowProfilePage(profile); }

    // The overlay is shown when an operation begins (or its first report goes) and repainted
    // from every later step; only paint and animation work runs meanwhile.
    void Progress(ProgressStep step) override {
        switch (step.kind) {
            case ProgressStep::Kind::Begun:
            case ProgressStep::Kind::Report:
                if (form_.loading_ && form_.loading_->isVisible()) {
                    form_.ProcessMessages();
                } else {
                    form_.ShowLoadingOverlay();
                }
                break;
            case ProgressStep::Kind::Wait:
                form_.ProcessMessages();
                break;
            case ProgressStep::Kind::Settled:
                form_.HideLoadingOverlay();
                break;
        }
    }
    void Message(const UserMessage& message) override {
        if (!form_.callerTakesMessages_) form_.ShowMessage(message);
    }
    void MouseRefused(const UserMessage& message) override {
        if (!form_.callerTakesMessages_) form_.ShowIdentityRefusedBox(form_.MessageTextOf(message));
    }
    void OperationStarted() override { form_.HideAllMenus(); }
    void PagesCovered(bool covered) override {
        covered ? form_.ShowDisableAll() : form_.HideDisableAll();
    }
    void PollTimerChanged(bool enabled) override { form_.SetPollTimerEnabled(enabled); }

  private:
    TForm1& form_;
};

void TForm1::RunDeviceOperation(const std::function<void()>& operation) {
    DeviceOperation op(*this);
    operation();
}

TForm1::TForm1(HidBackend& backend, Clock& clock, TForm1Options options, QWidget* parent)
    : QWidget(parent), options_(options), clock_(clock) {
    layered_ = options_.layered.value_or(PlatformNeedsLayers());
    session_ = std::make_unique<DeviceSession>(backend, clock_);
    screen_ = std::make_unique<Screen>(*this);
    screenRegistration_ = session_->Observe(*screen_);
    deferral_ = new InputDeferral(*this);
    FormCreate();
}

TForm1::~TForm1() {
    if (DeviceWatch* watch = Link().Watch()) watch->SetObserver(nullptr);
    // The listener must end before the link it reads through goes away.
    if (prime_) prime_->Stop();
    prime_.reset();
    devTimer_.stop();
    Link().InvalidateHandles();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate() {
    setObjectName(QStringLiteral("Form1"));
    QString caption = QString::fromLatin1(kMainCaption);
    if (options_.virtualMouse) caption += QStringLiteral(" \u2014 virtual mouse");
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (PlatformShapesByAlpha()) setAttribute(Qt::WA_TranslucentBackground);

    controls_ = BuildMainWindowControls(this);
    skin_ = new tkmv::Skin(this);
    skin_->onError = [this](const QString& m) { ReportSkinError(m); };
    skin_->keyColourTransparent = testAttribute(Qt::WA_TranslucentBackground);

    // 1. The window is locked while it builds itself.
    ShowDisableAll();

    // 2. The tray icon takes the application icon (no menu).
    const QPixmap appIcon = skin_->Picture(QStringLiteral("AppIcon"));
    if (!appIcon.isNull()) setWindowIcon(QIcon(appIcon));
    if (options_.trayIcon && QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(windowIcon(), this);
        tray_->setObjectName(QStringLiteral("CoolTrayIcon1"));
        tray_->setToolTip(caption);
        connect(tray_, &QSystemTrayIcon::activated, this, [this] { RestoreAndRaise(); });
        tray_->show();
    }

    // 3. State.
    webEnable_ = false;
    Link().SetBusyReading(false);
    memType_.clear();
    Link().SetDevMemType("");
    ledType_.reset();

    // 4.-6. Skin background, window and page size, centred on the screen.
    skin_->LoadSkinBackground();
    SizeToSkin();
    if (const QScreen* s = screen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }

    // 7. Borderless, shaped by the skin's maroon pixels.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 0, 0));
    setPalette(pal);
    ApplyWindowShape();

    // 8.-10. Handles invalid (the link starts so), program folder, macro folder.
    exeDir_ = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    // 11. Pictures and the "[org]" options.
    ShowDisableAll();
    skin_->LoadSkinPictures();
    const OrgOptionsRead org = LoadOrgOptions();
    org_ = org.options;
    for (const SkinError& e : org.errors) ReportSkinError(QString::fromStdString(e.message));
    webEnable_ = org_.WebEnable;
    skin_->SetOrgOptions(org_);

    // 12.-13. Language 1 with its skin.
    languages_ = Languages::LoadBuiltIn();
    for (const SkinError& e : languages_.Problems())
        ReportSkinError(QString::fromStdString(e.message));
    langIndex_ = 1;
    languages_.SetLangIndex(langIndex_);
    skin_->ApplySkin(langIndex_);
    const LanguageApplied applied = ApplyLanguage(this, languages_, langIndex_);
    titleText_ = applied.TitleText;
    fontFamily_ = applied.FontFamily;
    for (QListWidget* list :
         {controls_.macroPage.pcMacroNameList, controls_.macroPage.macroNameList,
          controls_.macroPage.macroList, controls_.firePage.fireMacroNameList,
          controls_.firePage.fireMacroList}) {
        list->setUniformItemSizes(true);
        list->setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }")
                                .arg(skin_->Values().ListItemHeight));
    }

    // 14.-15. The built-in default image: IDs to search for and the storage kind.
    std::array<std::uint8_t, kDefaultHeaderSize> header{};
    const ImageFileStatus headerStatus = LoadDefaultHeader(header);
    if (!headerStatus.ok()) ReportSkinError(QString::fromStdString(headerStatus.message));
    DeviceLinkConfig config;
    config.FromDefaultImage(header);
    config.revManuId = org_.RevManuID;
    config.revProdId = org_.RevProID;
    memType_ = QString::fromStdString(config.memType);

    Transfer().Sources().defaultInputs = [this] {
        DefaultInputs in;
        in.light = ledType_.value_or(LightType::Rgb);
        in.memory = MemoryKindOf(Link());
        return in;
    };
    editors_ = std::make_unique<PageEditors>(
        *session_, [this](std::string_view key) { return languages_.LanguageText(key); }, org_);
    RegisterPageViews();
    SetSkinNameTexts([self = QPointer<TForm1>(this)](std::string_view key) {
        return self ? self->Text(key) : QString();
    });

    Link().Configure(config);
    // 16. The no-device state with the built-in defaults.
    RefreshErrorAP();
    // 17. The application title. It is shown where the desktop names the program (the tray);
    // it is not made Qt's display name, which X11 would append to the window caption that
    // identifies the window.
    if (tray_) tray_->setToolTip(titleText_);
    // 18. The search table (configured before step 16: the defaults shown depend on MemType).
    // 19. Page 1.
    ShowOnlyPage(1);
    // 20. Numeric edit boxes are right-aligned by their page builders.

    // Loading overlay, handlers, dragging; the virtual mouse badge.
    loading_ = new TFormLoadingUI(
        this, layered_, [this] { return WaitFrameCount(); },
        [this](int i) { return WaitFrame(i); });
    ConnectHandlers();
    ArrangeTabOrder(controls_.shell);
    InstallDragging();
    notice_ = new NoMouseNotice(this);
    if (options_.virtualMouse) {
        auto* badge = new QLabel(this);
        badge->setObjectName(QStringLiteral("lbl_VirtualMouse"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->show();
        badge_ = badge;
        StyleBadge(badge, Text("Str850"), Text("Str851"), skin_->Values(), FontFamily());
        PlaceBadge();
    }
    // The engineer page is plain widgets, not skin pictures: it takes the dark colours of the
    // dialogs (it would otherwise show the window's see-through maroon).
    QWidget* engineer = controls_.shell.Page(7);
    ApplyDialogTheme(engineer, QString());
    engineer->setAutoFillBackground(true);

    // 21. The language handler uncovers page 1; the other covers stay until the first read.
    Btn_Lang_0Click(langIndex_);

    // Devices arriving and leaving, as the system announces them or the listener finds its
    // mouse gone, run the poll at once; the timer stays as the fallback.
    const auto deviceChanged = [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnDeviceChange(); }, Qt::QueuedConnection);
    };

    // 22. The status listener.
    if (options_.startListener) {
        prime_ = std::make_unique<TPrimeThread>(Link(), clock_, [this] {
            QMetaObject::invokeMethod(
                this, [this] { OnListenerQueued(); }, Qt::QueuedConnection);
        });
        if (options_.startPollTimer) prime_->SetGoneObserver(deviceChanged);
        prime_->Start();
    }

    // The poll. The first search runs right after the window's first paint, not at the first
    // tick: a mouse that is plugged in is shown at once.
    devTimer_.setObjectName(QStringLiteral("DevTimer"));
    devTimer_.setInterval(kDevTimerIntervalMs);
    connect(&devTimer_, &QTimer::timeout, this, &TForm1::DevTimerTimer);
    if (options_.startPollTimer) {
        devTimer_.start();
        if (DeviceWatch* watch = Link().Watch()) watch->SetObserver(deviceChanged);
        firstLookPending_ = true;
        // A window that starts hidden (or is never painted) looks a moment later all the same.
        QTimer::singleShot(kFirstLookAtLatestMs, this, [this] {
            if (!firstLookPending_) return;
            firstLookPending_ = false;
            DevTimerTimer();
        });
    }

    // 23.
    update();
}

namespace {

QString WaitFrameName(int i) {
    return QStringLiteral("WaitGif_%1").arg(i, 2, 10, QLatin1Char('0'));
}

}  // namespace

int TForm1::WaitFrameCount() {
    int count = 0;
    while (count < 100 && FindResource(WaitFrameName(count).toStdString())) ++count;
    if (count == 0) ReportSkinError(QStringLiteral("Missing picture: WaitGif_00"));
    return count;
}

QPixmap TForm1::WaitFrame(int i) {
    return skin_->PictureUncached(WaitFrameName(i));
}

void TForm1::SizeToSkin() {
    const int w = skin_->Values().SkinFormWidth > 0 ? skin_->Values().SkinFormWidth : 1030;
    const int h = skin_->Values().SkinFormHeight > 0 ? skin_->Values().SkinFormHeight : 662;
    setFixedSize(w, h);
    for (int k = 1; k <= 6; ++k) {
        controls_.shell.Page(k)->setGeometry(0, 0, w, h);
    }
    controls_.shell.Page(7)->setGeometry(0, 0, kEngineerPageWidth, kEngineerPageHeight);
}

void TForm1::ApplyWindowShape() {
    // The shape is worked out once per skin background and kept (a small bitmap).
    const QString background = skin_->BackgroundName();
    if (shapeOf_ != background) {
        const QPixmap bg = skin_->Picture(background);
        shape_ = bg.isNull() ? QBitmap() : KeyColourShape(bg.toImage());
        shapeOf_ = background;
        shapeApplied_ = false;
    }
    if (shapeApplied_) return;
    if (shape_.isNull()) {
        clearMask();
    } else {
        setMask(shape_);
    }
    shapeApplied_ = true;
}

void TForm1::paintEvent(QPaintEvent*) {
    if (firstLookPending_) {
        firstLookPending_ = false;
        QTimer::singleShot(0, this, [this] { DevTimerTimer(); });
    }
    // Under the pages: the see-through key colour, cut away by the window shape.
    if (testAttribute(Qt::WA_TranslucentBackground)) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 0, 0));
}

void TForm1::ConnectHandlers() {
    const EngineerPageControls& e = controls_.engineerPage;
    auto connectFamily = [this](NavFamily family, QPushButton* engineerCopy, auto handler) {
        for (int n = 1; n <= 5; ++n) {
            if (SkinLabel* label = controls_.shell.Nav(family, n).button) {
                connect(label, &SkinLabel::clicked, this, handler);
            }
        }
        if (engineerCopy) connect(engineerCopy, &QAbstractButton::clicked, this, handler);
    };
    connectFamily(NavFamily::Main, e.mainButton, [this] { Btn_Main_0Click(); });
    connectFamily(NavFamily::Switch, e.switchButton, [this] { Btn_Switch_0Click(); });
    connectFamily(NavFamily::Fixed, e.fixedButton, [this] { Btn_Fixed_0Click(); });
    connectFamily(NavFamily::Adv, e.advButton, [this] { Btn_Adv_0Click(); });
    connectFamily(NavFamily::Breath, e.breathButton, [this] { Btn_Breath_0Click(); });
    connectFamily(NavFamily::Macro, e.macroButton, [this] { Btn_Macro_0Click(); });
    connectFamily(NavFamily::Update, e.updateButton, [this] { Btn_Update_0Click(); });
    connectFamily(NavFamily::Engineer, e.engineerButton, [this] { Btn_Engineer_0Click(); });
    connectFamily(NavFamily::Save, e.saveButton, [this] { Btn_Save_0Click(); });
    connectFamily(NavFamily::Load, e.loadButton, [this] { Btn_Load_0Click(); });
    connectFamily(NavFamily::Confirm1, nullptr, [this] { Btn_Confirm_0Click(1); });
    connectFamily(NavFamily::Confirm2, nullptr, [this] { Btn_Confirm_0Click(2); });
    connectFamily(NavFamily::Confirm3, nullptr, [this] { Btn_Confirm_0Click(3); });
    connectFamily(NavFamily::Exit1, nullptr, [this] { Btn_Exit_0Click(); });
    connectFamily(NavFamily::Exit2, nullptr, [this] { Btn_Exit_0Click(); });
    connectFamily(NavFamily::Lang1, nullptr, [this] { Btn_Lang_0Click(1); });
    connectFamily(NavFamily::Lang2, nullptr, [this] { Btn_Lang_0Click(2); });
    connectFamily(NavFamily::Lang3, nullptr, [this] { Btn_Lang_0Click(3); });
}

// Dragging the borderless window by its page backgrounds (Img_BaseMouseDown).
void TForm1::InstallDragging() {
    const EngineerPageControls& e = controls_.engineerPage;
    std::vector<QWidget*> handles(controls_.shell.backgrounds.begin(),
                                  controls_.shell.backgrounds.end());
    for (QWidget* w :
         {static_cast<QWidget*>(e.logo), static_cast<QWidget*>(controls_.shell.Page(7)),
          static_cast<QWidget*>(e.parameterTabs), e.gunTab.sheet, e.advancedTab.sheet,
          e.operatorTab.sheet}) {
        handles.push_back(w);
    }
    for (QWidget* w : handles) {
        if (w) w->installEventFilter(this);
    }
    for (QObject* o : controls_.shell.Page(6)->children()) {
        if (o->isWidgetType() && o != controls_.shell.backgrounds[5]) o->installEventFilter(this);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (!watched->isWidgetType()) return QWidget::eventFilter(watched, e);
    if (watched != controls_.shell.backgrounds[5] &&
        static_cast<QWidget*>(watched)->parentWidget() == controls_.shell.Page(6)) {
        // A part of the recoil page (not a handle to drag the window by).
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
            FirePageView::MaskPage(controls_.shell.Page(6), controls_.shell.backgrounds[5]);
        return QWidget::eventFilter(watched, e);
    }
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) break;
            HideAllMenus();
            QWindow* handle = windowHandle();
            if (handle && handle->startSystemMove()) return false;
            dragging_ = true;
            dragOffset_ = me->globalPosition().toPoint() - frameGeometry().topLeft();
            break;
        }
        case QEvent::MouseMove:
            if (dragging_)
                move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragOffset_);
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Covers, overlay, messages

void TForm1::ShowDisableAll() {
    for (SkinLabel* c : controls_.shell.covers) {
        c->show();
        c->raise();
    }
}

void TForm1::HideDisableAll() {
    for (SkinLabel* c : controls_.shell.covers) c->hide();
}

void TForm1::ShowLoadingOverlay() {
    if (loading_) loading_->ShowCentred();
    ProcessMessages();
}

void TForm1::HideLoadingOverlay() {
    if (loading_) loading_->HideOverlay();
    ProcessMessages();
}

void TForm1::ProcessMessages() {
    // Called while the mouse is being talked to: only paint, animation and other non-input work
    // runs; clicks and keys wait in the queue until the operation has ended, so no second device
    // operation can start between the reports of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TForm1::FontFamily() const {
    return fontFamily_;
}

int TForm1::RunModal(QWidget* dialog, const std::function<int()>& exec) {
    ++modalDepth_;
    emit modalShown(dialog);
    const int result = exec();
    --modalDepth_;
    return result;
}

void TForm1::RefreshFormMessagDialog(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    messages_ << shown;
    if (closing_) return;
    MessageBox box(this, layered_, shown, FontFamily());
    box.OkButton()->setText(Text("Str511"));
    RunModal(&box, [&box] {
        box.Exec();
        return 0;
    });
}

void TForm1::ShowMessage(const std::string& text) {
    RefreshFormMessagDialog(QString::fromStdString(text));
}

void TForm1::ShowMessage(const UserMessage& message) {
    if (!message.Empty()) ShowMessage(MessageTextOf(message));
}

std::string TForm1::MessageTextOf(const UserMessage& message) {
    return MessageText(message, [this](std::string_view key) { return LanguageText(key); });
}

void TForm1::ShowIdentityRefusedBox(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    messages_ << shown;
    if (closing_) return;
    MessageBox box(this, layered_, shown, FontFamily(), QStringLiteral("IdentityErrorBox"));
    box.OkButton()->setText(Text("Str511"));
    RunModal(&box, [&box] {
        box.Exec();
        return 0;
    });
}

void TForm1::ReportSkinError(const QString& message) {
    if (skinErrors_.contains(message)) return;
    skinErrors_ << message;
    pendingSkinErrors_ << message;
    if (skinErrorFlushQueued_) return;
    skinErrorFlushQueued_ = true;
    // Shown once the current work (start-up, a language switch) has finished.
    QTimer::singleShot(0, this, [this] { FlushSkinErrors(); });
}

void TForm1::FlushSkinErrors() {
    if (opDepth_ > 0 || modalDepth_ > 0) {
        QTimer::singleShot(200, this, [this] { FlushSkinErrors(); });
        return;
    }
    skinErrorFlushQueued_ = false;
    if (pendingSkinErrors_.isEmpty()) return;
    QString text = LanguageQText("SkinIncomplete") + QStringLiteral("\n\n");
    const int shown = std::min<int>(pendingSkinErrors_.size(), 8);
    for (int i = 0; i < shown; ++i) text += pendingSkinErrors_[i] + QLatin1Char('\n');
    if (pendingSkinErrors_.size() > shown) {
        text += LanguageQText("SkinMore").arg(pendingSkinErrors_.size() - shown);
    }
    pendingSkinErrors_.clear();
    RefreshFormMessagDialog(text.trimmed());
}

QString TForm1::LanguageQText(const char* key) {
    return QString::fromStdString(languages_.LanguageText(key));
}

std::string TForm1::LanguageText(std::string_view key) {
    return languages_.LanguageText(key);
}

// ---------------------------------------------------------------------------------------------
// No-device state

void TForm1::InitNoDevice() {
    const ImageFileStatus status = session_->ShowDefaults();
    if (!status.ok()) ReportSkinError(QString::fromStdString(status.message));
}

void TForm1::RefreshErrorAP() {
    InitNoDevice();
    noDevice_ = true;
    UpdateNoMouseNotice();
    controls_.shell.pageStates[0]->setChecked(true);
    SizeToSkin();
    ApplyWindowShape();
    ShowOnlyPage(1);
    currentProfile_ = 1;
    for (auto& view : views_) view->ProfileShown(1);
    SetFamily("Main", "SetS_03");
    for (const char* f : {"Switch", "Fixed", "Adv", "Breath", "Macro", "Update", "Engineer"}) {
        SetFamily(QLatin1String(f), "SetS_01");
    }
}

void TForm1::ClearDeviceViews() {
    controls_.macroPage.macroNameList->clear();
    controls_.functionMenus.nameList->clear();
    controls_.macroPage.macroList->clear();
    ledType_.reset();
}

void TForm1::ShowIdentityReadBack(std::uint8_t manufacturer, std::uint8_t product) {
    const EngineerOperatorTabControls& op = controls_.engineerPage.operatorTab;
    op.vendorIdRead->setText(QString::number(manufacturer));
    op.productIdRead->setText(QString::number(product));
}

// ---------------------------------------------------------------------------------------------
// Device link

void TForm1::DevTimerTimer() {
    // A tick that arrives while the mouse is being talked to (by the window or by a page view's
    // edit), or while a dialog is open, waits for the next one.
    if (opDepth_ > 0 || modalDepth_ > 0 || closing_ || Link().InTransfer()) return;
    {
        DeviceOperation op(*this);
        Link().DevTimerTimer();
    }
    looked_ = true;
    UpdateNoMouseNotice();
}

void TForm1::UpdateNoMouseNotice() {
    if (!notice_) return;
    const MouseAbsence why =
        looked_ && noDevice_ && !closing_ ? Link().WhyNoMouse() : MouseAbsence::Other;
    if (why == MouseAbsence::Other) {
        notice_->hide();
        return;
    }
    const bool access = why == MouseAbsence::NoAccess;
    notice_->SetTexts(Text(access ? "Str854" : "Str852"), Text(access ? "Str855" : "Str853"));
    const SkinValues& v = skin_->Values();
    notice_->SetLook({v.MenuFont, v.MenuBack, v.CpiSelected, FontFamily()});
    notice_->PlaceOverKeys(controls_.keyPage.keys, controls_.keyPage.comboOptions);
    notice_->show();
    notice_->raise();
    if (badge_) badge_->raise();
    if (loading_ && loading_->isVisible()) loading_->raise();
}

void TForm1::SetPollTimerEnabled(bool enabled) {
    if (enabled && !closing_ && options_.startPollTimer) {
        if (!devTimer_.isActive()) devTimer_.start();
    } else {
        devTimer_.stop();
    }
}

void TForm1::OnDeviceChange() {
    if (closing_) return;
    if (opDepth_ > 0 || modalDepth_ > 0 || Link().InTransfer()) {
        pendingDeviceChange_ = true;
        return;
    }
    // The changes themselves are not needed: the poll counts the interfaces.
    if (DeviceWatch* watch = Link().Watch()) watch->TakeChanges();
    // While the poll is switched off (the identity box is open) its next tick looks.
    if (devTimer_.isActive()) DevTimerTimer();
}

void TForm1::OnListenerQueued() {
    if (!prime_ || closing_) return;
    if (opDepth_ > 0 || modalDepth_ > 0) {
        pendingDrain_ = true;
        return;
    }
    DeviceOperation op(*this);
    prime_->DrainRefreshes();
}

void TForm1::OnOperationEnd() {
    if (deferral_) deferral_->Replay();
    emit deviceOperationFinished();
    if (pendingDrain_) {
        pendingDrain_ = false;
        QMetaObject::invokeMethod(
            this, [this] { OnListenerQueued(); }, Qt::QueuedConnection);
    }
    if (pendingDeviceChange_) {
        pendingDeviceChange_ = false;
        QMetaObject::invokeMethod(
            this, [this] { OnDeviceChange(); }, Qt::QueuedConnection);
    }
    if (closeRequested_) {
        closeRequested_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// The shell's part of decoding the image into the window (RefreshUI); the pages add theirs with
// AddImageView.
void TForm1::RefreshUI() {
    ledType_ = LightTypeFromLedMode(Image().LEDMode());
    for (auto& view : views_) view->ImageShown();
    // The page of the image's profile; another value keeps the shown page (its labels were
    // redrawn with the image).
    const int profile = Image().Profile();
    if (profile <= 2) ShowProfilePage(profile + 1);
}

// The key page of profile p without writing to the mouse (a read, or the mouse's own profile
// button).
void TForm1::ShowProfilePage(int profile) {
    skin_->SetPicture(controls_.keyPage.pagePicture, QStringLiteral("L%1_Back1").arg(langIndex_));
    // The key page is the page shown: only its profile's button looks selected (a read after a
    // report-rate change or a restore may come while another page was open).
    ResetNavigationPictures();
    SetFamily(profile == 1 ? "Main" : profile == 2 ? "Switch" : "Fixed", "SetS_03");
    controls_.shell.pageStates[profile - 1]->setChecked(true);
    ShowOnlyPage(1);
    NotifyProfileShown(profile);
}

void TForm1::NotifyProfileShown(int profile) {
    currentProfile_ = profile;
    for (auto& view : views_) view->ProfileShown(profile);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TForm1::SetFamily(const QString& family, const QString& picture) {
    skin_->SetFamilyPicture(QStringLiteral("Img_%1_").arg(family), picture);
}

void TForm1::ResetNavigationPictures() {
    skin_->ButtonTypeB_1IconInit();
}

void TForm1::ShowOnlyPage(int page) {
    // The recoil page lies on the key page's content: the navigation, the title strip and the
    // close button of the key page stay in sight and in use around it.
    for (int k = 1; k <= kPageCount; ++k)
        controls_.shell.Page(k)->setVisible(k == page || (page == 6 && k == 1));
    if (page == 6) {
        controls_.shell.Page(6)->raise();
        FirePageView::MaskPage(controls_.shell.Page(6), controls_.shell.backgrounds[5]);
    }
    // The window takes the size of the page at once, whoever shows it (a read after the factory
    // restore leaves the engineer page for the key page).
    if (page == 7) {
        clearMask();
        shapeApplied_ = false;
        setFixedSize(kEngineerPageWidth, kEngineerPageHeight);
        // The wider page moves the window back onto its screen where it would reach past it.
        if (const QScreen* shownOn = screen()) {
            const QRect room = shownOn->availableGeometry();
            const QRect frame = frameGeometry();
            move(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())),
                 std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
        }
    } else {
        SizeToSkin();
        ApplyWindowShape();
    }
    // Only the shown page holds its page picture (page shows and hides do this as well while the
    // window is on screen).
    skin_->SyncPagePictures();
    PlaceBadge();
    if (loading_ && loading_->isVisible()) loading_->raise();
}

void TForm1::PlaceBadge() {
    QWidget* badge = badge_;
    if (!badge) return;
    // Top centre between the logo and the language buttons; on the engineer page, whose top row
    // is full of buttons, beside the hint line at the bottom right.
    if (!controls_.shell.Page(7)->isHidden()) {
        badge->move(kEngineerPageWidth - badge->width() - 12,
                    kEngineerPageHeight - badge->height() - 8);
    } else {
        const int w = skin_->Values().SkinFormWidth > 0 ? skin_->Values().SkinFormWidth : width();
        badge->move((w - badge->width()) / 2, 6);
    }
    badge->raise();
}

void TForm1::HideAllMenus() {
    for (auto& view : views_) view->CloseMenus();
}

bool TForm1::NavigationGate(bool profileHandler) {
    if (!Link().HandlesOpen()) {
        RefreshFormMessagDialog(LanguageQText("Str022"));
        return false;
    }
    if (noDevice_) return false;
    if (profileHandler && Link().BusyReading()) return false;
    return true;
}

void TForm1::SwitchProfile(int profile) {
    if (!NavigationGate(true)) return;
    DeviceOperation op(*this);
    // 1.
    DisableMainButtonControl();
    HideAllMenus();
    ResetNavigationPictures();
    // 2.
    const EngineerOperatorTabControls& tab = controls_.engineerPage.operatorTab;
    controls_.shell.pageStates[profile - 1]->setChecked(true);
    tab.profile->setCurrentIndex(profile - 1);
    // 4. The user section bytes, one working-copy write each, with the light page's choices (the
    // image's where a list has no position).
    ProfileSwitchChoices choices = ProfileSwitchChoicesOf(Image(), org_.GunDisplayEnable);
    if (tab.btnEft->currentIndex() >= 0 && tab.btnEft->currentIndex() < 2)
        choices.buttonEffect = tab.btnEft->currentIndex();
    if (tab.profileColor->currentIndex() >= 0)
        choices.profileColour = tab.profileColor->currentIndex();
    ProfileEditor(Transfer()).Switch(profile, choices);
    // 5.
    ShowOnlyPage(1);
    SizeToSkin();
    ApplyWindowShape();
    // 6.
    NotifyProfileShown(profile);
    // 7.
    SetFamily(profile == 1 ? "Main" : profile == 2 ? "Switch" : "Fixed", "SetS_03");
    skin_->SetPicture(controls_.keyPage.pagePicture, QStringLiteral("L%1_Back1").arg(langIndex_));
    // 8.
    EnableMainButtonControl();
}

void TForm1::Btn_Main_0Click() {
    SwitchProfile(1);
}
void TForm1::Btn_Switch_0Click() {
    SwitchProfile(2);
}
void TForm1::Btn_Fixed_0Click() {
    SwitchProfile(3);
}

void TForm1::ShowMacroPageBoxes() {
    const bool insert = macroInsertMode && macroInsertMode();
    const MacroPageControls& m = controls_.macroPage;
    m.insertBox->setVisible(insert);
    m.insertBasePicture->setVisible(insert);
    m.delayBox->setVisible(!insert);
}

// Pages 2..5 (advanced, light, macro, support).
void TForm1::SwitchPage(int page) {
    if (!NavigationGate(false)) return;
    static const char* const kFamily[] = {"", "", "Adv", "Breath", "Macro", "Update"};
    // 1.
    DisableMainButtonControl();
    HideAllMenus();
    ResetNavigationPictures();
    // 2.
    controls_.shell.pageStates[page + 1]->setChecked(true);
    ShowOnlyPage(page);
    SizeToSkin();
    ApplyWindowShape();
    // 3.-4.
    if (page == 4) ShowMacroPageBoxes();
    if (page == 5) {
        controls_.supportPage.loadBinLabel->clear();
        for (auto& view : views_) view->SupportShown();
    }
    // 5.
    SetFamily(QLatin1String(kFamily[page]), "SetS_03");
    SkinLabel* pagePictures[] = {nullptr, nullptr, controls_.advancedPage.pagePicture,
                                 controls_.lightPage.pagePicture, controls_.macroPage.pagePicture};
    if (page <= 4) {
        skin_->SetPicture(pagePictures[page],
                          QStringLiteral("L%1_Back%2").arg(langIndex_).arg(page));
    }
    // 6.
    EnableMainButtonControl();
}

void TForm1::Btn_Adv_0Click() {
    SwitchPage(2);
}
void TForm1::Btn_Breath_0Click() {
    SwitchPage(3);
}
void TForm1::Btn_Macro_0Click() {
    SwitchPage(4);
}
void TForm1::Btn_Update_0Click() {
    SwitchPage(5);
}

void TForm1::Btn_Engineer_0Click() {
    if (!NavigationGate(false)) return;
    engineerView_ = true;
    HideAllMenus();
    ResetNavigationPictures();
    controls_.shell.pageStates[7]->setChecked(true);
    for (auto& view : views_) view->EngineerShown();
    ShowOnlyPage(7);
    SetFamily("Engineer", "SetS_03");
    engineerView_ = false;
}

void TForm1::RefreshAPPage() {
    if (noDevice_) {
        for (int k = 1; k <= kPageCount; ++k) {
            if (k == 6) continue;
            controls_.shell.Page(k)->setVisible(k == 1);
        }
        return;
    }
    const int state = CheckedPageState(this);
    int page = 0;
    if (state >= 1 && state <= 3) page = 1;
    if (state >= 4 && state <= 7) page = state - 2;
    if (page == 0) return;  // the engineer page stays as it is
    for (int k = 1; k <= 5; ++k) controls_.shell.Page(k)->setVisible(k == page);
    controls_.shell.Page(7)->hide();
    if (page == 4) ShowMacroPageBoxes();
    skin_->SyncPagePictures();
}

// ---------------------------------------------------------------------------------------------
// Reset, save and load

void TForm1::Btn_Confirm_0Click(int n) {
    skin_->SetFamilyPicture(QStringLiteral("Img_Confirm%1_").arg(n), "BtnS_03");
    if (!Link().HandlesOpen()) {
        RefreshFormMessagDialog(LanguageQText("Str022"));
        return;
    }
    DeviceOperation op(*this);
    ShowMessage(Transfer().ResetToDefault(n).Message());
}

FileChooser& TForm1::Files() {
    if (!files_) {
        files_ = std::make_unique<QtFileChooser>(
            this, layered_, FontFamily(),
            [this](QWidget* dialog, const std::function<int()>& exec) {
                return RunModal(dialog, exec);
            });
    }
    return *files_;
}

ColourChooser& TForm1::Colours() {
    if (!colours_) {
        colours_ = std::make_unique<QtColourChooser>(
            this, layered_, FontFamily(),
            [this](QWidget* dialog, const std::function<int()>& exec) {
                return RunModal(dialog, exec);
            });
    }
    return *colours_;
}

std::optional<QString> TForm1::AskFile(bool save) {
    QFileDialog dialog(this);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, layered_);
    // Profiles are the user's documents: the dialogs start there (or at home), not in the
    // program's working folder.
    dialog.setDirectory(UserDocumentsFolder());
    const QString binary = Text("Str856");
    const QString text = Text("Str857");
    QStringList filters{binary, text};
    if (!save) filters.prepend(Text("Str858"));
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(
        QString::fromStdString(languages_.LanguageText(save ? "Str009" : "Str010")));
    ApplyDialogTheme(&dialog, FontFamily());
    const int result = RunModal(&dialog, [&] { return RunDialog(&dialog, this, layered_); });
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
    if (!save) return chosen.first();
    // A name without ".bin" or ".toml" takes the form of the filter chosen.
    return QString::fromStdString(
        ProfileSaveName(std::filesystem::path(chosen.first().toStdString()),
                        dialog.selectedNameFilter() == text)
            .string());
}

void TForm1::Btn_Save_0Click() {
    SetFamily("Save", "SetS_03");
    // Pressed while its dialog runs; afterwards only the page's own button looks selected.
    const std::shared_ptr<void> release(nullptr, [this](void*) { SetFamily("Save", "SetS_01"); });
    HideAllMenus();
    if (!Link().HandlesOpen()) {
        RefreshFormMessagDialog(LanguageQText("Str022"));
        return;
    }
    const std::optional<QString> chosen = AskFile(true);
    ReleaseFreeMemory();
    if (!chosen) return;
    DeviceOperation op(*this);
    const ImageStoreResult r = SaveProfile(Transfer(), std::filesystem::path(chosen->toStdString()));
    if (r.ok()) {
        RefreshFormMessagDialog(Text("Str859") + QLatin1Char('\n') + *chosen);
    } else {
        ShowMessage(r.Message());
    }
}

void TForm1::Btn_Load_0Click() {
    SetFamily("Load", "SetS_03");
    // Pressed while its dialog runs; afterwards only the page's own button looks selected.
    const std::shared_ptr<void> release(nullptr, [this](void*) { SetFamily("Load", "SetS_01"); });
    HideAllMenus();
    if (!Link().HandlesOpen()) {
        RefreshFormMessagDialog(LanguageQText("Str022"));
        return;
    }
    Link().SetBusyReading(true);
    const std::optional<QString> chosen = AskFile(false);
    ReleaseFreeMemory();
    if (chosen) {
        DeviceOperation op(*this);
        const ImageStoreResult r = LoadProfile(Transfer(), std::filesystem::path(chosen->toStdString()));
        if (r.outcome == ImageStoreResult::Outcome::BadFile &&
            IsTextProfilePath(std::filesystem::path(chosen->toStdString()))) {
            // A refused document: its first problems, each with its line and key, and that
            // nothing was sent.
            QStringList lines = QString::fromStdString(MessageTextOf(r.Message())).split('\n');
            constexpr int kShown = 10;
            if (lines.size() > kShown) {
                const qsizetype more = lines.size() - kShown;
                lines = lines.mid(0, kShown);
                lines << QStringLiteral("... (%1 more)").arg(more);
            }
            RefreshFormMessagDialog(Text("Str860") + QLatin1Char('\n') + lines.join('\n'));
        } else {
            ShowMessage(r.Message());
        }
    }
    // Cleared on every way out: a cancelled dialog, a refused or unreadable file, or the end.
    Link().SetBusyReading(false);
}

// ---------------------------------------------------------------------------------------------
// Language

void TForm1::Btn_Lang_0Click(int n) {
    if (n < 1 || n > 3) return;
    // 1.
    QWidget* cover = controls_.shell.covers[0];
    cover->show();
    cover->raise();
    // 2.
    for (int l = 1; l <= 3; ++l) {
        skin_->SetFamilyPicture(QStringLiteral("Img_Lang%1_").arg(l),
                                l == n ? "SetS_03" : "SetS_01");
    }
    // 3.
    controls_.shell.languages[n - 1]->setChecked(true);
    QComboBox* insertList = controls_.macroPage.insertCombo;
    const int insertIndex = insertList->currentIndex();
    controls_.macroPage.delayBox->hide();
    // 4.
    langIndex_ = n;
    languages_.SetLangIndex(n);
    skin_->ApplySkin(n);
    const LanguageApplied applied = ApplyLanguage(this, languages_, n);
    titleText_ = applied.TitleText;
    fontFamily_ = applied.FontFamily;
    for (auto& view : views_) view->LanguageChanged();
    NotifySkinNamesChanged(this);
    // 5.
    insertList->setCurrentIndex(insertIndex);
    if (tray_) tray_->setToolTip(titleText_);
    RefreshAPPage();
    if (controls_.shell.Page(7)->isHidden()) ApplyWindowShape();
    skin_->SyncPagePictures();
    cover->hide();
    StyleBadge(qobject_cast<QLabel*>(badge_), Text("Str850"), Text("Str851"), skin_->Values(),
               FontFamily());
    PlaceBadge();
    UpdateNoMouseNotice();
    emit languageChanged();
    ReleaseFreeMemory();
}

// ---------------------------------------------------------------------------------------------
// Window life

void TForm1::ShowHint(const QString& hint) {
    controls_.engineerPage.contentLabel->setText(hint);
}

bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QWidget::event(e);
}

void TForm1::ReleaseFreeMemory() {
#if defined(__GLIBC__)
    // The pictures of the skin left behind were freed; give the free heap pages back.
    malloc_trim(0);
#endif
}

void TForm1::RestoreAndRaise() {
    if (isMinimized()) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    showNormal();
    raise();
    activateWindow();
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (opDepth_ > 0) {
        // A close request during a transfer waits for its end.
        closeRequested_ = true;
        e->ignore();
        return;
    }
    // FormCloseQuery: the handles become invalid, the tray icon goes, the listener ends; the close
    // is never refused.
    closing_ = true;
    devTimer_.stop();
    Link().InvalidateHandles();
    if (tray_) tray_->hide();
    if (prime_) prime_->Stop();
    if (loading_) loading_->HideOverlay();
    e->accept();
}

// ---------------------------------------------------------------------------------------------
// Page views

// One line a page: the view binds that page's controls to its editor.
void TForm1::RegisterPageViews() {
    // Each view gets its own controls; the engineer page's tabs hold the plain copies of the CPI,
    // report rate, light, fire and key settings that the other pages' views bind as well.
    const MainWindowControls& c = controls_;
    const EngineerPageControls& eng = c.engineerPage;
    auto keys = std::make_unique<KeyPageView>(
        *this, KeyPageView::Controls{c.keyPage, c.functionMenus, eng.gunTab, eng.operatorTab,
                                     c.shell.Page(7)});
    KeyPageView& keyPage = *keys;
    KeyEditor& keyEditor = keys->Editor();
    views_.push_back(std::move(keys));
    views_.push_back(std::make_unique<ComboView>(*this, ComboView::Controls{c.keyPage, eng.gunTab},
                                                 keyEditor));
    std::array<NavButton, 5> engineerNav{};
    for (int n = 1; n <= 5; ++n) engineerNav[std::size_t(n - 1)] = c.shell.Nav(NavFamily::Engineer, n);
    auto engineer = std::make_unique<EngineerPageView>(
        *this, EngineerPageView::Controls{eng, c.supportPage, c.shell.Page(7),
                                          c.shell.backgrounds[0], engineerNav});
    EngineerUnlock& unlock = engineer->Unlock();
    views_.push_back(std::move(engineer));
    views_.push_back(std::make_unique<MacroPageView>(
        *this, MacroPageView::Controls{c.macroPage, eng.importBaseMacroButton}));
    views_.push_back(
        std::make_unique<PointerView>(*this, c.advancedPage, MakePointerSettings(options_)));
    views_.push_back(std::make_unique<LightPageView>(
        *this, LightPageView::Controls{c.lightPage, eng}, &keyEditor));
    views_.push_back(
        std::make_unique<CpiView>(*this, CpiView::Controls{c.advancedPage, eng.operatorTab}));
    views_.push_back(
        std::make_unique<RateView>(*this, RateView::Controls{c.advancedPage, eng.operatorTab}));
    views_.push_back(std::make_unique<RapidFireView>(
        *this, RapidFireView::Controls{c.advancedPage, eng.operatorTab}));
    views_.push_back(std::make_unique<GunKeysView>(
        *this, GunKeysView::Controls{eng.gunTab, c.functionMenus.scriptList}, keyPage));
    auto fire = std::make_unique<FirePageView>(
        *this, FirePageView::Controls{c.firePage, c.keyPage, eng.importGunMacroButton}, keyPage);
    RecoilEditor& recoil = fire->Editor();
    views_.push_back(std::move(fire));
    views_.push_back(std::make_unique<RecoilMacroView>(
        *this, RecoilMacroView::Controls{c.firePage, c.shell.backgrounds[5]}, recoil, unlock));
    views_.push_back(std::make_unique<HistoryView>(*this, c.supportPage.historyButton));
    auto desktop = std::make_unique<DesktopView>(*this, c.supportPage.desktopButton);
    desktopView_ = desktop.get();
    views_.push_back(std::move(desktop));
}

void TForm1::RedrawViews() {
    for (auto& view : views_) view->ImageShown();
}

QString TForm1::Text(std::string_view key) {
    return QString::fromStdString(languages_.LanguageText(key));
}

}  // namespace tkmv
