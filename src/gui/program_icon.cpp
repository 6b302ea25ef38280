/*
 * Draws the program icon with QPainter at 16, 32, 48 and 64 pixels and puts all four in one QIcon,
 * from which Qt picks the closest size. Each size is drawn afresh with every measure a fraction of
 * it: a rounded square, four small squares along its lower part, and a bold white T above them.
 */
#include "gui/program_icon.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace tw::gui {

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0x8b));
    // At 32 pixels the margin is 2, the square 28 pixels wide, its corner radius about 5.3, and
    // each small square 3.2 pixels.
    const qreal margin = size / 16.0;
    painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    // A controller's terminal strip under the initial.
    painter.setBrush(QColor(0xf2, 0xb1, 0x34));
    const qreal pin = size / 10.0;
    for (int i = 0; i < 4; ++i) {
        painter.drawRect(QRectF(size * 0.2 + i * size * 0.17, size * 0.74, pin, pin));
    }
    QFont font;
    font.setBold(true);
    font.setPixelSize(size * 9 / 16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size * 0.78), Qt::AlignCenter, QStringLiteral("T"));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace tw::gui
