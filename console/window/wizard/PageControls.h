#pragma once
// What the two wizard pages share: their size, placing a control at its dialog-unit position
// under its control id, and the pop-up help of the control that has the focus when F1 is pressed.
#include "console/window/help/PopupHelp.h"
#include "widgets/DialogUnits.h"

#include <QRect>
#include <QSize>

#include <span>

class QKeyEvent;
class QWidget;

namespace console::window {

// Room for either page: 308 by 191 dialog units.
QSize WizardPageSize(const widgets::DialogUnits& units);

// Puts `control` at `rect` (dialog units) and marks it with `controlId`.
void PlaceControl(QWidget* control, const widgets::DialogUnits& units, int controlId, QRect rect);

// The control id of `widget` or of the nearest of its parents that has one; 0 for none.
int ControlIdOf(const QWidget* widget);

// F1 on a page: the pop-up help of the focused control's context in the page's table `pairs`.
// True when the key was F1, which is then handled whether or not there was a text to show.
bool HandleHelpKey(const QKeyEvent* event, std::span<const HelpIdPair> pairs);

} // namespace console::window
