// Dialog units to pixels, as the platform's dialog manager converts them: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its character height. A window laid out in
// these units keeps its proportions at any font size and scale factor.
#pragma once

#include <QFont>
#include <QRect>

namespace tw::gui {

struct DialogUnits {
    int char_width = 0;   // average width of the 52 Latin letters, rounded
    int char_height = 0;  // the font's line height

    int X(int units) const { return (units * char_width + 2) / 4; }
    int Y(int units) const { return (units * char_height + 4) / 8; }
    QRect Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }
};

DialogUnits DialogUnitsOf(const QFont& font);

}  // namespace tw::gui
