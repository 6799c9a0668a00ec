/*
 * Builds the product icon from two pixmaps, 32 and 16 pixels square. Each one is painted from the
 * same 32-unit design, scaled to its size: a rounded panel, a mountain outline, an elliptical lake
 * and a dark border.
 */
#include "setup/dialog/ProductIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace setup {
namespace {

QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size/32 lets every coordinate below stay on a 32-unit grid. At 16 pixels each
    // unit is half a pixel.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xDC, 0xEE, 0xFA));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    QPainterPath mountains;
    mountains.moveTo(2, 20);
    mountains.lineTo(11, 7);
    mountains.lineTo(16, 14);
    mountains.lineTo(21, 9);
    mountains.lineTo(30, 20);
    mountains.closeSubpath();
    painter.setBrush(QColor(0x5A, 0x6B, 0x7A));
    painter.drawPath(mountains);
    painter.setBrush(QColor(0x1E, 0x64, 0xB4));
    painter.drawEllipse(QRectF(3, 18, 26, 11));
    painter.setPen(QPen(QColor(0x20, 0x30, 0x40), 1.2));
    painter.setBrush(Qt::NoBrush);
    // The border is drawn last and with no brush, so it lies over the mountains and the lake
    // without filling them.
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    return pixmap;
}

} // namespace

QIcon ProductIcon() {
    QIcon icon;
    icon.addPixmap(Draw(32));
    icon.addPixmap(Draw(16));
    return icon;
}

} // namespace setup
