// What the window tests of the macro page and of the recoil page's macro editor share: their
// dialogs answered, their lists by object name, the rows they show, a row selected, and right
// presses and clicks on a row.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>

#include "app/ui/window_fixture.h"

namespace tkmv::testing {

class EventListTest : public WindowTest {
  protected:
    // Answers a dialog that has just been shown with the first of `answers` once it runs: typed
    // into its edits (a comma between the parts for each edit) and confirmed, or for an empty
    // answer (or none left) closed.
    static void AnswerFrom(QWidget* dialog, std::deque<QString>& answers) {
        const QString answer = answers.empty() ? QString() : answers.front();
        if (!answers.empty()) answers.pop_front();
        QPointer<QWidget> d(dialog);
        QTimer::singleShot(0, dialog, [d, answer] {
            if (!d) return;
            if (answer.isEmpty()) {
                Click(d->findChild<QWidget*>("IB_Close"));
                return;
            }
            const QStringList parts = answer.split(',');
            const auto edits = d->findChildren<QLineEdit*>();
            for (qsizetype i = 0; i < parts.size() && i < edits.size(); ++i) {
                edits[i]->setText(parts[i]);
            }
            Click(d->findChild<QWidget*>("IB_Confirm"));
        });
    }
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
