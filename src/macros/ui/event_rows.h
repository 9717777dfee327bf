// What the lists of the macro page and of the hidden recoil-macro editor share: the icons of the
// event rows and the pop-up row menus.
#pragma once

#include <QIcon>
#include <QPoint>
#include <functional>
#include <vector>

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

// The selected row of a list: its current row when that is selected, else -1.
int SelectedRow(const QListWidget* list);

// A right press selects `item` (the row under the pointer), as a left press would; without an
// item (below the last row) it clears the list's selection.
void SelectPressedRow(QListWidget* list, QListWidgetItem* item);

// A list's pop-up menu: a left press on the list closes the page's menus; a right press closes
// them and selects the row under the pointer (SelectPressedRow), then tells `pressed`; the
// release calls `open` with the row under the pointer and the pointer's global place. While
// `busy` says so (a recording runs) the list's presses are left alone.
struct RowMenu {
    std::function<void()> closeMenus;
    std::function<void(QListWidgetItem* item, QPoint global)> open;
    std::function<void(QListWidgetItem* item)> pressed;
    std::function<bool()> busy;
};
void WatchRowMenu(QListWidget* list, RowMenu menu);

// Recording leaves out the click on a record button (the one that stops it): whether `widget`
// is one of `buttons` or lies inside one, and whether the pointer is over a shown one of them.
bool IsOrInside(const QWidget* widget, const std::vector<const QWidget*>& buttons);
bool PointerOver(const std::vector<const QWidget*>& buttons);

}  // namespace tkmv
