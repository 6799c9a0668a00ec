/*
 * Converts a rectangle in dialog units to pixels from the font's metrics.
 */
#include "console/window/common/DialogRect.h"

#include <QFontMetricsF>

#include <cmath>

namespace console::window {

QRect DialogRect(const QFont& font, QRect dialogUnits) {
    const QFontMetricsF metrics(font);
    const double unitX =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
        52.0 / 4.0;
    const double unitY = metrics.height() / 8.0;
    // With an average letter 6 pixels wide and a height of 16, the units are 1.5 and 2, and (10,
    // 10, 100, 50) becomes (15, 20, 150, 100); each value is rounded on its own.
    auto scale = [](int value, double unit) { return static_cast<int>(std::lround(value * unit)); };
    return {scale(dialogUnits.x(), unitX), scale(dialogUnits.y(), unitY), scale(dialogUnits.width(), unitX),
            scale(dialogUnits.height(), unitY)};
}

} // namespace console::window
