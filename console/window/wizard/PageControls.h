#pragma once
// What the two wizard pages share: their size, placing a control at its dialog-unit position
// under its control id, finding the control id of a widget, and the pages' tables of pop-up help
// contexts.
#include "platform/win32/WinTypes.h"

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace console::window {

// One entry of a page's pop-up help table: a control and its help context; a zero control id
// ends the table.
struct HelpContextPair {
    int controlId;
    DWORD contextId;
};

// Room for either page: 308 by 191 dialog units of `font`.
QSize WizardPageSize(const QFont& font);

// Puts `control` at `rect`, given in dialog units of its parent's font, and marks it with
// `controlId`.
void PlaceControl(QWidget* control, int controlId, QRect rect);

// The control id of `widget` or of the nearest of its parents that has one; 0 for none.
int ControlIdOf(const QWidget* widget);

} // namespace console::window
