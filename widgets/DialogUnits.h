#pragma once
// Dialog units of a dialog's font: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height, so that a dialog laid out in them
// keeps its proportions with the font it is shown in.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace widgets {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    QPoint Point(int x, int y) const;
    QSize Size(int width, int height) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    double m_unitX;
    double m_unitY;
};

} // namespace widgets
