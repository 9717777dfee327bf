// What the window tests of the macro page and of the recoil page's macro editor share: their lists
// by object name, the rows they show, a row selected, and right presses and clicks on a row.
#pragma once

#include <QListWidget>
#include <QMouseEvent>
#include <QStringList>

#include "app/ui/window_fixture.h"

namespace tkmv::testing {

class EventListTest : public WindowTest {
  protected:
    QListWidget* List(const char* name) const { return W<QListWidget>(name); }
    static QStringList Rows(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    void Select(const char* list, int row) {
        QListWidget* l = List(list);
        l->clearSelection();
        l->setCurrentRow(row);
        l->item(row)->setSelected(true);
    }
    void RightPress(QListWidget* list, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &press);
    }
    // A right click on row `row` of a list (below the last row for -1): the press selects, the
    // release opens the list's menu.
    void RightClick(const char* name, int row) {
        QListWidget* list = List(name);
        const QPoint at = row >= 0 ? list->visualItemRect(list->item(row)).center()
                                   : QPoint(5, list->viewport()->height() - 2);
        RightPress(list, at);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &release);
    }
};

}  // namespace tkmv::testing
