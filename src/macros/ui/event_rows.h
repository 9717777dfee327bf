// What the event lists of the macro page and of the hidden recoil-macro editor share: the icons of
// their rows and the pop-up row menus.
#pragma once

#include <QIcon>
#include <QPoint>
#include <initializer_list>

class QFrame;
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace tkmv {

// The icon of an event row, by the line's type (0, 1, 2, 3, 7, 8).
QIcon EventIcon(int type);

// Lays the menu's entries (its direct SkinLabel children) out one a row and shows it at the
// global point `global`, kept inside its parent.
void ShowPopupMenu(QFrame* panel, QPoint global);

// A right press selects `item` (the row under the pointer), as a left press would; without an
// item (below the last row) it clears the list's selection.
void SelectPressedRow(QListWidget* list, QListWidgetItem* item);

// Recording leaves out the click on a record button (the one that stops it): whether `widget`
// is one of `buttons` or lies inside one, and whether the pointer is over a shown one of them.
bool IsOrInside(const QWidget* widget, std::initializer_list<const QWidget*> buttons);
bool PointerOver(std::initializer_list<const QWidget*> buttons);

}  // namespace tkmv
