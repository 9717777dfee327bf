/*
 * Binds the engineer page's widgets to the engineer editor. Each option combo, register edit,
 * XDATA edit and USB identity edit hands a user change to the editor and passes the returned
 * result to Finish. Finish writes a clamped text back into its edit and puts a failure message
 * into the hint label. Show redraws every control from the editor's view with showing_ set, and
 * every edit handler returns early while it is set, so a redraw is never sent back as an edit. The
 * constructor connects everything, hides engineer mode, applies captions and registers the session
 * observer last.
 */
#include "engineer/ui/engineer_page_view.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QUrl>

#include "engineer/engineer_captions.h"
#include "engineer/ui/password_dialog.h"
#include "engineer/ui/support_page.h"
#include "device/message_text.h"
#include "image/transfer/device_session.h"
#include "pages/page_editors.h"
#include "skin/org_options.h"
#include "skin/ui/choosers.h"
#include "skin/ui/page_dialogs.h"
#include "skin/ui/skin.h"

namespace tkmv {

EngineerPageView::~EngineerPageView() {
    // Only the editingFinished connections are kept, because their handler is the one that can
    // fire from focus loss while the window closes; cutting them stops a late signal from reaching
    // a destroyed view.
    for (const QMetaObject::Connection& c : editConnections_) QObject::disconnect(c);
}

// While the factory restore runs its buttons take no second click; a read or a loaded image
// replaces the patch pieces a chosen file was read into.
class EngineerPageView::SessionEvents : public SessionObserver {
  public:
    explicit SessionEvents(EngineerPageView& view) : view_(view) {}
    // Disables the page's push buttons when a restore starts and enables them again when it ends.
    void FactoryRestoreRunning(bool running) override { view_.SetPushButtonsEnabled(!running); }
    void ImageChanged(const ImageChange& change) override {
        if (change.area == ImageChange::Area::PatchCode) view_.editor_.ForgetFirmwareFile();
    }

  private:
    EngineerPageView& view_;
};

EngineerPageView::EngineerPageView(WindowServices& window, const Controls& controls)
    : window_(window),
      c_(controls),
      editor_(window.Editors().Engineer()) {
    const EngineerPageControls& page = c_.page;
    // combos[i] pairs with EngineerOptions()[i]; a null entry is skipped but still takes its
    // index, so the pairing of later entries holds.
    const std::vector<QComboBox*> combos = OptionCombos();
    for (std::size_t i = 0; i < combos.size(); ++i) {
        QComboBox* combo = combos[i];
        const EngineerOption& option = EngineerOptions()[i];
        if (!combo) continue;
        // A combo the layout already filled keeps its items; only an empty one gets the option's
        // item texts.
        if (combo->count() == 0) {
            for (const std::string& item : option.items) {
                combo->addItem(QString::fromStdString(item));
            }
        }
        // activated fires only on a user choice, and Show also blocks the combo's signals, so a
        // redraw never selects an option on the mouse.
        QObject::connect(combo, &QComboBox::activated, combo, [this, &option](int item) {
            if (showing_) return;
            Finish(editor_.SelectOption(option, item));
            // A selected option can change what other views show, so all views are redrawn.
            window_.RedrawViews();
        });
    }
    // Hexadecimal edits take hex digits only: what they show is a value, never stray letters.
    const auto hexOnly = [](QLineEdit* edit, int digits) {
        // The validator allows from zero up to the given number of digits: with 2, "", "a" and
        // "3F" pass, but "3G" is refused.
        edit->setMaxLength(digits);
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString("[0-9A-Fa-f]{0,%1}").arg(digits)), edit));
    };
    const std::vector<QLineEdit*> registers = RegisterEdits();
    for (std::size_t i = 0; i < registers.size(); ++i) {
        QLineEdit* edit = registers[i];
        if (!edit) continue;
        // RegisterEdits puts the sensor registers first, so index kSensorRegisterCount is
        // ledInits[0]; ledInits[1] at the next index gets two digits.
        hexOnly(edit, i == kSensorRegisterCount ? 3 : 2);  // LEDInit0 takes a third digit
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, i](const QString& t) {
            if (showing_) return;
            // Passing the edit lets Finish replace the typed text with the editor's clamped text.
            Finish(editor_.EditRegister(static_cast<int>(i), t.toStdString()), edit);
        });
        // Left empty: the value the mouse holds is shown again.
        editConnections_.push_back(
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit, i] {
                if (showing_ || !edit->text().isEmpty()) return;
                showing_ = true;
                // Index i matches the view's registers because both follow RegisterEdits' order.
                edit->setText(QString::fromStdString(editor_.View().registers[i]));
                showing_ = false;
            }));
    }
    const EngineerAdvancedTabControls& adv = page.advancedTab;
    if (adv.xDataAddr) {
        hexOnly(adv.xDataAddr, 4);
        // A starting address is set only when the layout gave the edit no text.
        if (adv.xDataAddr->text().isEmpty()) adv.xDataAddr->setText("7241");
    }
    if (adv.xDataValue) hexOnly(adv.xDataValue, 2);
    if (adv.xDataRead) {
        QObject::connect(adv.xDataRead, &QPushButton::clicked, adv.xDataRead, [this] {
            const EngineerAdvancedTabControls& a = c_.page.advancedTab;
            // The address text goes to the editor unchanged, and the editor checks it.
            const EngineerResult r = editor_.ReadXData(a.xDataAddr->text().toStdString());
            // A failed read shows no value: the field keeps its text.
            if (r.ok()) a.xDataValue->setText(QString::fromStdString(r.shownText));
            // No edit is passed, so only a failure message reaches the hint label.
            Finish(r);
        });
    }
    if (adv.xDataWrite) {
        QObject::connect(adv.xDataWrite, &QPushButton::clicked, adv.xDataWrite, [this] {
            const EngineerAdvancedTabControls& a = c_.page.advancedTab;
            // Both texts are passed as typed; on failure the hint label shows the editor's
            // message.
            Finish(editor_.WriteXData(a.xDataAddr->text().toStdString(),
                                      a.xDataValue->text().toStdString()));
        });
    }
    if (adv.changeXData) {
        QObject::connect(adv.changeXData, &QPushButton::clicked, adv.changeXData,
                         [this] { Finish(editor_.PresetXData()); });
    }

    const EngineerOperatorTabControls& op = page.operatorTab;
    // One binder serves both word edits: vid picks SetVid, otherwise SetPid, each limited to four
    // hex digits.
    const auto bindWord = [this, hexOnly](QLineEdit* edit, bool vid) {
        if (!edit) return;
        hexOnly(edit, 4);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, vid](const QString& t) {
            if (showing_) return;
            const std::string text = t.toStdString();
            // Finish gets no edit here, so a clamped text from the editor is not written back into
            // the VID or PID edit.
            Finish(vid ? editor_.SetVid(text) : editor_.SetPid(text));
        });
    };
    bindWord(op.vid, true);
    bindWord(op.pid, false);
    if (op.usbDesc) {
        // The length limit counts characters; the text is converted to Latin-1 bytes before it
        // reaches the editor.
        op.usbDesc->setMaxLength(static_cast<int>(kUsbDescSize));
        QObject::connect(op.usbDesc, &QLineEdit::textEdited, op.usbDesc, [this](const QString& t) {
            if (showing_) return;
            Finish(editor_.SetUsbString(t.toLatin1().toStdString()));
        });
    }
    for (QLineEdit* edit : {op.vendorId, op.productId}) {
        if (!edit) continue;
        // These edits have a length limit but no validator; the editor gets both texts on every
        // keystroke in either one.
        edit->setMaxLength(3);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit](const QString&) {
            if (showing_) return;
            const EngineerOperatorTabControls& o = c_.page.operatorTab;
            const EngineerResult r = editor_.SetIdentityNumbers(o.vendorId->text().toStdString(),
                                                                o.productId->text().toStdString());
            // Only the edit typed into can hold a number above 255.
            Finish(r, edit->text().toInt() > 255 ? edit : nullptr);
        });
    }

    if (page.defaultButton) {
        QObject::connect(page.defaultButton, &QPushButton::clicked, page.defaultButton,
                         [this] { Restore(); });
    }
    // Double-clicks on either the key page's background or the page logo feed the same unlock
    // counter.
    for (SkinLabel* place : {c_.background, page.logo}) {
        if (place) {
            QObject::connect(place, &SkinLabel::doubleClicked, place,
                             [this] { UnlockDoubleClick(); });
        }
    }
    // The page starts locked: engineer tabs, factory buttons and navigation buttons are hidden
    // until a full code is entered.
    ShowEngineerMode(false);
    ApplyCaptions();
    ConnectFileButtons();
    observer_ = std::make_unique<SessionEvents>(*this);
    // registration_ is declared after observer_, so it is destroyed first and the session stops
    // calling the observer before the observer is freed.
    registration_ = window_.Session().Observe(*observer_);
}

std::vector<QComboBox*> EngineerPageView::OptionCombos() const {
    const EngineerPageControls& page = c_.page;
    const EngineerAdvancedTabControls& a = page.advancedTab;
    const EngineerOperatorTabControls& o = page.operatorTab;
    std::vector<QComboBox*> combos{
        a.icType,        o.repRate,         a.sensorEnhance,  a.package,        a.kbdType,
        a.cpiIndication, a.cpiSet,          a.cpiLevel,       o.sensorRotation, a.cpiPrescaleSel,
        a.fireKeyFreq,   a.fireKeyCount,    a.ledCtrl0,       a.ledCtrl1,       a.ledModeFuse,
        a.comboKeyTime,  a.usbCdr,          a.sensorSleep,    a.ledPower,       a.eftRelyNak,
        a.eftRelug,      a.keepProfileInfo, a.profileLedFlash};
    // A control the layout did not make, or one in another place, is left alone.
    for (std::size_t i = 0; i < combos.size(); ++i) {
        // A combo whose object name differs from its option's control name is nulled in place, so
        // a list entry out of order cannot drive the wrong option.
        if (combos[i] && combos[i]->objectName() != EngineerOptions()[i].control) {
            combos[i] = nullptr;
        }
    }
    return combos;
}

std::vector<QLineEdit*> EngineerPageView::RegisterEdits() const {
    const EngineerAdvancedTabControls& a = c_.page.advancedTab;
    // The edits follow register order: all sensor registers, then the two LED init edits.
    std::vector<QLineEdit*> edits(a.sensorRegisters.begin(), a.sensorRegisters.end());
    edits.push_back(a.ledInits[0]);
    edits.push_back(a.ledInits[1]);
    return edits;
}

void EngineerPageView::ImageShown() {
    Show();
}

void EngineerPageView::Show() {
    // showing_ stays set for the whole redraw so handlers reached by setText treat it as display,
    // not as editing.
    showing_ = true;
    const EngineerView v = editor_.View();
    const std::vector<QComboBox*> combos = OptionCombos();
    for (std::size_t i = 0; i < combos.size(); ++i) {
        if (!combos[i]) continue;
        const QSignalBlocker block(combos[i]);
        // v.optionItems is indexed like OptionCombos, the same pairing the constructor relies on.
        combos[i]->setCurrentIndex(v.optionItems[i]);
    }
    const std::vector<QLineEdit*> registers = RegisterEdits();
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (registers[i]) registers[i]->setText(QString::fromStdString(v.registers[i]));
    }
    const EngineerOperatorTabControls& op = c_.page.operatorTab;
    const auto set = [](QLineEdit* edit, const std::string& text) {
        if (edit) edit->setText(QString::fromStdString(text));
    };
    set(op.vid, v.vid);
    set(op.pid, v.pid);
    set(op.usbDesc, v.usbDesc);
    set(op.vendorId, v.vendorId);
    set(op.productId, v.productId);
    set(c_.page.advancedTab.patCodeCk, v.patchChecksum);
    const EngineerGunTabControls& gun = c_.page.gunTab;
    for (std::size_t p = 0; p < kProfileCount; ++p) {
        // k is a 1-based slot number starting at 10. For profile 1, slot 10 is index
        // kSlotsPerProfile + 9. Slots 10 and above in each profile are shown only when the view
        // allows buttons ten to twelve.
        for (std::size_t k = 10; k <= kSlotsPerProfile; ++k) {
            const std::size_t i = p * kSlotsPerProfile + k - 1;
            gun.profileKeyLabels[i]->setVisible(v.buttonsTenToTwelve);
            gun.profileKeys[i]->setVisible(v.buttonsTenToTwelve);
        }
    }
    showing_ = false;
}

void EngineerPageView::Finish(const EngineerResult& result, QLineEdit* edit) {
    // A clamped text is written back only when the caller names an edit and the editor returned
    // one; showing_ keeps that write from counting as a new edit.
    if (edit && !result.shownText.empty()) {
        showing_ = true;
        edit->setText(QString::fromStdString(result.shownText));
        showing_ = false;
    }
    SkinLabel* hint = c_.page.contentLabel;
    // Only a failure changes the hint label; any other outcome leaves the previous text in place.
    if (hint && result.outcome == EngineerResult::Outcome::Failed) {
        hint->setText(QString::fromStdString(result.message));
    }
}

void EngineerPageView::Restore() {
    DeviceSession& session = window_.Session();
    const EngineerPageControls& page = c_.page;
    DefaultInputs in;
    // The light type comes from the LED mode in the current image, not from the page's controls.
    in.light = LightTypeFromLedMode(session.Image().LEDMode());
    const int package = page.advancedTab.package ? page.advancedTab.package->currentIndex() : -1;
    // Package index 0 maps to ATechLed and 1 to RgbLed; any other index, including -1 for a
    // missing combo, maps to None.
    in.package = package == 0   ? PackagePosition::ATechLed
                 : package == 1 ? PackagePosition::RgbLed
                                : PackagePosition::None;
    // The previous result mark is hidden before the restore runs, so it is never shown during the
    // new run.
    if (page.resultPicture) page.resultPicture->hide();
    const ImageStoreResult r = session.Transfer().FactoryRestore(in);
    // The message is built from keys translated through the window's text table.
    if (const UserMessage m = r.Message(); !m.Empty()) {
        window_.ShowMessageText(QString::fromStdString(MessageText(
            m, [this](std::string_view key) { return window_.Text(key).toStdString(); })));
    }
    // With no device the content label and the result mark are left as they were.
    if (page.contentLabel && r.outcome != ImageStoreResult::Outcome::NoDevice) {
        page.contentLabel->setText(r.foundAgain ? "Default parameters restored"
                                                : "The mouse did not come back after its restart");
    }
    // The outcome at the page's top right: OK when the image was written and the mouse came
    // back, a cross otherwise.
    if (page.resultPicture && r.outcome != ImageStoreResult::Outcome::NoDevice) {
        // A Done outcome alone is not enough: the write must be complete and the mouse found again
        // after its restart.
        const bool ok =
            r.outcome == ImageStoreResult::Outcome::Done && r.writeComplete && r.foundAgain;
        page.resultPicture->setText(ok ? QStringLiteral("OK") : QStringLiteral("\u2717"));
        page.resultPicture->setStyleSheet(ok ? QStringLiteral("color: #3c3; font-weight: bold;")
                                             : QStringLiteral("color: #e33; font-weight: bold;"));
        page.resultPicture->setToolTip(window_.Text(ok ? "EngRestoreDone" : "EngRestoreFailed"));
        page.resultPicture->show();
    }
}

void EngineerPageView::UnlockDoubleClick() {
    // Ignored does nothing, Locked hides engineer mode, and only AskCode goes on to the password
    // dialog.
    switch (unlock_.DoubleClick()) {
        case EngineerUnlock::Click::Ignored:
            return;
        case EngineerUnlock::Click::Locked: {
            const bool onThisPage = window_.EngineerShown();
            ShowEngineerMode(false);
            // With the engineer tabs hidden this page is left for the key page, but only if it was
            // the one on screen.
            if (onThisPage) window_.ShowKeyPage();
            return;
        }
        case EngineerUnlock::Click::AskCode:
            break;
    }
    const std::optional<QString> answer =
        RunPageDialog(window_, new PasswordDialog(DialogEnvironmentOf(window_)));
    // A dialog closed without an answer changes nothing.
    if (!answer) return;
    // Only a full code opens engineer mode; any other result leaves the page as it is.
    if (unlock_.Enter(answer->toStdString()) == EngineerUnlock::Code::Full) ShowEngineerMode(true);
}

void EngineerPageView::ShowEngineerMode(bool shown) {
    const EngineerPageControls& p = c_.page;
    if (p.parameterTabs) {
        // Tabs 0 and 1 are the engineer-only tabs; other tabs stay visible.
        p.parameterTabs->setTabVisible(0, shown);
        p.parameterTabs->setTabVisible(1, shown);
    }
    for (QPushButton* b :
         {p.defaultButton, p.importBaseMacroButton, p.importGunMacroButton, p.patchCodeButton}) {
        if (b) b->setVisible(shown);
    }
    if (p.operatorTab.ledModeLabel) p.operatorTab.ledModeLabel->setEnabled(shown);
    if (p.operatorTab.ledMode) p.operatorTab.ledMode->setEnabled(shown);
    for (const NavButton& nav : c_.engineerNav) {
        if (nav.picture) nav.picture->setVisible(shown);
        if (nav.button) {
            nav.button->setVisible(shown);
            // Raised when shown so each button sits above the widgets it overlaps.
            if (shown) nav.button->raise();
        }
    }
}

void EngineerPageView::ApplyCaptions() {
    const QLocale locale;
    // Any Simplified Chinese locale maps to the "zh_Hans" set whatever its territory; others pass
    // their name, such as "de_DE".
    const bool simplified =
        locale.language() == QLocale::Chinese && locale.script() == QLocale::SimplifiedHanScript;
    const EngineerCaptionSet set =
        EngineerCaptionSetForLocale(simplified ? "zh_Hans" : locale.name().toStdString());
    const auto text = [set](int id) {
        return QString::fromStdString(EngineerCaptionText(id, set));
    };
    QWidget* page = c_.pageWidget;
    for (const EngineerCaptionedControl& c : EngineerCaptionedControls()) {
        // A control the page lacks gives null, which matches no cast and is skipped; a group box
        // gets a title rather than text.
        QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(c.control));
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            box->setTitle(text(c.id));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(text(c.id));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(text(c.id));
        }
    }
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        const std::vector<int> ids = EngineerComboItemIds(combo->objectName().toStdString());
        if (ids.empty()) continue;
        const QSignalBlocker block(combo);
        // Boxes filled elsewhere keep their items (and current item) and only get the texts.
        if (combo->count() != static_cast<int>(ids.size())) {
            combo->clear();
            for (std::size_t i = 0; i < ids.size(); ++i) combo->addItem(QString());
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            combo->setItemText(static_cast<int>(i), text(ids[i]));
        }
    }
}

void EngineerPageView::ConnectFileButtons() {
    const EngineerPageControls& page = c_.page;
    const SupportPageControls& support = c_.supportPage;
    if (page.patchCodeButton) {
        QObject::connect(page.patchCodeButton, &QPushButton::clicked, page.patchCodeButton,
                         [this] { LoadPatchCode(); });
    }
    if (support.loadBinButton) {
        QObject::connect(support.loadBinButton, &SkinLabel::clicked, support.loadBinButton,
                         [this] { LoadFirmwareFile(); });
    }
    if (support.programButton) {
        QObject::connect(support.programButton, &SkinLabel::clicked, support.programButton,
                         [this] { ProgramFirmware(); });
    }
    if (support.webLinkButton) {
        // The web link opens the address whether or not the web buttons are enabled.
        QObject::connect(support.webLinkButton, &SkinLabel::clicked, support.webLinkButton, [this] {
            Skin& skin = window_.SkinOf();
            // The URL opens only if the skin provides an opener.
            if (skin.openUrl) skin.openUrl(QUrl(QString::fromStdString(window_.Options().WebUrl)));
        });
    }
    if (page.closeButton) {
        QObject::connect(page.closeButton, &SkinLabel::clicked, page.closeButton,
                         [this] { window_.Window()->close(); });
    }
}

void EngineerPageView::LoadPatchCode() {
    const std::optional<QString> path =
        window_.Files().Open({QStringLiteral("Load Patch Code"), QStringLiteral("PatchCode(*.bin)"),
                              QStringLiteral("OpenDialog2"), QString()});
    if (!path) return;
    // The transfer operation stays open until the function returns, so the editor's load runs
    // inside it.
    ImageTransfer::Operation op(window_.Session().Transfer(), "Store patch code");
    const EngineerResult r = editor_.LoadPatchCode(path->toStdString());
    // Only a failure is reported; a successful load shows nothing here.
    if (r.outcome == EngineerResult::Outcome::Failed) {
        window_.ShowMessageText(QString::fromStdString(r.message));
    }
}

void EngineerPageView::LoadFirmwareFile() {
    const std::optional<QString> path =
        window_.Files().Open({window_.Text("Str440"), window_.Text("FirmwareFileFilter"),
                              QStringLiteral("OpenDialog3"), QString()});
    if (!path) return;
    const EngineerResult r = editor_.ChooseFirmwareFile(path->toStdString());
    if (r.outcome == EngineerResult::Outcome::Failed) {
        window_.ShowMessageText(QString::fromStdString(r.message));
        return;
    }
    // The label shows the chosen path only after the editor accepted the file.
    if (SkinLabel* label = c_.supportPage.loadBinLabel) label->setText(*path);
}

void EngineerPageView::ProgramFirmware() {
    // Programming needs a firmware file chosen since the support page was last shown.
    if (!editor_.FirmwareFileLoaded()) return;
    // The pages stay covered for the whole programming call, which runs to completion before they
    // are uncovered.
    window_.CoverPages(true);
    editor_.ProgramFirmware();
    window_.CoverPages(false);
}

void EngineerPageView::SupportShown() {
    // Opening the support page drops any earlier file choice, so Program needs a new Load File.
    editor_.ForgetFirmwareFile();
}

void EngineerPageView::SetPushButtonsEnabled(bool enabled) {
    const EngineerPageControls& p = c_.page;
    // Only the listed page buttons change; the XDATA buttons and navigation buttons stay as they
    // are.
    for (QPushButton* b :
         {p.mainButton, p.switchButton, p.fixedButton, p.advButton, p.breathButton, p.macroButton,
          p.updateButton, p.engineerButton, p.defaultButton, p.loadButton, p.saveButton,
          p.importBaseMacroButton, p.importGunMacroButton, p.patchCodeButton}) {
        if (b) b->setEnabled(enabled);
    }
}

}  // namespace tkmv
