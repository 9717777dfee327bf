// The keyboard and screen-reader side of the skinned window, kept in one place.
//
// The skinned pages are made of SkinLabels (pictures with caption labels on them) that only report
// pointer clicks. This layer gives them what a desktop's assistive technology and a keyboard user
// need:
//
// - an accessible interface per label (installed as a QAccessible factory): role, name in the
//   current language, state and a default action that does what a click does;
// - containers (the window, the pages, the pop-up panels and boxes) that leave decorative pictures
//   and covers out of the tree;
// - focus for the controls that act when clicked, Enter/Space to activate, the arrow keys within a
//   group (the navigation bar, a family of options, the value bars) and a focus mark;
// - a Tab order per page: the navigation bar first, then the page's controls as built.
//
// What a label is comes, in this order, from its own SkinRole (set by a builder or view), from the
// table of name patterns in accessibility.cpp (bars, colour pickers, covers, backgrounds), and
// otherwise from the label itself: a label whose clicked/pressed signal is connected is a control
// (a check box or radio when its picture, or the picture under it, is a check or radio picture; a
// menu item in a pop-up panel; a push button otherwise), an unconnected label with text is static
// text, and an unconnected picture is decoration, hidden.
#pragma once

#include <functional>
#include <string_view>

#include <QAccessible>
#include <QString>

class QWidget;

namespace tkmv {

class SkinLabel;
struct ShellControls;

// Installs the accessible interface factory (once per process). Call before the window's
// accessible objects are first asked for (BuildMainWindowControls does).
void InstallSkinAccessibility();

// The texts of the current language by key ("Tip001"), for the names and descriptions of the
// controls that show no caption of their own; an empty answer keeps the built-in English words.
void SetSkinNameTexts(std::function<QString(std::string_view key)> texts);
// The text of `key` in the current language, or `english` when the language has none.
QString SkinNameText(const char* key, const char* english);

// What the layer makes of a label.
struct SkinAccess {
    QAccessible::Role role = QAccessible::NoRole;  // NoRole: hidden from assistive technology
    QString name;
    QString value;  // the shown value of a bar
    bool interactive = false;
    bool checkable = false;
    bool checked = false;
};
SkinAccess DescribeSkinLabel(const SkinLabel& label);

// "Btn_SaveMacro" -> "Save Macro": the last resort for the name of a control without caption
// (words a screen reader can say, but no language's).
QString NameFromObjectName(const QString& objectName);

// Whether a visible page cover lies over the widget (it then takes no clicks, so no action either).
bool IsCovered(const QWidget& widget);

// Presses the label as a click would; nothing when it is hidden, disabled or covered. True when
// pressed.
bool PressSkinLabel(SkinLabel& label);

// Sets the Tab order of the pages 1..5: the navigation bar (profiles, pages, files, resets,
// languages, exit), then each page's own controls in the order they were built. Names the pages'
// native edits and lists that have no caption of their own.
void ArrangeTabOrder(const ShellControls& shell);

// Tells assistive technology that the names below `root` changed (after a language switch: the
// picture controls take their names from captions and values).
void NotifySkinNamesChanged(QWidget* root);

}  // namespace tkmv
