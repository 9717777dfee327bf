/*
 * Builds the window's modal dialogs in two forms: a frameless top-level window, or, when layered,
 * a child widget that covers the owner with a translucent fill and holds a centred panel, kept
 * modal by a local QEventLoop. MessageBox is built hidden. Exec shows it and runs a loop that ends
 * when OK is clicked or the box is destroyed. Escape, Enter, Return and a window close all go
 * through the OK button's click, so Finish always sets done_. RunDialog moves a caller's QDialog
 * into a panel on a Backdrop for one run, then gives it back its former parent, flags and size
 * grip. The style-sheet and palette helpers give these dialogs and the program's own panels one
 * set of colours.
 */
#include "skin/ui/modal_box.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tkmv {

// The rounded path is flattened to a polygon and then to integer points, so the curved corners
// become whole-pixel steps; the constructor uses radius 8, the same as the panel's border-radius
// in the style sheets.
QRegion RoundedRegion(const QRect& r, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// Each rule is keyed by an object name that the MessageBox constructor gives its panel, label and
// button, so renaming a widget there drops its styling here; QFileDialog gets the panel's colours
// as well.
QString DialogStyleSheet() {
    return QStringLiteral(
        "#Pnl_Message, QFileDialog { background: #1E232C; color: #E6EAF0;"
        " border: 1px solid #2C333F; border-radius: 8px; }"
        "#lbl_Message { color: #E6EAF0; background: transparent; border: none; }"
        "#Btn_MessageOK { color: #0B0E12; background: #1EC8FF; border: none;"
        " border-radius: 4px; padding: 6px 28px; }"
        "#Btn_MessageOK:hover { background: #5AD8FF; }"
        "#Btn_MessageOK:pressed { background: #12A0D0; }");
}

// A single arg() runs after `more` is appended, so every %1 in `more` also becomes the panel name:
// panel "Pnl_X" with more "#%1 QLineEdit {...}" gives "#Pnl_X QLineEdit {...}".
QString PanelStyleSheet(const QString& panel, const QString& more) {
    return (QStringLiteral(
                "#%1 { background: #1E232C; border: 1px solid #2C333F; border-radius: 8px; }"
                "#%1 QLabel { color: #E6EAF0; background: transparent; border: none; }"
                "#%1 QPushButton { color: #0B0E12; background: #1EC8FF; border: none;"
                " border-radius: 4px; }"
                "#%1 QPushButton:hover { background: #5AD8FF; }"
                "#%1 QPushButton:pressed { background: #12A0D0; }"
                "#%1 QPushButton:disabled { background: #2C333F; color: #6B7380; }") +
            more)
        .arg(panel);
}

// The frame fills the dialog through a margin-free outer layout, so the frame's name-scoped style
// sheet is what the dialog shows. The layout that is returned belongs to the frame, not to the
// dialog.
QVBoxLayout* AddDialogPanel(QDialog* dialog, const QString& panel, const QString& more) {
    auto* frame = new QFrame(dialog);
    frame->setObjectName(panel);
    frame->setStyleSheet(PanelStyleSheet(panel, more));
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    return new QVBoxLayout(frame);
}

// Uses palette roles rather than a style sheet, for dialogs built from standard widgets. An empty
// fontFamily keeps the dialog's font; otherwise only the family changes and the size stays.
void ApplyDialogTheme(QWidget* dialog, const QString& fontFamily) {
    QPalette pal = dialog->palette();
    const QColor window(0x1E, 0x23, 0x2C), base(0x14, 0x18, 0x1F), text(0xE6, 0xEA, 0xF0),
        button(0x2C, 0x33, 0x3F), accent(0x1E, 0xC8, 0xFF), dim(0x6B, 0x73, 0x80);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, window);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Button, button);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Highlight, accent);
    pal.setColor(QPalette::HighlightedText, QColor(0x0B, 0x0E, 0x12));
    pal.setColor(QPalette::ToolTipBase, window);
    pal.setColor(QPalette::ToolTipText, text);
    pal.setColor(QPalette::PlaceholderText, dim);
    pal.setColor(QPalette::Link, accent);
    // Only the Disabled group is set here, so disabled text in these three roles is dim; the
    // settings above apply to every colour group.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, dim);
    dialog->setPalette(pal);
    if (!fontFamily.isEmpty()) {
        QFont f = dialog->font();
        f.setFamily(fontFamily);
        dialog->setFont(f);
    }
}

namespace {

// A dimmed layer over the whole owner that swallows pointer input while a layered dialog is open.
class Backdrop : public QWidget {
  public:
    // Takes the owner's rect once, at construction. WA_NoSystemBackground lets paintEvent's
    // translucent fill show the pages beneath.
    explicit Backdrop(QWidget* owner) : QWidget(owner) {
        setObjectName(QStringLiteral("DialogBackdrop"));
        setGeometry(owner->rect());
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 120));
    }
    // Accepting each pointer event keeps it from propagating on to the owner, so a click outside
    // the dialog's panel reaches nothing.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

}  // namespace

// When layered, the box is a child of owner and covers its whole rect, so owner must be non-null
// in that case. Otherwise it has no parent and is an application-modal frameless window. In both
// cases the constructor ends with the box hidden, ready for Exec.
MessageBox::MessageBox(QWidget* owner, bool layered, const QString& text, const QString& fontFamily,
                       const QString& objectName)
    : QWidget(layered ? owner : nullptr), owner_(owner), layered_(layered) {
    setObjectName(objectName);
    setStyleSheet(DialogStyleSheet());
    if (layered_) {
        setGeometry(owner->rect());
        setAttribute(Qt::WA_NoSystemBackground);
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setWindowModality(Qt::ApplicationModal);
        setWindowTitle(QString());
        setAttribute(Qt::WA_TranslucentBackground);
    }
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("Pnl_Message"));
    label_ = new QLabel(text, panel_);
    label_->setObjectName(QStringLiteral("lbl_Message"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    // The width bounds of 260..460 make long text wrap instead of widening the box.
    label_->setMinimumWidth(260);
    label_->setMaximumWidth(460);
    ok_ = new QPushButton(QStringLiteral("OK"), panel_);
    ok_->setObjectName(QStringLiteral("Btn_MessageOK"));
    ok_->setDefault(true);
    ok_->setCursor(Qt::PointingHandCursor);
    QFont f = font();
    if (!fontFamily.isEmpty()) f.setFamily(fontFamily);
    f.setPointSize(11);
    label_->setFont(f);
    ok_->setFont(f);
    auto* v = new QVBoxLayout(panel_);
    v->setContentsMargins(28, 24, 28, 20);
    v->setSpacing(18);
    v->addWidget(label_);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok_);
    h->addStretch();
    v->addLayout(h);
    // The panel is sized from its layout first, because both the centring below and the window's
    // adjustSize depend on that size.
    panel_->adjustSize();
    if (layered_) {
        // Centres the panel in the owner-sized box: with a 1030x662 owner and a 316x120 panel, the
        // panel goes to (357, 271).
        panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
    } else {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(panel_);
        adjustSize();
        // Its own window: cut to the panel's rounded corners, which would otherwise show black
        // where translucent windows are not blended.
        setMask(RoundedRegion(rect(), 8));
    }
    // Finish is connected before Exec connects the loop's quit, and slots run in the order they
    // were connected, so on a click done_ is set and the box is hidden before the loop ends.
    connect(ok_, &QPushButton::clicked, this, &MessageBox::Finish);
    hide();
}

QString MessageBox::Text() const {
    return label_->text();
}

// When not layered, the box is centred on the owner's frame geometry on each call: a frame at
// (100, 50) of 1030x662 and a 316x120 box give (457, 321).
void MessageBox::Exec() {
    if (!layered_ && owner_) {
        const QRect g = owner_->frameGeometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    // If the box is deleted while the loop runs, destroyed quits the loop and self becomes null,
    // so hide() is not called on a deleted box.
    QPointer<MessageBox> self(this);
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(ok_, &QPushButton::clicked, &loop, &QEventLoop::quit);
    show();
    raise();
    if (!layered_) activateWindow();
    ok_->setFocus();
    // done_ is never reset, so a second Exec on a box that was already confirmed shows it and
    // returns at once.
    if (!done_) loop.exec(QEventLoop::DialogExec);
    if (self) hide();
}

void MessageBox::Finish() {
    done_ = true;
    hide();
}

// Only the layered box paints, filling the owner's full rect as the Backdrop does; the windowed
// form leaves its look to the panel's style sheet and the mask.
void MessageBox::paintEvent(QPaintEvent*) {
    if (!layered_) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 120));
}

// Escape, Return and Enter all go through click(), so Finish runs and the loop quits exactly as
// for a mouse click; other keys pass on to QWidget.
void MessageBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ok_->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MessageBox::closeEvent(QCloseEvent* e) {
    // Closing the box's window counts as OK.
    if (!done_) ok_->click();
    e->accept();
}

// Without layering, or without an owner, this is plain exec(). When layered, the result stays
// Rejected unless finished() delivers another value.
int RunDialog(QDialog* dialog, QWidget* owner, bool layered) {
    if (!layered || !owner) return dialog->exec();
    auto* backdrop = new Backdrop(owner);
    // As a layer the dialog has no window frame: a panel in the dialogs' colours holds its title
    // and the dialog, which paints its own background (a child widget does not by itself).
    auto* panel = new QFrame(backdrop);
    panel->setObjectName(QStringLiteral("Pnl_Dialog"));
    panel->setStyleSheet(QStringLiteral(
        "#Pnl_Dialog { background: #1E232C; border: 1px solid #2C333F; border-radius: 8px; }"
        "#lbl_DialogTitle { color: #E6EAF0; background: transparent; font-weight: bold; }"));
    auto* title = new QLabel(dialog->windowTitle(), panel);
    title->setObjectName(QStringLiteral("lbl_DialogTitle"));
    title->setFont(dialog->font());
    QWidget* formerParent = dialog->parentWidget();
    const Qt::WindowFlags formerFlags = dialog->windowFlags();
    // Qt::Widget drops the window flags so the dialog embeds in the panel; formerFlags brings them
    // back afterwards.
    dialog->setParent(panel, Qt::Widget);
    dialog->setAutoFillBackground(true);
    // No size grip: the layer is not resized.
    const bool formerGrip = dialog->isSizeGripEnabled();
    dialog->setSizeGripEnabled(false);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);
    column->addWidget(title);
    column->addWidget(dialog, 1);
    // Room for the dialog, within the window less a margin.
    const QSize room = owner->size() - QSize(40, 40);
    // The panel's hint is raised to at least 640x440 and then capped at the owner size less 40 on
    // each axis. For example, a 500x600 hint in a 1030x662 owner becomes 640x600 and is centred at
    // (195, 31).
    const QSize size = panel->sizeHint().expandedTo(QSize(640, 440)).boundedTo(room);
    panel->resize(size);
    panel->move((owner->width() - size.width()) / 2, (owner->height() - size.height()) / 2);
    backdrop->show();
    backdrop->raise();
    QEventLoop loop;
    int result = QDialog::Rejected;
    // The lambda captures result and loop by reference; both live in this frame until exec
    // returns. finished() comes from the dialog's own done(), accept() or reject().
    QObject::connect(dialog, &QDialog::finished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    dialog->show();
    // The keyboard goes to the control the dialog chose (the file dialog's name box), else to the
    // first control that takes focus.
    QWidget* focus = dialog->focusWidget();
    if (!focus || focus == dialog) {
        // Walks the focus chain from the dialog until it comes back round, taking the first
        // descendant that is visible, enabled and reachable by Tab.
        for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
            if (dialog->isAncestorOf(w) && w->isVisibleTo(dialog) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                focus = w;
                break;
            }
        }
    }
    if (focus) focus->setFocus(Qt::PopupFocusReason);
    loop.exec(QEventLoop::DialogExec);
    dialog->hide();
    // The caller owns the dialog: it leaves the panel before the panel goes.
    column->removeWidget(dialog);
    dialog->setParent(formerParent, formerFlags);
    dialog->setSizeGripEnabled(formerGrip);
    delete backdrop;
    return result;
}

}  // namespace tkmv
