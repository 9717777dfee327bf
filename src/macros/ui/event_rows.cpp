#include "macros/ui/event_rows.h"

#include <QCursor>
#include <QFrame>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <map>

#include "skin/ui/skin_label.h"

namespace tkmv {

// The icon of an event row, by the line's type: 0 delay (a clock), 1 press (arrow down),
// 2 release (arrow up), 3 move (a cross of arrows), 7 repeat start (a loop), 8 repeat end (a
// bar).
QIcon EventIcon(int type) {
    static std::map<int, QIcon> cache;
    if (auto it = cache.find(type); it != cache.end()) return it->second;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0x4f, 0xa3, 0xe0), QColor(0x5c, 0xc0, 0x6e),
                              QColor(0xe0, 0x8a, 0x3c), QColor(0xb0, 0x7c, 0xe0),
                              QColor(0xe0, 0xc0, 0x3c)};
    auto pen = [&p](const QColor& c) { p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap)); };
    auto arrow = [&p](QPointF from, QPointF to, const QColor& c) {
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(from, to);
        const QPointF d =
            (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
        const QPointF n(-d.y(), d.x());
        p.drawLine(to, to - 7 * d + 6 * n);
        p.drawLine(to, to - 7 * d - 6 * n);
    };
    switch (type) {
        case 0:
            pen(colours[0]);
            p.drawEllipse(QPointF(16, 16), 12, 12);
            p.drawLine(QPointF(16, 16), QPointF(16, 8));
            p.drawLine(QPointF(16, 16), QPointF(22, 19));
            break;
        case 1:
            arrow({16, 4}, {16, 27}, colours[1]);
            break;
        case 2:
            arrow({16, 28}, {16, 5}, colours[2]);
            break;
        case 3:
            arrow({16, 16}, {16, 3}, colours[3]);
            arrow({16, 16}, {16, 29}, colours[3]);
            arrow({16, 16}, {3, 16}, colours[3]);
            arrow({16, 16}, {29, 16}, colours[3]);
            break;
        case 7: {
            pen(colours[4]);
            p.drawArc(QRectF(5, 5, 22, 22), 90 * 16, 270 * 16);
            arrow({16, 5}, {24, 5}, colours[4]);
            break;
        }
        default:
            pen(colours[4]);
            p.drawLine(QPointF(8, 6), QPointF(8, 26));
            p.drawLine(QPointF(16, 6), QPointF(16, 26));
            p.drawLine(QPointF(24, 6), QPointF(24, 26));
            break;
    }
    p.end();
    return cache[type] = QIcon(pixmap);
}

void ShowPopupMenu(QFrame* panel, QPoint global) {
    if (!panel) return;
    // The menu is as wide as its longest entry needs, at least 120 px.
    const QList<SkinLabel*> entries =
        panel->findChildren<SkinLabel*>(QString(), Qt::FindDirectChildrenOnly);
    int width = 120;
    for (const SkinLabel* e : entries) {
        width = std::max(width, e->fontMetrics().horizontalAdvance(e->text()) + 16);
    }
    int y = 2;
    for (SkinLabel* e : entries) {
        e->setGeometry(2, y, width - 4, 22);
        y += 24;
    }
    panel->resize(width, y);
    // At the pointer; above it when it would pass the bottom edge, left of it at the right edge.
    QWidget* area = panel->parentWidget();
    QPoint p = area->mapFromGlobal(global);
    if (p.y() + panel->height() > area->height()) p.ry() -= panel->height();
    if (p.x() + panel->width() > area->width()) p.rx() -= panel->width();
    panel->move(p);
    panel->raise();
    panel->show();
}

int SelectedRow(const QListWidget* list) {
    return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentRow()
                                                                            : -1;
}

void SelectPressedRow(QListWidget* list, QListWidgetItem* item) {
    if (item) {
        list->setCurrentItem(item);
        item->setSelected(true);
    } else {
        list->clearSelection();
        list->setCurrentRow(-1);
    }
}

namespace {

// Watches the viewport of a list for RowMenu (a child of the list, gone with it).
class RowMenuWatcher : public QObject {
  public:
    RowMenuWatcher(QListWidget* list, RowMenu menu) : QObject(list), list_(list), menu_(menu) {
        list->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease) {
            return false;
        }
        if (menu_.busy && menu_.busy()) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        const bool press = me->type() == QEvent::MouseButtonPress;
        if (me->button() == Qt::LeftButton) {
            if (press && menu_.closeMenus) menu_.closeMenus();
            return false;
        }
        if (me->button() != Qt::RightButton) return false;
        QListWidgetItem* item = list_->itemAt(me->position().toPoint());
        if (press) {
            if (menu_.closeMenus) menu_.closeMenus();
            SelectPressedRow(list_, item);
            if (menu_.pressed) menu_.pressed(item);
            return true;
        }
        if (menu_.open) menu_.open(item, me->globalPosition().toPoint());
        return true;
    }

  private:
    QListWidget* list_;
    RowMenu menu_;
};

}  // namespace

void WatchRowMenu(QListWidget* list, RowMenu menu) {
    if (list) new RowMenuWatcher(list, std::move(menu));
}

bool IsOrInside(const QWidget* widget, const std::vector<const QWidget*>& buttons) {
    return std::any_of(buttons.begin(), buttons.end(), [widget](const QWidget* b) {
        return b && (widget == b || b->isAncestorOf(widget));
    });
}

bool PointerOver(const std::vector<const QWidget*>& buttons) {
    const QPoint at = QCursor::pos();
    return std::any_of(buttons.begin(), buttons.end(), [at](const QWidget* b) {
        return b && b->isVisible() && QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).contains(at);
    });
}

}  // namespace tkmv
