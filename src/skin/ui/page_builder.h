// Helpers shared by the page builders of the main window (src/<subsystem>/ui/*_page.cpp).
//
// A Builder creates named controls as children of one parent. The skinned pages are plain
// containers: a background picture, page picture, button pictures with caption labels lying on
// them, and the few native controls (edits, lists, combo boxes). Their positions are set by the
// skin layout; the defaults given here only keep the controls tidy until the layout is applied.
//
// Include this header only from builder sources: its short helper names are not for the rest of
// the window code.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>

#include "skin/ui/skin_label.h"

namespace tkmv::build {

// prefix + n, as in N("Key", 3) == "Key3".
inline QString N(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

class Builder {
  public:
    explicit Builder(QWidget* parent) : parent_(parent) {}

    SkinLabel* Label(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new SkinLabel(parent_);
        return Init(w, name, geometry, visible);
    }
    // A picture control: no caption, takes its picture's size.
    SkinLabel* Picture(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = Label(name, geometry, visible);
        w->setScaledContents(false);
        return w;
    }
    QLineEdit* Edit(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QLineEdit(parent_);
        w->setFrame(true);
        return Init(w, name, geometry, visible);
    }
    QComboBox* Combo(const QString& name, QRect geometry = {}, const QStringList& items = {},
                     bool visible = true) {
        auto* w = new QComboBox(parent_);
        w->addItems(items);
        return Init(w, name, geometry, visible);
    }
    QCheckBox* Check(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QCheckBox(parent_);
        return Init(w, name, geometry, visible);
    }
    QRadioButton* Radio(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QRadioButton(parent_);
        return Init(w, name, geometry, visible);
    }
    QListWidget* List(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QListWidget(parent_);
        w->setFrameShape(QFrame::Box);
        return Init(w, name, geometry, visible);
    }
    QPlainTextEdit* Memo(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QPlainTextEdit(parent_);
        return Init(w, name, geometry, visible);
    }
    QFrame* Box(const QString& name, QRect geometry = {}, bool visible = true) {
        auto* w = new QFrame(parent_);
        return Init(w, name, geometry, visible);
    }
    // A colour swatch shape: a filled rectangle painted by the settings pages.
    QFrame* Swatch(const QString& name, QRect geometry = {}) {
        auto* w = new QFrame(parent_);
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(0x2a, 0x2f, 0x38));
        w->setPalette(p);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        return Init(w, name, geometry, true);
    }
    QPushButton* Push(const QString& name, QRect geometry = {}, const QString& text = {}) {
        auto* w = new QPushButton(text, parent_);
        return Init(w, name, geometry, true);
    }

  private:
    template <typename T>
    T* Init(T* w, const QString& name, QRect geometry, bool visible) {
        w->setObjectName(name);
        if (geometry.isValid()) w->setGeometry(geometry);
        if (!visible) w->hide();
        return w;
    }
    QWidget* parent_;
};

// Hidden radios prefix + first .. prefix + (first + Count - 1) in a hidden group of their own that
// records a choice of the page (exclusive among themselves only).
template <std::size_t Count>
std::array<QRadioButton*, Count> RadioGroup(QWidget* parent, const QString& name,
                                            const char* prefix, int first = 1) {
    auto* group = new QFrame(parent);
    group->setObjectName(name);
    group->hide();
    Builder b(group);
    std::array<QRadioButton*, Count> radios{};
    for (std::size_t i = 0; i < Count; ++i) radios[i] = b.Radio(N(prefix, first + int(i)));
    return radios;
}

// A numeric edit: its text is right-aligned.
inline QLineEdit* RightAligned(QLineEdit* edit) {
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A text button: a caption on a filled background (colours from the skin).
inline SkinLabel* TextButton(Builder& b, const QString& name, QSize size) {
    auto* label = b.Label(name, QRect(QPoint(0, 0), size));
    label->setAttribute(Qt::WA_TranslucentBackground, false);
    label->setAutoFillBackground(true);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace tkmv::build
