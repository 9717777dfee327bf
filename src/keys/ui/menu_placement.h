// Where the function menu's panels open, as plain functions of rectangles (no widgets), so that the
// rules can be checked on their own. All rectangles are in window coordinates unless said
// otherwise; the window is the main window (the key pages' size, or the engineer page's).
#pragma once

#include <algorithm>

namespace tkmv::menu_place {

struct Size {
    int width = 0;
    int height = 0;
};

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Moves a panel of `size` at `p` so that it lies inside the window (its top-left corner wins
// when the panel is larger than the window).
inline Point KeepInside(Point p, Size size, Size window) {
    p.x = std::max(0, std::min(p.x, window.width - size.width));
    p.y = std::max(0, std::min(p.y, window.height - size.height));
    return p;
}

// Pnl_Main opened from a key label: its top-left corner at the label's centre; it opens to the
// left of the centre when it would reach the window's right edge, and upwards when it would reach
// the bottom edge.
inline Point AtKeyLabel(Box label, Size menu, Size window) {
    const int cx = label.left + label.width / 2;
    const int cy = label.top + label.height / 2;
    Point p;
    p.x = label.Right() + menu.width < window.width ? cx : cx - menu.width;
    p.y = label.Bottom() + menu.height < window.height ? cy : cy - menu.height;
    return KeepInside(p, menu, window);
}

// Pnl_Main opened from a button editor of the engineer key table (`editor` and `page` in the
// engineer page's coordinates): its left edge 10 pixels right of the editor's left edge, or its
// right edge 10 pixels right of the editor's right edge when it would pass the page's right edge;
// its bottom edge 38 pixels below the editor's top. The editors of the first rows lie less than a
// menu's height below the page top: there the menu is kept inside the page.
inline Point AtEngineerEditor(Box editor, Size menu, Size page) {
    Point p;
    p.x = editor.left + 10 + menu.width <= page.width ? editor.left + 10
                                                      : editor.Right() + 10 - menu.width;
    p.y = editor.top + 38 - menu.height;
    return KeepInside(p, menu, page);
}

// A second-level panel (or the list LB_Name / LB_Script) opened by an entry of Pnl_Main
// (`entry` in Pnl_Main's coordinates): right of the entry, level with it. When Pnl_Main and the
// two widest levels that may follow it (Pnl_Special and a third-level panel of `level3Width`)
// would reach the window's right edge, the cascade opens to the left of Pnl_Main instead; when the
// panel would reach the bottom edge, its bottom is level with the entry's bottom.
inline Point Level2(Box main, Box entry, Size panel, int specialWidth, int level3Width,
                    Size window) {
    Point p;
    const bool flip = main.left + main.width + specialWidth + level3Width >= window.width;
    p.x = flip ? main.left - panel.width : main.left + entry.Right() + 2;
    const int top = main.top + entry.top;
    p.y = top + panel.height >= window.height ? main.top + entry.Bottom() - panel.height : top;
    return KeepInside(p, panel, window);
}

// A third-level panel opened by an entry of Pnl_Special (`entry` in Pnl_Special's coordinates):
// the same rule one level further, flipping to the left of Pnl_Special when Pnl_Main, Pnl_Special
// and the panel would reach the window's right edge.
inline Point Level3(Box main, Box special, Box entry, Size panel, Size window) {
    Point p;
    const bool flip = main.left + main.width + special.width + panel.width >= window.width;
    p.x = flip ? special.left - panel.width : special.left + entry.Right() + 2;
    const int top = special.top + entry.top;
    p.y = top + panel.height >= window.height ? special.top + entry.Bottom() - panel.height : top;
    return KeepInside(p, panel, window);
}

}  // namespace tkmv::menu_place
