/*
 * Converts dialog units to pixels for one font: the constructor measures the font once into two
 * scales, and Point, Size and Rect multiply by them and round.
 */
#include "widgets/DialogUnits.h"

#include <QFontMetricsF>

#include <cmath>

namespace widgets {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    // The average width of the letters, as dialog templates count it.
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
        52.0;
    m_unitX = average / 4.0;
    m_unitY = metrics.height() / 8.0;
}

QPoint DialogUnits::Point(int x, int y) const {
    // Each axis rounds to the nearest pixel, halves away from zero: 6 units at 1.75 pixels each
    // gives 10.5, so 11.
    return {static_cast<int>(std::lround(x * m_unitX)), static_cast<int>(std::lround(y * m_unitY))};
}

QSize DialogUnits::Size(int width, int height) const {
    return {static_cast<int>(std::lround(width * m_unitX)), static_cast<int>(std::lround(height * m_unitY))};
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return {Point(x, y), Size(width, height)};
}

} // namespace widgets
