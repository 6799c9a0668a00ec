/*
 * Draws the console's icon pictures with QPainter on a transparent square pixmap. Each picture is
 * laid out on a 16-unit grid. DrawShellIcon scales the painter by size / 16, so the same shapes
 * and pen widths serve 16- and 32-pixel icons. It picks the helper by index and leaves an index
 * with no picture fully transparent.
 */
#include "console/window/browse/ShellIconPictures.h"

#include "console/window/browse/ShellIconList.h"

#include <QPainter>
#include <QPainterPath>

namespace console::window {
namespace {

// Colours shared by the pictures; kSea and kLand serve both the globe and the network boxes.
const QColor kOutline(0, 0, 0);
const QColor kCase(192, 192, 192);
const QColor kScreen(0, 0, 128);
const QColor kScreenLight(0, 128, 128);
const QColor kSea(0, 64, 192);
const QColor kLand(0, 160, 64);
const QColor kFolder(255, 208, 64);
const QColor kCable(64, 64, 64);

// A monitor on a stand with a keyboard, in a 12 by 13 box at (x, y) of the 16-unit grid.
void DrawComputer(QPainter& painter, qreal x, qreal y, qreal scale = 1.0) {
    // save and restore keep this picture's translate and scale from reaching later drawing on the
    // same painter, which the domain icon needs when it draws two computers in a row.
    painter.save();
    painter.translate(x, y);
    painter.scale(scale, scale);
    painter.setPen(QPen(kOutline, 0.8));
    painter.setBrush(kCase);
    painter.drawRect(QRectF(0.5, 0.5, 11, 8));
    QLinearGradient screen(2, 2, 10, 7);
    screen.setColorAt(0, kScreenLight);
    screen.setColorAt(1, kScreen);
    painter.setBrush(screen);
    painter.drawRect(QRectF(2, 2, 8, 5));
    painter.setBrush(kCase);
    painter.drawRect(QRectF(4.5, 8.5, 3, 1.5));
    painter.drawRect(QRectF(0.5, 10.5, 11, 2.5));
    painter.restore();
}

void DrawGlobe(QPainter& painter, const QRectF& box) {
    painter.setPen(QPen(kOutline, 0.8));
    painter.setBrush(kSea);
    painter.drawEllipse(box);
    // The land is two closed curves placed by fractions of the box, so the globe fits a box of any
    // size.
    QPainterPath land;
    const qreal w = box.width();
    const qreal h = box.height();
    land.moveTo(box.left() + w * 0.25, box.top() + h * 0.15);
    land.cubicTo(box.left() + w * 0.55, box.top() + h * 0.2, box.left() + w * 0.45, box.top() + h * 0.55,
                 box.left() + w * 0.2, box.top() + h * 0.6);
    land.closeSubpath();
    land.moveTo(box.left() + w * 0.6, box.top() + h * 0.45);
    land.cubicTo(box.left() + w * 0.95, box.top() + h * 0.45, box.left() + w * 0.8, box.top() + h * 0.9,
                 box.left() + w * 0.55, box.top() + h * 0.85);
    land.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLand);
    painter.drawPath(land);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Insetting by 30% of the width on each side leaves a narrow ellipse for a meridian, and with
    // the line across the centre it draws the globe's grid in translucent white.
    painter.drawEllipse(box.adjusted(w * 0.3, 0, -w * 0.3, 0));
    painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
}

// Three boxes joined by a cable: a network provider or another container.
void DrawNetwork(QPainter& painter) {
    painter.setPen(QPen(kCable, 1.0));
    painter.drawLine(QPointF(3, 12), QPointF(13, 12));
    painter.drawLine(QPointF(8, 7), QPointF(8, 12));
    painter.setPen(QPen(kOutline, 0.8));
    painter.setBrush(kLand);
    painter.drawRect(QRectF(5, 1.5, 6, 5));
    painter.setBrush(kSea);
    painter.drawRect(QRectF(0.5, 10, 5, 4.5));
    painter.drawRect(QRectF(10.5, 10, 5, 4.5));
}

void DrawShare(QPainter& painter) {
    painter.setPen(QPen(kOutline, 0.8));
    painter.setBrush(kFolder);
    QPainterPath folder;
    folder.moveTo(1, 3);
    folder.lineTo(6, 3);
    folder.lineTo(7, 4.5);
    folder.lineTo(15, 4.5);
    folder.lineTo(15, 11.5);
    folder.lineTo(1, 11.5);
    folder.closeSubpath();
    painter.drawPath(folder);
    painter.setPen(QPen(kCable, 1.2));
    painter.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
    painter.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
}

} // namespace

QPixmap DrawShellIcon(int index, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 32 the scale is 2, so a rectangle 11 units wide in the grid comes out 22 pixels
    // wide.
    painter.scale(size / 16.0, size / 16.0);
    switch (index) {
    case kShellIconEntireNetwork:
        DrawGlobe(painter, QRectF(1, 1, 14, 14));
        break;
    case kShellIconGeneric:
        DrawNetwork(painter);
        break;
    case kShellIconServer:
        DrawComputer(painter, 2, 1.5);
        break;
    case kShellIconDomain:
        // At scale 0.75 each 12 by 13 computer is 9 by 9.75 units, so the second, placed at (6.5,
        // 5.5), ends at 15.5 across and 15.25 down, inside the grid and overlapping the first.
        DrawComputer(painter, 0, 0, 0.75);
        DrawComputer(painter, 6.5, 5.5, 0.75);
        break;
    case kShellIconShare:
        DrawShare(painter);
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace console::window
