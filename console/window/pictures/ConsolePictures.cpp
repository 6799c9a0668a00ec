/*
 * Draws every console icon and bitmap with QPainter instead of loading them. Icons are drawn on a
 * 16 x 16 unit grid and scaled to the requested pixel size; DrawIcon maps an identifier to its
 * drawing and reports whether it knows it, which turns an unknown id into a null pixmap or an
 * empty icon. Bitmaps are painted at fixed sizes, the logo and the configuration picture on a
 * background of the colour CLogo and CPicture later mask out, and one cluster scene serves both
 * the picture and the splash.
 */
#include "console/window/pictures/ConsolePictures.h"

#include "console/window/pictures/ResourceIds.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace console::window {
namespace {

// Lamp colours shared by the traffic lights, the servers' power lamps, the document's marks and
// the cluster scene.
const QColor kLampOff(70, 70, 70);
const QColor kLampRed(230, 30, 30);
const QColor kLampYellow(250, 200, 0);
const QColor kLampGreen(20, 190, 40);

// A traffic light on a 16 x 16 grid: a dark housing with three lamps, `lit` the one that shines
// (0 red at the top, 1 yellow, 2 green); the lit lamp is drawn larger, with a light rim.
void DrawTrafficLight(QPainter& painter, int lit) {
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(QColor(45, 45, 45));
    painter.drawRoundedRect(QRectF(3.5, 0.4, 9, 15.2), 2.2, 2.2);
    const QColor lamps[] = {kLampRed, kLampYellow, kLampGreen};
    for (int lamp = 0; lamp < 3; ++lamp) {
        // Lamps are 4.9 units apart, tops at 0.9, 5.8 and 10.7, so a lit green lamp ends at 15.3,
        // inside the housing, which ends at 15.6.
        const double top = 0.9 + lamp * 4.9;
        if (lamp == lit) {
            painter.setPen(QPen(lamps[lamp].lighter(150), 0.7));
            painter.setBrush(lamps[lamp]);
            painter.drawEllipse(QRectF(4.7, top, 6.6, 4.6));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kLampOff);
            painter.drawEllipse(QRectF(5.9, top + 1, 4.2, 2.8));
        }
    }
}

// A filled circle inset one unit from the grid's edge, rimmed in a darker shade of its own colour.
void DrawDisc(QPainter& painter, const QColor& colour) {
    painter.setPen(QPen(colour.darker(140), 0.8));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
}

void DrawFailDisc(QPainter& painter) {
    DrawDisc(painter, QColor(210, 20, 20));
    // A white cross from (5, 5) to (11, 11) and from (11, 5) to (5, 11), centred on the disc's
    // centre at (8, 8).
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
}

void DrawInfoDisc(QPainter& painter) {
    DrawDisc(painter, QColor(20, 160, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(6.8, 3, 2.4, 2.4));
    painter.drawRect(QRectF(6.9, 6.5, 2.2, 6.5));
}

void DrawExclamation(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    QPainterPath bar;
    // A bar tapering from 4.4 units wide at the top to 2 units at y = 10.5, with the dot below it
    // from y = 12 to 15.4.
    bar.moveTo(5.8, 1);
    bar.lineTo(10.2, 1);
    bar.lineTo(9, 10.5);
    bar.lineTo(7, 10.5);
    bar.closeSubpath();
    painter.drawPath(bar);
    painter.drawEllipse(QRectF(6.3, 12, 3.4, 3.4));
}

void DrawPage(QPainter& painter, bool pencil) {
    QPainterPath page;
    // A sheet with its top right corner cut from (10, 1) to (13, 4); the two lines after the fill
    // draw the folded flap.
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13, 4);
    page.lineTo(13, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.drawLine(QPointF(10, 1), QPointF(10, 4));
    painter.drawLine(QPointF(10, 4), QPointF(13, 4));
    painter.setPen(QPen(QColor(120, 120, 120), 0.8));
    // Four text rules, at y = 6, 8, 10 and 12.
    for (double y = 6; y < 14; y += 2) {
        painter.drawLine(QPointF(5, y), QPointF(11, y));
    }
    if (pencil) {
        painter.setPen(QPen(QColor(60, 60, 60), 0.6));
        painter.setBrush(QColor(240, 190, 30));
        QPainterPath body;
        // The pencil lies across the page from the grid's right edge at x = 16 down to its point
        // near (7, 15).
        body.moveTo(14.5, 5.5);
        body.lineTo(16, 7);
        body.lineTo(9, 14);
        body.lineTo(7, 15);
        body.lineTo(7.5, 13);
        body.closeSubpath();
        painter.drawPath(body);
    }
}

// A tower server on the 16 x 16 grid, its left edge at `x`.
void DrawServer(QPainter& painter, double x, const QColor& front) {
    // The case is 5.5 units wide, so servers placed at x = 0.8 and 9.7 span 0.8 to 6.3 and 9.7 to
    // 15.2.
    painter.setPen(QPen(Qt::black, 0.7));
    painter.setBrush(front);
    painter.drawRect(QRectF(x, 2, 5.5, 12.5));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRect(QRectF(x + 1, 4, 3.5, 1.2));
    painter.drawRect(QRectF(x + 1, 6.5, 3.5, 1.2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLampGreen);
    painter.drawEllipse(QRectF(x + 2, 11.5, 1.6, 1.6));
}

void DrawProgram(QPainter& painter) {
    DrawServer(painter, 0.8, QColor(190, 200, 215));
    DrawServer(painter, 9.7, QColor(190, 200, 215));
    painter.setPen(QPen(QColor(0, 70, 160), 1.4));
    // The link runs exactly between the two cases' facing edges, 6.3 and 9.7, with a blue node
    // centred at x = 8 drawn over it.
    painter.drawLine(QPointF(6.3, 9), QPointF(9.7, 9));
    painter.setPen(QPen(QColor(0, 70, 160), 0.8));
    painter.setBrush(QColor(0, 110, 210));
    painter.drawEllipse(QRectF(5.8, 7.3, 4.4, 3.4));
}

void DrawDocument(QPainter& painter) {
    DrawPage(painter, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLampGreen);
    painter.drawEllipse(QRectF(4.2, 5.2, 1.8, 1.8));
    painter.setBrush(kLampRed);
    painter.drawEllipse(QRectF(4.2, 9.2, 1.8, 1.8));
}

void DrawNodes(QPainter& painter) {
    DrawServer(painter, 0.8, QColor(215, 215, 190));
    DrawServer(painter, 9.7, QColor(215, 215, 190));
    painter.setPen(QPen(Qt::black, 0.8));
    // Short drops at x = 3.5 and 12.4, near each case's centre, and a line joining them under both
    // servers.
    painter.drawLine(QPointF(3.5, 15), QPointF(3.5, 15.5));
    painter.drawLine(QPointF(12.4, 15), QPointF(12.4, 15.5));
    painter.drawLine(QPointF(3.5, 15.5), QPointF(12.4, 15.5));
}

bool DrawIcon(QPainter& painter, UINT id) {
    switch (id) {
    case kIconProgram:
        DrawProgram(painter);
        return true;
    case kIconDocument:
        DrawDocument(painter);
        return true;
    case kIconNodes:
        DrawNodes(painter);
        return true;
    case kIconPage:
        DrawPage(painter, false);
        return true;
    case kIconPageEdit:
    case kIconPageEdit2:
        DrawPage(painter, true);
        return true;
    case kIconRedLamp:
        DrawTrafficLight(painter, 0);
        return true;
    case kIconYellowLamp:
        DrawTrafficLight(painter, 1);
        return true;
    case kIconGreenLamp:
        DrawTrafficLight(painter, 2);
        return true;
    case kIconFailDisc:
        DrawFailDisc(painter);
        return true;
    case kIconInfoDisc:
        DrawInfoDisc(painter);
        return true;
    case kIconExclamation:
        DrawExclamation(painter);
        return true;
    // Unknown identifiers draw nothing and tell the caller to give back a null pixmap.
    default:
        return false;
    }
}

// Two servers beside a disk array, joined by cables: the picture of the configuration page and
// of the splash, drawn into `area` (aspect about 5:3).
void DrawClusterScene(QPainter& painter, const QRectF& area, const QColor& cable) {
    // Saved and restored around the drawing so the caller's transform, pen, brush and hints are
    // unchanged afterwards.
    painter.save();
    painter.translate(area.topLeft());
    // The scene is laid out on a 270 x 162 grid and scaled to `area`; for the splash's 444 x 266
    // area that is about 1.64 in both directions.
    painter.scale(area.width() / 270.0, area.height() / 162.0);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto server = [&](double x) {
        QLinearGradient front(x, 0, x + 60, 0);
        front.setColorAt(0, QColor(200, 208, 220));
        front.setColorAt(1, QColor(140, 150, 170));
        painter.setPen(QPen(QColor(30, 30, 40), 1.5));
        painter.setBrush(front);
        painter.drawRoundedRect(QRectF(x, 20, 60, 120), 4, 4);
        painter.setBrush(QColor(45, 45, 55));
        for (int bay = 0; bay < 3; ++bay) {
            painter.drawRect(QRectF(x + 8, 32 + bay * 16, 44, 9));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(kLampGreen);
        painter.drawEllipse(QRectF(x + 10, 120, 7, 7));
    };
    server(10);
    server(200);
    painter.setPen(QPen(QColor(30, 30, 40), 1.5));
    painter.setBrush(QColor(70, 80, 100));
    painter.drawRoundedRect(QRectF(100, 60, 70, 80), 4, 4);
    painter.setBrush(QColor(170, 180, 195));
    for (int disk = 0; disk < 4; ++disk) {
        painter.drawRect(QRectF(108, 68 + disk * 17, 54, 11));
    }
    painter.setPen(QPen(cable, 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(70, 100), QPointF(100, 100));
    painter.drawLine(QPointF(170, 100), QPointF(200, 100));
    // The upper half of an ellipse from x = 40 to 230 (angles in sixteenths of a degree), arching
    // over the disk array between the two servers' centres.
    painter.drawArc(QRectF(40, 4, 190, 40), 0, 180 * 16);
    painter.restore();
}

QPixmap DrawLogo() {
    // Sixteen colours on black: black is the logo's transparent colour.
    QPixmap logo(96, 18);
    logo.fill(Qt::black);
    QPainter painter(&logo);
    painter.setPen(QColor(0, 0, 170));
    painter.setBrush(QColor(0, 0, 170));
    QPainterPath wave;
    wave.moveTo(1, 14);
    wave.cubicTo(8, 2, 14, 2, 20, 14);
    wave.lineTo(17, 14);
    wave.cubicTo(12, 6, 9, 6, 4, 14);
    wave.closeSubpath();
    painter.drawPath(wave);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(14);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 170));
    // The text starts at x = 22, just right of the wave, which reaches at most x = 20.
    painter.drawText(QRect(22, 0, 74, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VELTRA"));
    return logo;
}

QPixmap DrawPicture() {
    // White is the picture's transparent colour.
    QPixmap picture(270, 162);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    DrawClusterScene(painter, QRectF(0, 0, 270, 162), QColor(0, 90, 190));
    return picture;
}

QPixmap DrawSplash() {
    QPixmap splash(648, 486);
    QPainter painter(&splash);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 486);
    sky.setColorAt(0, QColor(10, 40, 110));
    sky.setColorAt(1, QColor(40, 120, 190));
    // No separate fill is needed: the gradient rectangle covers the whole splash.
    painter.fillRect(splash.rect(), sky);
    painter.setPen(QColor(0, 30, 80));
    painter.setBrush(QColor(210, 225, 240));
    painter.drawRoundedRect(QRectF(64, 170, 520, 290), 12, 12);
    // The scene sits inside the light panel, 38 units in from each side and 20 below its top, at
    // 444 x 266, close to the scene's 5:3 shape.
    DrawClusterScene(painter, QRectF(102, 190, 444, 266), QColor(0, 90, 190));
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(56);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 30, 648, 70), Qt::AlignCenter, QStringLiteral("Veltra Tarn"));
    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(22);
    painter.setFont(subtitle);
    painter.drawText(QRect(0, 104, 648, 34), Qt::AlignCenter,
                     QStringLiteral("Cluster readiness of Windows NT servers"));
    return splash;
}

} // namespace

QPixmap ConsoleIconPixmap(UINT id, int size) {
    // A transparent background so the icon shows on any surface; the scale maps the 16-unit grid
    // to `size`, e.g. a factor of 2 for 32 pixels.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    if (!DrawIcon(painter, id)) {
        return QPixmap();
    }
    return pixmap;
}

QIcon ConsoleIcon(UINT id) {
    QIcon icon;
    // An unknown id adds no pixmaps and gives an empty icon.
    for (const int size : {16, 32}) {
        const QPixmap pixmap = ConsoleIconPixmap(id, size);
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

QPixmap ConsoleBitmap(UINT id) {
    switch (id) {
    case kBitmapLogo:
        return DrawLogo();
    case kBitmapPicture:
        return DrawPicture();
    case kBitmapSplash:
        return DrawSplash();
    // Any other id, the splash dialog's 154 among them, gives a null pixmap.
    default:
        return QPixmap();
    }
}

} // namespace console::window
