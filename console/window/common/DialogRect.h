#pragma once
// Dialog units: a dialog template's positions and sizes in pixels of the font it is shown in. A
// unit is a quarter of the font's average letter width across and an eighth of its height down,
// so that a dialog keeps its proportions with its font.
#include <QFont>
#include <QRect>

namespace console::window {

QRect DialogRect(const QFont& font, QRect dialogUnits);

} // namespace console::window
