#pragma once
// Pop-up help for a control of a dialog page: the page lists its controls' help contexts
// (control id, context id; a zero control id ends the list, as in the page's table), and a help
// request for a control shows the help file's pop-up text of its context beside it.
#include "platform/win32/WinTypes.h"

#include <QString>

#include <span>

class QWidget;

namespace console::window {

struct HelpIdPair {
    int controlId;
    DWORD contextId;
};

// The pop-up text of `contextId` in the program's help file; empty when it has none.
QString PopupHelpText(DWORD contextId);

// Shows the pop-up text of `controlId`'s context beside `control` (a What's This bubble) and
// returns it; shows nothing and returns an empty text when the control has no context in
// `pairs` or the help file has no text for it.
QString ShowPopupHelp(QWidget* control, int controlId, std::span<const HelpIdPair> pairs);

} // namespace console::window
