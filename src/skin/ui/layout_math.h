// Placement rules of the skin layout as plain functions (no widgets), so they can be checked on
// their own. X, Y are an element's "_X"/"_Y" values; sizes are those of the pictures involved.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

namespace tkmv::layout {

// button: the caption label covers the picture at (X, Y).
inline QRect ButtonLabel(QPoint xy, QSize picture) {
    return QRect(xy, picture);
}

// page button: the caption leaves `front` pixels free at the front and `back` at the back.
inline QRect PageButtonLabel(QPoint xy, QSize picture, int front, int back) {
    return QRect(xy.x() + front, xy.y(), picture.width() - front - back, picture.height());
}

// option: the label sits at (X - 4, Y - 2), its size unchanged.
inline QPoint OptionLabel(QPoint xy) {
    return xy + QPoint(-4, -2);
}

// check: the label at (X - 2, Y), 4 pixels wider and higher than the picture.
inline QRect CheckLabel(QPoint xy, QSize picture) {
    return QRect(xy.x() - 2, xy.y(), picture.width() + 4, picture.height() + 4);
}

// combo option: the label at (X, Y - 2), its size unchanged.
inline QPoint ComboOptionLabel(QPoint xy) {
    return xy + QPoint(0, -2);
}

// Speed bars: cell i (1-based) of width w adjoins the previous one; its number label lies 4 px
// right and 20 px below the cell's corner.
inline QPoint SpeedCell(QPoint xy, int cellWidth, int i) {
    return xy + QPoint((i - 1) * cellWidth, 0);
}
inline QPoint SpeedLabel(QPoint xy, int cellWidth, int i) {
    return SpeedCell(xy, cellWidth, i) + QPoint(4, 20);
}

// Step-time bar: cell i at (X + (i - 1) * (D + w), Y).
inline QPoint GapCell(QPoint xy, int gap, int cellWidth, int i) {
    return xy + QPoint((i - 1) * (gap + cellWidth), 0);
}

// CPI level cells: orientation 0 stacks cell i upwards from (X, Y), 1 lines them up to the right;
// any other orientation leaves the cells where they are (no position).
inline std::optional<QPoint> CpiCell(int orientation, QPoint xy, int gap, QSize cell, int i) {
    if (orientation == 0) return xy - QPoint(0, (i - 1) * (gap + cell.height()));
    if (orientation == 1) return xy + QPoint((i - 1) * (gap + cell.width()), 0);
    return std::nullopt;
}

// The skin numbers the key labels in another order: skin entry "Key<e>" places label Key<k>.
inline int KeyLabelOfSkinEntry(int entry) {
    static constexpr int kMap[13] = {0, 1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12};
    return entry >= 1 && entry <= 12 ? kMap[entry] : 0;
}

// A layout colour R + 256 G + 65536 B (components already combined, as the layouts may spill a
// component above 255 into the next one).
inline QColor ColourOf(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace tkmv::layout
