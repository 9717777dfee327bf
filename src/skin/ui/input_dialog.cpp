/*
 * Provides a skinned input dialog, which is either its own application-modal window or a layer
 * inside the owner. Its background is the skin's Msg picture, cut to shape, with confirm, clear
 * and close picture buttons. Callers add titles, edits, value edits and check boxes, each tagged
 * with a layout prefix. ApplyLayout then reads positions, widths, fonts and colours for those
 * prefixes from the language's org<N> layout section, so it must run after the widgets are added.
 * Open places and shows the dialog, and Exec also waits in a local event loop. Every way out goes
 * through Finish, which acts only once.
 */
#include "skin/ui/input_dialog.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "skin/ini.h"
#include "skin/language.h"
#include "skin/ui/layout_math.h"
#include "skin/ui/skin.h"
#include "skin/ui/skin_label.h"

namespace tkmv {
namespace {

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

// A check box drawn with the skin's check marks ("CbS_D" off, "CbS_E" on) and its caption to the
// right; a click anywhere on it toggles it.
class SkinCheckBox : public QCheckBox {
  public:
    SkinCheckBox(const QString& caption, Skin* skin, QWidget* parent)
        : QCheckBox(caption, parent), skin_(skin) {
        // Reached with Tab (the dialog's own order) and toggled with Space.
        setFocusPolicy(Qt::TabFocus);
        // The translucent background lets the dialog's picture show around the mark and caption.
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Width is the mark, the gap, the caption's advance and 2 spare pixels; height is the taller
    // of mark and font line, plus 2. Example: a 40-pixel caption in a 15-pixel font gives
    // 16+6+40+2 = 64 by 18.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return QSize(kMark + kGap + fm.horizontalAdvance(text()) + 2,
                     std::max(kMark, fm.height()) + 2);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // Widens the click area to the whole widget, whatever rectangle the style would report for the
    // indicator, because the painting below ignores the style.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Centres the mark vertically; an 18-pixel-high box gives top (18-16)/2 = 1.
        const int top = (height() - kMark) / 2;
        const QPixmap mark =
            skin_ ? skin_->Picture(isChecked() ? QStringLiteral("CbS_E") : QStringLiteral("CbS_D"))
                  : QPixmap();
        if (!mark.isNull()) {
            p.drawPixmap(QRect(0, top, kMark, kMark), mark);
        } else {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawRect(QRect(0, top, kMark - 1, kMark - 1));
            if (isChecked()) p.fillRect(QRect(3, top + 3, kMark - 6, kMark - 6), p.pen().color());
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(QRect(kMark + kGap, 0, width() - kMark - kGap, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
        // The dotted frame is the only focus mark, since the style's own focus drawing is
        // bypassed.
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

  private:
    static constexpr int kMark = 16;
    static constexpr int kGap = 6;
    Skin* skin_;
};

QString EditStyle(const QColor& text) {
    return QStringLiteral(
               "QLineEdit { background: #14181F; color: %1; border: 1px solid #2C333F;"
               " border-radius: 4px; padding: 3px 6px; selection-background-color: #1EC8FF;"
               " selection-color: #0B0E12; }"
               "QLineEdit:focus { border-color: #1EC8FF; }")
        .arg(text.name());
}

// The titles and check boxes draw their text in the WindowText role, so this sets their text
// colour.
void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

}  // namespace

QPoint CentredOver(const QRect& owner, const QSize& dialog) {
    // Integer division rounds toward zero, also when the dialog is the larger.
    return QPoint(owner.left() + (owner.width() - dialog.width()) / 2,
                  owner.top() + (owner.height() - dialog.height()) / 2);
}

InputDialog::InputDialog(const DialogEnvironment& env, const QString& objectName,
                         const QString& backgroundName, const LayoutKeys& keys)
    : QWidget(env.owner), env_(env), keys_(keys) {
    // Without an owner there is nothing to be a layer in, so the dialog becomes its own window.
    if (!env_.owner) env_.layered = false;
    setObjectName(objectName);
    // As a layer the dialog is a plain child widget, and the owner's window takes the input.
    // Otherwise it is a frameless, stay-on-top window that blocks the whole application while
    // shown.
    if (env_.layered) {
        setWindowFlags(Qt::Widget);
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowModality(Qt::ApplicationModal);
    }
    // The window's colour is the skin's see-through key; the shape cuts it away.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 0, 0));
    setPalette(pal);
    setAutoFillBackground(true);

    background_ = new SkinLabel(this);
    background_->setObjectName(backgroundName);
    const QPixmap msg = env_.skin ? env_.skin->Picture(QStringLiteral("Msg")) : QPixmap();
    // The picture fixes the dialog's size and, through KeyColourShape, its outline. Without it a
    // fixed 460 by 264 dark panel is used and no mask is set.
    if (!msg.isNull()) {
        background_->setPixmap(msg);
        background_->resize(msg.size());
        setFixedSize(msg.size());
        setMask(KeyColourShape(msg.toImage()));
    } else {
        setFixedSize(460, 264);
        background_->resize(size());
        background_->setStyleSheet(QStringLiteral("background: #1E232C;"));
    }

    // The buttons get their pictures here but their positions only in ApplyLayout.
    confirm_ = MakeButton(QStringLiteral("Img_Confirm"), QStringLiteral("IB_Confirm"),
                          QStringLiteral("BtnS_0"), keys_.confirm);
    clear_ = MakeButton(QStringLiteral("Img_Cancel"), QStringLiteral("IB_Cancel"),
                        QStringLiteral("BtnS_0"), keys_.clear);
    close_ = MakeButton(QStringLiteral("Img_Close"), QStringLiteral("IB_Close"),
                        QStringLiteral("ExitS_0"), keys_.close);
    connect(confirm_.caption, &SkinLabel::clicked, this, &InputDialog::ConfirmClicked);
    connect(clear_.caption, &SkinLabel::clicked, this, &InputDialog::ClearClicked);
    connect(close_.caption, &SkinLabel::clicked, this, &InputDialog::CloseClicked);
    // The dialog starts hidden; Open or Exec shows it.
    hide();
}

InputDialog::~InputDialog() = default;

InputDialog::Button InputDialog::MakeButton(const QString& imageName, const QString& captionName,
                                            const QString& prefix, const char* layout) {
    // Each button is a picture label with a caption label laid exactly over it, and the caption
    // takes the pointer and the clicks. Picture names are the prefix plus the state number: with
    // prefix BtnS_0, state 1 reads BtnS_01.
    Button b;
    b.prefix = prefix;
    b.layout = layout;
    b.image = new SkinLabel(this);
    b.image->setObjectName(imageName);
    b.caption = new SkinLabel(this);
    b.caption->setObjectName(captionName);
    b.caption->setCursor(Qt::PointingHandCursor);
    SetButtonPicture(b, 1);
    // Normal, under the pointer, clicked.
    SkinLabel* caption = b.caption;
    // The lambdas capture the Button by value. It holds only pointers and strings, so the copies
    // keep working after b is returned.
    connect(caption, &SkinLabel::entered, this, [this, b] { SetButtonPicture(b, 2); });
    connect(caption, &SkinLabel::left, this, [this, b] { SetButtonPicture(b, 1); });
    return b;
}

void InputDialog::SetButtonPicture(const Button& b, int state) {
    // A missing skin or picture leaves the current picture in place. Otherwise the caption is
    // resized to each picture, so the clickable area follows its size.
    if (!env_.skin) return;
    const QPixmap picture = env_.skin->Picture(b.prefix + QString::number(state));
    if (picture.isNull()) return;
    b.image->setPixmap(picture);
    b.image->resize(picture.size());
    b.caption->setGeometry(b.image->geometry());
}

QString InputDialog::LanguageText(const char* key) const {
    // Without a language store, every text is empty.
    return env_.languages ? ToQ(env_.languages->LanguageText(key)) : QString();
}

QLabel* InputDialog::AddTitle(const QString& objectName, const char* textKey,
                              const char* layoutPrefix) {
    auto* label = new QLabel(LanguageText(textKey), this);
    label->setObjectName(objectName);
    label->setAttribute(Qt::WA_TranslucentBackground);
    titles_.push_back({label, layoutPrefix});
    return label;
}

QLineEdit* InputDialog::AddEdit(const QString& objectName, const char* layoutPrefix) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setAlignment(Qt::AlignCenter);
    edit->installEventFilter(this);
    // Plain edits have no kind, so the event filter lets all their keys through; AddValueEdit sets
    // the kind afterwards.
    edits_.push_back({edit, layoutPrefix, std::nullopt});
    return edit;
}

QLineEdit* InputDialog::AddValueEdit(const QString& objectName, const char* layoutPrefix,
                                     ValueEdit kind) {
    QLineEdit* edit = AddEdit(objectName, layoutPrefix);
    edits_.back().kind = kind;
    // The start text is set before the correcting connection exists, so it is shown as written.
    edit->setText(QString::fromLatin1(kValueStartText.data(),
                                      static_cast<qsizetype>(kValueStartText.size())));
    // Every change, typed, pasted or made by clear, ends as a text the edit may hold.
    connect(edit, &QLineEdit::textChanged, this, [edit, kind](const QString& text) {
        const QString corrected = ToQ(CorrectValue(kind, text.toStdString()));
        // Setting the corrected text emits textChanged again; the nested call stops as soon as the
        // text equals its own correction.
        if (corrected != text) edit->setText(corrected);
    });
    return edit;
}

QCheckBox* InputDialog::AddCheckBox(const QString& objectName, const QString& caption,
                                    const char* layoutPrefix) {
    // The skin pointer is passed as is; with a null skin the box draws its fallback mark.
    auto* box = new SkinCheckBox(caption, env_.skin, this);
    box->setObjectName(objectName);
    boxes_.push_back({box, layoutPrefix});
    return box;
}

void InputDialog::SetButtonTexts(const char* confirmKey, const char* clearKey) {
    confirm_.caption->setText(LanguageText(confirmKey));
    clear_.caption->setText(LanguageText(clearKey));
}

void InputDialog::ApplyLayout() {
    // The section is "org" plus the language index, or org1 when no languages are set. A missing
    // resource is reported and layout goes on with an empty file. Each reading then falls back to
    // the default given in its call.
    const int index = env_.languages ? env_.languages->LangIndex() : 1;
    const std::string section = "org" + std::to_string(index);
    section_ = ToQ(section);
    auto ini = IniFile::FromResource(section);
    const IniFile layout = ini ? ini.value() : IniFile();
    if (!ini && env_.onSkinError) {
        env_.onSkinError(QStringLiteral("Skin layout \"%1\" is missing: %2")
                             .arg(section_, ToQ(ini.error().message)));
    }
    IniSectionReader r(layout, section);
    const auto xy = [&r](const std::string& prefix) {
        return QPoint(r.Int(prefix + "_X"), r.Int(prefix + "_Y"));
    };
    // Font sizes are offsets from the base size s: titles s+5, edits s+3, captions s+1, check
    // boxes s. With s = 10 that is 15, 13, 11 and 10 points. The sized lambda clamps to at least 1
    // point, so a negative size from the file never reaches setPointSize.
    const int s = r.Int(keys_.size, 10);
    const QColor text = layout::ColourOf(r.Colour(keys_.textColour, 0xF0EAE6));
    const QColor editText = layout::ColourOf(r.Colour(keys_.editColour, 0xFFC81E));
    QFont base = font();
    if (!env_.fontFamily.isEmpty()) base.setFamily(env_.fontFamily);
    const auto sized = [&base](int points) {
        QFont f = base;
        f.setPointSize(std::max(1, points));
        return f;
    };

    for (const Placed& t : titles_) {
        t.widget->setFont(sized(s + 5));
        SetTextColour(t.widget, text);
        t.widget->move(xy(t.prefix));
        t.widget->adjustSize();
    }
    for (const Edit& e : edits_) {
        e.edit->setFont(sized(s + 3));
        e.edit->setStyleSheet(EditStyle(editText));
        e.edit->move(xy(e.prefix));
        // Edits take their width from <prefix>_W and their height from their own size hint. That
        // hint depends on the font, which is why the font is set first.
        e.edit->resize(r.Int(e.prefix + "_W", 200), e.edit->sizeHint().height());
    }
    for (const Placed& b : boxes_) {
        b.widget->setFont(sized(s));
        SetTextColour(b.widget, text);
        b.widget->move(xy(b.prefix));
        b.widget->adjustSize();
    }
    for (Button* b : {&confirm_, &clear_, &close_}) {
        b->caption->setFont(sized(s + 1));
        SetTextColour(b->caption, text);
        // Only the picture moves to the layout point; the caption is then laid over it.
        b->image->move(xy(b->layout));
        b->caption->setGeometry(b->image->geometry());
    }
    if (env_.onSkinError) {
        // The reader's collected errors are reported after every widget has been placed.
        for (const SkinError& e : r.Errors()) env_.onSkinError(ToQ(e.message));
    }
}

void InputDialog::Place() {
    // As a layer, the dialog is centred in the owner's own coordinates, whose rect starts at 0,0.
    // Example: an 800 by 600 owner and a 460 by 264 dialog give (170, 168).
    if (env_.layered) {
        move(CentredOver(env_.owner->rect(), size()));
        return;
    }
    // The window case centres over the owner's frame on screen, or over the primary screen's
    // available area. With neither, over stays an empty rectangle at the origin.
    QRect over;
    if (env_.owner) {
        over = env_.owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    move(CentredOver(over, size()));
}

void InputDialog::Open() {
    Place();
    show();
    raise();
    // The keyboard comes to the dialog: its own window, or as a layer the window holding it.
    activateWindow();
    if (QLineEdit* edit = FirstEdit()) edit->setFocus(Qt::PopupFocusReason);
}

bool InputDialog::Exec() {
    // The QPointer notices if the dialog is deleted while the loop runs; the destroyed connection
    // also ends the loop then. A deleted dialog counts as not confirmed. When finished_ is already
    // set, no loop starts and the stored result is returned.
    QPointer<InputDialog> self(this);
    Open();
    if (!finished_) {
        QEventLoop loop;
        connect(this, &InputDialog::finished, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
    }
    return self && confirmed_;
}

void InputDialog::Finish(bool confirmed) {
    // Because of this guard, the first of confirm, close, Escape or a window close decides the
    // result. Later ones do nothing, and finished is emitted at most once.
    if (finished_) return;
    finished_ = true;
    confirmed_ = confirmed;
    hide();
    emit finished(confirmed);
}

void InputDialog::ConfirmClicked() {
    if (finished_) return;
    SetButtonPicture(confirm_, 3);
    // OnConfirm runs while the dialog is still shown, before Finish hides it.
    OnConfirm();
    Finish(true);
}

// Clear does not finish the dialog; after OnClear the keyboard goes back to the first edit.
void InputDialog::ClearClicked() {
    if (finished_) return;
    SetButtonPicture(clear_, 3);
    OnClear();
    if (QLineEdit* edit = FirstEdit()) edit->setFocus(Qt::OtherFocusReason);
}

void InputDialog::CloseClicked() {
    if (finished_) return;
    SetButtonPicture(close_, 3);
    Finish(false);
}

void InputDialog::closeEvent(QCloseEvent* e) {
    // Closed by the window system: as the close button, nothing is handed over.
    Finish(false);
    e->accept();
}

void InputDialog::keyPressEvent(QKeyEvent* e) {
    // Only bare keys or keypad keys count here, so chords such as Ctrl+Enter go on to the base
    // handler.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            ConfirmClicked();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            CloseClicked();
            e->accept();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void InputDialog::MarkKeyCapture(QLineEdit* edit) {
    const QString hint = LanguageText("KeyCaptureHint");
    // The same hint goes on the edit and on the dialog, as both tooltip and accessible
    // description.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(this)}) {
        w->setToolTip(hint);
        w->setAccessibleDescription(hint);
    }
}

bool InputDialog::IsKeyCaptureChord(const QKeyEvent& key) {
    // Ctrl must be held, and other modifiers may be held as well. This is how Ctrl+Shift+Tab,
    // which arrives as Key_Backtab, qualifies.
    if (!(key.modifiers() & Qt::ControlModifier)) return false;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_W:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

// Ctrl+Return or Ctrl+Enter confirm; Ctrl+Escape and Ctrl+W close. Ctrl+Tab moves forward and
// Ctrl+Shift+Tab moves back. Returns true for every chord it handles, so the caller can consume
// the event.
bool InputDialog::KeyCaptureChord(const QKeyEvent& key) {
    if (!IsKeyCaptureChord(key)) return false;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ConfirmClicked();
            break;
        case Qt::Key_Escape:
        case Qt::Key_W:
            CloseClicked();
            break;
        default:
            focusNextPrevChild(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
            break;
    }
    return true;
}

bool InputDialog::eventFilter(QObject* watched, QEvent* e) {
    // Acts only on key presses, on the edits the filter was installed on. When
    // keysConfirmAndClose_ is set, Enter and Escape act whatever modifiers are held.
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (keysConfirmAndClose_) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ConfirmClicked();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CloseClicked();
            return true;
        }
    }
    for (const Edit& edit : edits_) {
        // Only value edits filter characters: a single printable character their kind rejects is
        // swallowed.
        if (edit.edit != watched || !edit.kind) continue;
        // Typed characters the edit does not take are dropped; keys without text (arrows,
        // Delete) and control characters (backspace, Ctrl+V) go through.
        const QString typed = key->text();
        if (typed.size() == 1 && typed.at(0).isPrint() &&
            !AcceptsChar(*edit.kind, typed.at(0).unicode())) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Returns true even when there is no target, so Tab never moves focus out of the dialog.
bool InputDialog::focusNextPrevChild(bool next) {
    // The edits, the check boxes, then the confirm, clear and close buttons.
    std::vector<QWidget*> order;
    for (const Edit& e : edits_) {
        if (e.edit->isVisible() && e.edit->isEnabled()) order.push_back(e.edit);
    }
    for (const Placed& b : boxes_) {
        if (b.widget->isVisible() && b.widget->focusPolicy() != Qt::NoFocus)
            order.push_back(b.widget);
    }
    for (const Button* b : {&confirm_, &clear_, &close_}) {
        if (b->caption && b->caption->isVisible() && b->caption->focusPolicy() != Qt::NoFocus)
            order.push_back(b->caption);
    }
    if (order.empty()) return true;
    const auto at = std::find(order.begin(), order.end(), QApplication::focusWidget());
    std::size_t i = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
    // If focus is outside the list, the first entry gets it in either direction. Example: three
    // targets with focus on the first. Next gives (0+1)%3 = 1; previous gives (0+3-1)%3 = 2, the
    // last.
    i = at == order.end() ? 0 : (next ? i + 1 : i + order.size() - 1) % order.size();
    order[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace tkmv
