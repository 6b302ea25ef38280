/*
 * Derives the dialog-unit base from a font: the width of the 52 letters is divided by 26 and
 * halved with rounding, so 364 pixels give (14+1)/2 = 7. Both values are at least 1.
 */
#include "gui/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace tw::gui {

DialogUnits DialogUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.char_width = (width / 26 + 1) / 2;
    units.char_height = metrics.height();
    if (units.char_width < 1) units.char_width = 1;
    if (units.char_height < 1) units.char_height = 1;
    return units;
}

}  // namespace tw::gui
