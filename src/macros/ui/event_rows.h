// What the event lists of the macro page and of the hidden recoil-macro editor share: the icons of
// their rows and the pop-up row menus.
#pragma once

#include <QIcon>
#include <QPoint>

class QFrame;

namespace tkmv {

// The icon of an event row, by the line's type (0, 1, 2, 3, 7, 8).
QIcon EventIcon(int type);

// Lays the menu's entries (its direct SkinLabel children) out one a row and shows it at the
// global point `global`, kept inside its parent.
void ShowPopupMenu(QFrame* panel, QPoint global);

}  // namespace tkmv
